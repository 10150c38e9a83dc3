// The wiring of whole conversions: every rewritten reference reaches its
// module through a generated section, and every section that the MAST task
// lists is in the converted project.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trevanta/program_support.h"
#include "trevanta/review/wiring_support.h"

namespace trevanta::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeZip;
using testing_support::ZipEntries;

// The example project with a variable for every channel of its drop: the
// drop adapter's status words among them, which stay as written.
TEST(WiringTest, TheExampleProject) {
  ZipEntries entries = testing_support::exampleEntries();
  int rewritable = 0;
  entries[1].second = withEveryChannel(entries[1].second, rewritable);
  EXPECT_EQ(rewritable, 16 + 9 + 4);  // %I17..32, %IW100..108, %MW200..203

  ScratchDir dir;
  writeZip(dir.path() / "plant.zef", entries);
  const RecordedConversion run =
      convertRecording(dir.path(), testing_support::exampleArguments("plant.zef"));
  ASSERT_EQ(run.status, 0) << run.console;
  // The project's own six references and the variables'.
  EXPECT_EQ(run.relocations.size(), 6u + static_cast<size_t>(rewritable));
  const std::vector<WiringFinding> findings = wiringFindings(dir.path() / "PLANT", run.relocations);
  EXPECT_TRUE(findings.empty()) << describe(findings);

  const std::string converted = readFile(dir.path() / "PLANT/unitpro.xef");
  for (const char* adapter : {"%IW\\2.5\\1.1.1\"", "%IW\\2.5\\1.1.2\""}) {
    EXPECT_NE(converted.find(adapter), std::string::npos) << adapter;
  }
}

// The example's drop as a rack 2 without a rack 1: the generated sections
// serve none of its modules, and the review report lists every reference
// rewritten onto them, where it stands, under Needs attention.
TEST(WiringTest, TheReportListsWhatNoSectionServes) {
  ZipEntries entries = testing_support::exampleEntries();
  std::string& project = entries[1].second;
  auto replaceAll = [&](const std::string& from, const std::string& to) {
    for (size_t at = project.find(from); at != std::string::npos;
         at = project.find(from, at + to.size())) {
      project.replace(at, from.size(), to);
    }
  };
  replaceAll("\\2.5\\1", "\\2.5\\2");
  replaceAll("topoAddress=\"\\2.5\\2\" position=\"1\"", "topoAddress=\"\\2.5\\2\" position=\"2\"");

  ScratchDir dir;
  writeZip(dir.path() / "plant.zef", entries);
  const RecordedConversion run =
      convertRecording(dir.path(), testing_support::exampleArguments("plant.zef"));
  ASSERT_EQ(run.status, 0) << run.console;
  const std::string page = readFile(dir.path() / "PLANT/conversion_report.html");
  // Without a rack 1 the drop is no QDIO rack, so the status word of its
  // node (NOM(1)'s %SW406 is node 1) goes to the top register 1800. Then
  // the modules' first references: %I17, %IW100 and %MW200 (the project's
  // offsets), channels 1 and 2.
  // The I/O lost first, the status word's remark last.
  const std::vector<std::string> rows = {
      "GuardClosed|124|%I\\2.5\\2.2.1|became %I17, which no generated input section writes",
      "PressureRaw|125|%IW\\2.5\\2.3.1|became %IW100, which no generated input section writes",
      "ValveSetPoint|128|%QW\\2.5\\2.4.1|became %MW200, which no generated output section reads",
      "PressControl|146|%I\\2.5\\2.2.2|became %I18, which no generated input section writes",
      "PressControl|147|%IW\\2.5\\2.3.2|became %IW101, which no generated input section writes",
      "PressControl|147|%QW\\2.5\\2.4.2|became %MW201, which no generated output section reads",
      "NOM(1) Modbus Plus node 5|146|%SW410|the head has no QDIO rack at this node: 1 reference "
      "to it was rewritten to %MW1800 (the CPU&#39;s highest %MW register), a word that no "
      "generated section writes",
  };
  std::vector<std::string> listed;
  for (size_t at = page.find("<tr class=\"attention\""); at != std::string::npos;
       at = page.find("<tr class=\"attention\"", at + 1)) {
    std::string cells;
    const size_t end = page.find("</tr>", at);
    for (size_t cell = page.find("<td", at); cell < end; cell = page.find("<td", cell + 1)) {
      const size_t open = page.find('>', cell) + 1;
      std::string text = page.substr(open, page.find("</td>", open) - open);
      if (text.starts_with("<code>")) text = text.substr(6, text.size() - 13);
      cells += (cells.empty() ? "" : "|") + text;
    }
    listed.push_back(cells);
  }
  EXPECT_EQ(listed, rows);
}

// The three heads' fixture, with a variable for every channel of its drops
// and a MAST task without sections of its own: no subroutine, screen,
// documentation or settings follows, so the output sections go before the
// end of the file.
TEST(WiringTest, TheThreeHeadsFixture) {
  int rewritable = 0;
  const std::string project = threeHeadsWithMastTask(
      [&](const std::string& text) { return withEveryChannel(text, rewritable); });
  EXPECT_GT(rewritable, 0);

  ScratchDir dir;
  writeZip(dir.path() / "heads.zef", {{"unitpro.xef", project}});
  std::vector<std::string> args = {"heads.zef"};
  args.insert(args.end(), kThreeHeadsAddresses.begin(), kThreeHeadsAddresses.end());
  const RecordedConversion run = convertRecording(dir.path(), args);
  ASSERT_EQ(run.status, 0) << run.console;
  EXPECT_EQ(run.relocations.size(), static_cast<size_t>(rewritable));
  EXPECT_NE(run.console.find("   Insert Output sections...      "), std::string::npos)
      << run.console;
  const std::vector<WiringFinding> findings = wiringFindings(dir.path() / "HEADS", run.relocations);
  EXPECT_TRUE(findings.empty()) << describe(findings);
}

}  // namespace
}  // namespace trevanta::testing
