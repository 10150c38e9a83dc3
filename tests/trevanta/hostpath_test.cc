/*
 * Checks hostPath against a scratch folder and on relative names: components are matched to
 * existing entries whatever their case, and those that match nothing keep the spelling given.
 */
#include "trevanta/hostpath.h"

#include <gtest/gtest.h>

#include "program_support.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

TEST(HostPathTest, MatchesExistingEntriesIgnoringCaseAsWindowsWould) {
  testing_support::ScratchDir dir;
  const std::string root = dir.path().string();
  fs::create_directories(dir.path() / "Site" / "plant");
  testing_support::writeFile(dir.path() / "Site" / "plant" / "UnitPro.xef", "x");
  testing_support::writeFile(dir.path() / "Site" / "b.TXT", "x");
  // b.TXT and B.txt are two separate entries only on a case-sensitive file system, which the last
  // two checks rely on.
  testing_support::writeFile(dir.path() / "Site" / "B.txt", "x");

  EXPECT_EQ(hostPath(root + "\\SITE\\PLANT\\unitpro.xef"),
            dir.path() / "Site" / "plant" / "UnitPro.xef");
  EXPECT_EQ(hostPath(root + "/site/PLANT/new.txt"), dir.path() / "Site" / "plant" / "new.txt");
  // Nothing matches NEW, so it and the X below it stay as written.
  EXPECT_EQ(hostPath(root + "/SITE/NEW/X"), dir.path() / "Site" / "NEW" / "X");
  // Several entries match: the first in byte order.
  EXPECT_EQ(hostPath(root + "/site/b.txt"), dir.path() / "Site" / "B.txt");
  // The exact spelling wins when it exists.
  EXPECT_EQ(hostPath(root + "/Site/b.TXT"), dir.path() / "Site" / "b.TXT");
}

TEST(HostPathTest, RelativeAndDotComponents) {
  // The leading dot and the trailing separator both drop out of the result.
  EXPECT_EQ(hostPath(".\\NO_SUCH_PLANT\\"), fs::path("NO_SUCH_PLANT"));
  EXPECT_EQ(hostPath("NO_SUCH_PLANT.zip"), fs::path("NO_SUCH_PLANT.zip"));
  EXPECT_EQ(hostPath(""), fs::path("."));
}

}  // namespace
}  // namespace trevanta
