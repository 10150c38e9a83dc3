// What a run meets around it on a station: standard files it was started
// without, a second run of the same archive, and the temporary folders of a
// packing that was broken off.
#include <gtest/gtest.h>

#include <map>

#include "run_fixture.h"

namespace trevanta::testing {
namespace {

using testing_support::readFile;
using testing_support::readZip;
using testing_support::writeFile;
using testing_support::writeZip;

// Every file and folder below `folder` with its content (folders: empty).
std::map<std::string, std::string> contentBelow(const fs::path& folder) {
  std::map<std::string, std::string> content;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().lexically_relative(folder).generic_string();
    content[name] = entry.is_directory() ? std::string() : readFile(entry.path());
  }
  return content;
}

size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

const std::string kEndOfInput = "\r\nERROR: End of input while waiting for an answer.\r\n";

// Started without standard input, the prompts find the end of the input at
// once: not the bytes of the first file the run opens. Without any of the
// three standard files, a run with every address given converts as usual.
TEST_F(RunTest, StartedWithoutStandardFiles) {
  writeZip(at("plant.zef"), testing_support::exampleEntries());
  const std::string archive = readFile(at("plant.zef"));

  const auto noInput =
      testing_support::runProgramWithout(TREVANTA_EXE, {"plant.zef"}, dir_.path(), {0});
  EXPECT_EQ(noInput.status, 1);
  EXPECT_TRUE(endsWith(noInput.out, "(x.x.x.x)? " + kEndOfInput)) << noInput.out;
  EXPECT_EQ(occurrences(noInput.out, "HEAD IP:"), 1u) << noInput.out;
  EXPECT_EQ(readFile(at("plant.zef")), archive);

  const auto none = testing_support::runProgramWithout(
      TREVANTA_EXE, testing_support::exampleArguments("plant.zef"), dir_.path(), {0, 1, 2});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(readFile(at("plant.zef")), archive);
  EXPECT_EQ(contentOf(readZip(at("PLANT_MBP.zef")), "unitpro.xef"),
            readFile(at("PLANT/unitpro.xef")));
  testing_support::expectStandardZip(at("PLANT_MBP.zef"));
}

// Two runs of one archive would write one working folder and one new
// archive. A second run, started while the first waits for an answer, ends
// at once and touches nothing: not the working folder, not a temporary
// folder of a packing beside the archive (only the run that holds the
// archive may remove one). The first run then converts.
TEST_F(RunTest, ASecondRunOfTheSameArchiveEndsAtOnce) {
  writeZip(at("plant.zef"), testing_support::exampleEntries());
  std::vector<std::string> args = testing_support::exampleArguments("plant.zef");
  args.erase(std::find(args.begin(), args.end(), "-cpuhvx6drop1"));
  testing_support::StartedProgram first(TREVANTA_EXE, args, dir_.path());
  ASSERT_TRUE(first.waitForOutput("Enter HVX6 MB+ node for this Head Replacement (1-64)? "));

  fs::create_directories(at(".PLANT_MBP.zef.0badcafe"));
  writeFile(at(".PLANT_MBP.zef.0badcafe/spill"), "pieces");
  const auto before = contentBelow(dir_.path());
  // Another spelling of the same archive.
  const auto second = trevanta({"PLANT.ZEF"});
  EXPECT_EQ(second.status, 1);
  EXPECT_TRUE(endsWith(second.out, crlf({"  powershellpath = '.\\PLANT\\'",
                                         "ERROR: Another conversion of 'PLANT.ZEF' is running."})))
      << second.out;
  EXPECT_TRUE(contentBelow(dir_.path()) == before) << "the second run changed files";

  const auto done = first.finish("1\r\n");
  EXPECT_EQ(done.status, 0) << done.out;
  EXPECT_EQ(contentOf(readZip(at("PLANT_MBP.zef")), "unitpro.xef"),
            readFile(at("PLANT/unitpro.xef")));
  testing_support::expectStandardZip(at("PLANT_MBP.zef"));

  // Free again once the first run ended.
  EXPECT_EQ(trevanta(testing_support::exampleArguments("plant.zef")).status, 0);
}

// A run killed while packing leaves the new archive's temporary folder
// (".PLANT_MBP.zef." + 8 hexadecimal digits, holding the spill of deflated
// pieces and the archive being made). The next run of the archive removes
// such folders; a folder that only looks like one, or that holds anything
// else, stays as it is.
TEST_F(RunTest, TemporaryFoldersOfABrokenOffPackingAreRemoved) {
  writeZip(at("plant.zef"), kArchive);
  struct Case {
    const char* folder;
    std::vector<std::string> files;  // a name ending in "/" is a folder
    bool removed;
  };
  const Case cases[] = {
      {".PLANT_MBP.zef.0123abcd", {"spill", "PLANT_MBP.zef"}, true},
      {".PLANT_MBP.zef.89ef4567", {"spill"}, true},
      {".PLANT_MBP.zef.00000000", {}, true},
      {".PLANT_MBP.zef.0A0B0C0D", {"spill"}, false},
      {".PLANT_MBP.zef.0123abc", {"spill"}, false},
      {".PLANT_MBP.zef.0123abcde", {"spill"}, false},
      {".PLANT_MBP.zef.00000001", {"spill", "notes.txt"}, false},
      {".PLANT_MBP.zef.00000002", {"spill/", "spill/part"}, false},
      {".PLANT_MBP.zef.00000003", {"PLANT_MBP.zef/"}, false},
      {".OTHER_MBP.zef.0123abcd", {"spill"}, false},
      {"PLANT_MBP.zef.0123abcd", {"spill"}, false},
  };
  for (const Case& c : cases) {
    fs::create_directories(at(c.folder));
    for (const std::string& file : c.files) {
      if (file.back() == '/') {
        fs::create_directories(at(c.folder) / file);
      } else {
        writeFile(at(c.folder) / file, "pieces");
      }
    }
  }
  writeFile(at(".PLANT_MBP.zef.00000004"), "a file of such a name");

  const auto result = trevanta(withAddresses({"plant.zef"}));
  ASSERT_EQ(result.status, 0) << result.out;
  for (const Case& c : cases) {
    EXPECT_EQ(fs::exists(at(c.folder)), !c.removed) << c.folder;
    if (c.removed) continue;
    const auto content = contentBelow(at(c.folder));
    EXPECT_EQ(content.size(), c.files.size()) << c.folder;
    for (const auto& [name, bytes] : content) {
      if (!fs::is_directory(at(c.folder) / name)) {
        EXPECT_EQ(bytes, "pieces") << c.folder << "/" << name;
      }
    }
  }
  EXPECT_EQ(readFile(at(".PLANT_MBP.zef.00000004")), "a file of such a name");
  EXPECT_EQ(contentOf(readZip(at("PLANT_MBP.zef")), "unitpro.xef"), kProject);
}

}  // namespace
}  // namespace trevanta::testing
