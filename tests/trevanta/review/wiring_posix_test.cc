// The wiring of whole conversions of projects made by the benchmark's
// generator (bench/make_project.py, with python3), with and without
// subroutines and screens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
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

// The bus of a topological reference: %I\3.7\1.2.5 is on bus 3.
int busOf(const std::string& reference) {
  const size_t slash = reference.find('\\');
  return std::stoi(reference.substr(slash + 1, reference.find('.', slash) - slash - 1));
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
                     "-cpuhvx6drop1", "-nom1hvx6ip192.168.10.31", "-nom1hvx6drop2",
                     "-nom2hvx6ip192.168.10.32", "-nom2hvx6drop3"});
    ASSERT_EQ(run.status, 0) << run.console;
    EXPECT_GT(run.relocations.size(), 100u);
    const std::vector<WiringFinding> findings =
        wiringFindings(dir.path() / "BENCH", run.relocations);
    // Every head's DIO bus has the drops 2 to 11, and a QDIO rack takes the
    // modules of every drop with its drop number, those of the last bus
    // (4) in each slot: the sections never copy the modules of buses 2 and
    // 3, whose references are each one finding, and only they are.
    // TODO: expect no finding once a rack holds only its own drop's modules.
    std::set<std::string> unserved;
    for (const KeptRelocation& r : run.relocations) {
      if (busOf(r.before) != 4) unserved.insert(r.before);
    }
    EXPECT_EQ(findings.size(), unserved.size()) << describe(findings);
    for (const WiringFinding& finding : findings) {
      EXPECT_TRUE(unserved.contains(finding.subject)) << finding.text;
      const bool input = finding.address.rfind("%I", 0) == 0;
      EXPECT_EQ(finding.fault, input ? WiringFault::InputNotWritten : WiringFault::OutputNotRead)
          << finding.text;
    }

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
