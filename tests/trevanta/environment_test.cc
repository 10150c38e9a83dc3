// What a run meets around it on a station: standard files it was started
// without.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace trevanta::testing {
namespace {

using testing_support::readFile;
using testing_support::readZip;
using testing_support::writeZip;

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

}  // namespace
}  // namespace trevanta::testing
