// Windows finds names ignoring case over all of Unicode, not only ASCII
// letters: two entries whose names differ only so would land in one file,
// and one of them would be missing from the new archive.
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace trevanta::testing {
namespace {

TEST_F(RunTest, EntriesThatDifferOnlyInTheCaseOfOtherLettersAreRefused) {
  testing_support::writeZip(
      at("plant.zef"),
      {{"unitpro.xef", kProject}, {"Übersicht.xml", "<a/>"}, {"übersicht.xml", "<b/>"}});
  const auto result = trevanta({"plant.zef"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(endsWith(result.out,
                       "  ERROR: Unable to expand 'PLANT.zef': the entries 'Übersicht.xml' and "
                       "'übersicht.xml' would land in the same place\r\n"))
      << result.out;
  EXPECT_FALSE(fs::exists(at("PLANT")));
}

}  // namespace
}  // namespace trevanta::testing
