// The archive steps that start command lines (those of Windows), with a
// runner that records each line and plays the effect of the command on the
// files, or not: the exact lines in their order, and what a command that
// leaves no file does to the run.
#include "trevanta/archive_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "program_support.h"
#include "trevanta/run_names.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::writeFile;

// The lines of the archive SITE\MY PLANT.ZEF: the working folder is
// SITE\MY` PLANT\ in the file names, SITE\MY PLANT in the compression.
const std::string kCopyToZip =
    "powershell.exe -Nop -NonI -Command \"Copy-Item -Force 'SITE\\MY PLANT.zef' -Destination "
    "'SITE\\MY PLANT.zip'\"";
const std::string kExpand =
    "powershell.exe -Nop -NonI -Command \"Expand-Archive -Force -LiteralPath 'SITE\\MY PLANT.zip' "
    "-Destination 'SITE\\MY` PLANT\\'\"";
const std::string kDeleteZip = "del \"SITE\\MY PLANT.zip\"";

std::string removeLine(const std::string& name) {
  return "powershell.exe -NonI -Command \"Remove-Item -Force '" + name + "' -Recurse\"";
}
std::string inFolder(const std::string& file) { return "SITE\\MY` PLANT\\" + file; }

const std::string kKeepOriginal =
    "powershell.exe -Nop -NonI -Command \"Copy-Item 'SITE\\MY` PLANT\\unitpro.xef' -Destination "
    "'SITE\\MY` PLANT\\orig_unitpro.xef'\"";
const std::string kPlaceModified =
    "powershell.exe -Nop -NonI -Command \"Copy-Item 'SITE\\MY` PLANT\\m_unitpro.xef' "
    "-Destination 'SITE\\MY` PLANT\\unitpro.xef'\"";
const std::string kCompress =
    "powershell.exe -Nop -NonI -Command \"Compress-Archive -Compressionlevel Fastest "
    "'SITE\\MY PLANT\\*' 'SITE\\MY PLANT_MBP.zip'";
const std::string kCopyToZef =
    "powershell.exe -Nop -NonI -Command \"Copy-Item 'SITE\\MY PLANT_MBP.zip' -Destination "
    "'SITE\\MY PLANT_MBP.zef'\"";
const std::string kRemoveZip = removeLine("SITE\\MY PLANT_MBP.zip");

class ArchiveCommandsTest : public ::testing::Test {
 protected:
  ArchiveCommandsTest() : names_(splitRunNames("SITE\\MY PLANT.ZEF")) {
    fs::create_directories(work_);
  }

  // Steps whose runner records each line and then plays its effect.
  CommandArchiveSteps steps() {
    return CommandArchiveSteps([this](const std::string& line) {
      started_.push_back(line);
      const auto effect = effects_.find(line);
      if (effect != effects_.end()) effect->second();
    });
  }
  bool expand(std::string& error) {
    return steps().expand(
        expandStep(names_, archive_, work_),
        [this](const std::string& line) { shown_.push_back(line); }, error);
  }
  bool repack(std::string& error) { return steps().repack(repackStep(names_, work_), error); }

  // The effects of the repack's commands on the files.
  void playRepack() {
    auto copy = [](const fs::path& from, const fs::path& to) {
      return [=] { fs::copy_file(from, to, fs::copy_options::overwrite_existing); };
    };
    auto remove = [](const fs::path& path) { return [=] { fs::remove(path); }; };
    effects_[kKeepOriginal] = copy(file("unitpro.xef"), file("orig_unitpro.xef"));
    effects_[removeLine(inFolder("unitpro.xef"))] = remove(file("unitpro.xef"));
    effects_[kPlaceModified] = copy(file("m_unitpro.xef"), file("unitpro.xef"));
    effects_[removeLine(inFolder("m_unitpro.xef"))] = remove(file("m_unitpro.xef"));
    effects_[kCompress] = [this] { writeFile(zip_, "new zip"); };
    effects_[kCopyToZef] = copy(zip_, zef_);
    effects_[kRemoveZip] = remove(zip_);
  }

  fs::path file(const std::string& name) const { return work_ / name; }

  testing_support::ScratchDir dir_;
  RunNames names_;
  const fs::path archive_ = dir_.path() / "MY PLANT.zef";
  const fs::path work_ = dir_.path() / "MY PLANT";
  const fs::path zip_ = dir_.path() / "MY PLANT_MBP.zip";
  const fs::path zef_ = dir_.path() / "MY PLANT_MBP.zef";
  std::vector<std::string> started_;
  std::vector<std::string> shown_;
  std::map<std::string, std::function<void()>> effects_;
};

TEST_F(ArchiveCommandsTest, ExpansionStartsItsLinesOnAFolderWithoutAnEarlierProject) {
  writeFile(archive_, "zip");
  writeFile(file("unitpro.xef"), "earlier project");
  bool earlierGone = false;
  effects_[kExpand] = [&] {
    earlierGone = !fs::exists(file("unitpro.xef"));
    writeFile(file("unitpro.xef"), "expanded project");
  };
  std::string error;
  EXPECT_TRUE(expand(error)) << error;
  EXPECT_TRUE(earlierGone);
  EXPECT_EQ(started_, (std::vector<std::string>{kCopyToZip, kExpand, kDeleteZip}));
  EXPECT_EQ(shown_, (std::vector<std::string>{kCopyToZip, kExpand, "del SITE\\MY PLANT.zip"}));
  EXPECT_EQ(readFile(file("unitpro.xef")), "expanded project");
}

// An expansion that leaves no unitpro.xef fails, though an earlier run left
// one there; the .zip copy is deleted all the same.
TEST_F(ArchiveCommandsTest, ExpansionThatLeavesNoProjectFails) {
  for (const bool archiveExists : {true, false}) {
    fs::remove(archive_);
    if (archiveExists) writeFile(archive_, "not a zip");
    writeFile(file("unitpro.xef"), "earlier project");
    started_.clear();
    std::string error;
    EXPECT_FALSE(expand(error));
    EXPECT_EQ(error, archiveExists ? "no unitpro.xef in the working folder after the expansion"
                                   : "the archive does not exist");
    EXPECT_FALSE(fs::exists(file("unitpro.xef")));
    EXPECT_EQ(started_, (std::vector<std::string>{kCopyToZip, kExpand, kDeleteZip}));
  }
}

TEST_F(ArchiveCommandsTest, RepackStartsEveryLineInOrder) {
  writeFile(file("unitpro.xef"), "project");
  writeFile(file("m_unitpro.xef"), "modified project");
  writeFile(zef_, "archive of an earlier run");
  playRepack();
  std::string error;
  EXPECT_TRUE(repack(error)) << error;

  std::vector<std::string> expected;
  for (const char* source : {"HVX6_SI.hvx6", "HVX6_SO.hvx6", "HVX6_GI.hvx6", "HVX6_GO.hvx6",
                             "QDIO_FB.xml", "QDIO_INPUTS.xml", "QDIO_OUTPUTS.xml",
                             "QDIO_CONFIG.xml", "QDIO_VARS.xml", "QDIO_DDT.xml"}) {
    expected.push_back(removeLine(inFolder(source)));
  }
  for (const std::string& line :
       {kKeepOriginal, removeLine(inFolder("unitpro.xef")), kPlaceModified,
        removeLine(inFolder("m_unitpro.xef")), kCompress, kCopyToZef, kRemoveZip}) {
    expected.push_back(line);
  }
  EXPECT_EQ(started_, expected);
  EXPECT_EQ(readFile(file("orig_unitpro.xef")), "project");
  EXPECT_EQ(readFile(file("unitpro.xef")), "modified project");
  EXPECT_EQ(readFile(zef_), "new zip");
  EXPECT_FALSE(fs::exists(zip_));
}

// A copy that leaves no file stops the repack at once: the file it copied
// from is not removed, and an earlier archive stays until a new .zip exists.
TEST_F(ArchiveCommandsTest, RepackStopsAtACopyThatLeavesNoFile) {
  struct Case {
    std::string line;    // the command that does nothing
    std::string result;  // the file it should have left
    fs::path kept;       // still there afterwards
  };
  const Case cases[] = {
      {kKeepOriginal, "orig_unitpro.xef", file("unitpro.xef")},
      {kPlaceModified, "unitpro.xef", file("m_unitpro.xef")},
      {kCompress, "MY PLANT_MBP.zip", zef_},
      {kCopyToZef, "MY PLANT_MBP.zef", zip_},
  };
  for (const Case& c : cases) {
    writeFile(file("unitpro.xef"), "project");
    writeFile(file("m_unitpro.xef"), "modified project");
    writeFile(file("orig_unitpro.xef"), "original of an earlier run");
    writeFile(zef_, "archive of an earlier run");
    writeFile(zip_, "zip of an earlier run");
    started_.clear();
    playRepack();
    effects_.erase(c.line);
    std::string error;
    EXPECT_FALSE(repack(error)) << c.result;
    EXPECT_EQ(error, "no " + c.result + " after: " + c.line);
    ASSERT_FALSE(started_.empty());
    EXPECT_EQ(started_.back(), c.line);
    EXPECT_TRUE(fs::exists(c.kept)) << c.result;
    fs::remove(zip_);
  }
}

}  // namespace
}  // namespace trevanta
