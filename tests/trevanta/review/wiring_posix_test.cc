// The wiring of whole conversions of projects made by the benchmark's
// generator (bench/make_project.py, with python3), with and without
// subroutines and screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "trevanta/program_support.h"
#include "trevanta/review/wiring_support.h"

namespace trevanta::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchDir;

std::string python3() {
  std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    if (fs::is_regular_file(fs::path(folder) / "python3")) return folder + "/python3";
  }
  return {};
}

TEST(WiringBenchTest, GeneratedProjects) {
  const std::string python = python3();
  ASSERT_FALSE(python.empty()) << "python3 is missing (scripts/setup.sh installs it)";
  const std::string generator = fs::path(TEST_SOURCE_DIR) / "../bench/make_project.py";
  struct Case {
    const char* what;
    std::vector<std::string> options;
    const char* outputsBefore;  // the line the output sections go in front of
  };
  const Case cases[] = {
      {"subroutines and screens", {"--seed", "7"}, "\t<program>"},
      {"no subroutines or screens",
       {"--seed", "11", "--no-screens"},
       "\t<Documentation version=\"V1.0\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::vector<std::string> args = {generator, "1.0", "BENCH.zef"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(testing_support::runProgram(python, args, dir.path()).status, 0);

    const RecordedConversion run = convertRecording(
        dir.path(), {"BENCH.zef", "-cpuip192.168.10.20", "-cpuindex1", "-cpuhvx6ip192.168.10.30",
                     "-cpuhvx6drop1", "-nom1hvx6ip192.168.10.31", "-nom1hvx6drop1",
                     "-nom2hvx6ip192.168.10.32", "-nom2hvx6drop1"});
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_GT(run.relocations.size(), 100u);
    const std::vector<WiringFinding> findings =
        wiringFindings(dir.path() / "BENCH", run.relocations);
    // Every head's DIO bus has the drops 2 to 11: each rack keeps its own
    // bus's modules, so every rewritten reference reaches its section.
    EXPECT_TRUE(findings.empty()) << describe(findings);

    // The last output section ends just before that line.
    const std::string converted = testing_support::readFile(dir.path() / "BENCH/unitpro.xef");
    const size_t last = converted.rfind("_Output_Assign\" type=\"section\"");
    ASSERT_NE(last, std::string::npos);
    const size_t end = converted.find("\t</program>\r\n", last);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(converted.substr(end + 13, std::string(c.outputsBefore).size()), c.outputsBefore);
  }
}

}  // namespace
}  // namespace trevanta::testing
