// What a run meets around it on a station: standard files it was started
// without, and a second run of the same archive.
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
  const auto second = trevanta({"PLANT.ZEF", "-cpuip192.168.10.21"});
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

}  // namespace
}  // namespace trevanta::testing
