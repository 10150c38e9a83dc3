#include <gtest/gtest.h>

#include "program_support.h"
#include "trevanta/archive/hostpath.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

TEST(HostPathTest, MatchesExistingEntriesIgnoringCaseAsWindowsWould) {
  testing_support::ScratchDir dir;
  const std::string root = dir.path().string();
  fs::create_directories(dir.path() / "Site" / "plant");
  testing_support::writeFile(dir.path() / "Site" / "plant" / "UnitPro.xef", "x");
  testing_support::writeFile(dir.path() / "Site" / "b.TXT", "x");
  testing_support::writeFile(dir.path() / "Site" / "B.txt", "x");

  EXPECT_EQ(hostPath(root + "\\SITE\\PLANT\\unitpro.xef"),
            dir.path() / "Site" / "plant" / "UnitPro.xef");
  EXPECT_EQ(hostPath(root + "/site/PLANT/new.txt"), dir.path() / "Site" / "plant" / "new.txt");
  EXPECT_EQ(hostPath(root + "/SITE/NEW/X"), dir.path() / "Site" / "NEW" / "X");
  // Several entries match: the first in byte order.
  EXPECT_EQ(hostPath(root + "/site/b.txt"), dir.path() / "Site" / "B.txt");
  // The exact spelling wins when it exists.
  EXPECT_EQ(hostPath(root + "/Site/b.TXT"), dir.path() / "Site" / "b.TXT");
  // A backtick is part of a name like any other character.
  EXPECT_EQ(hostPath(root + "\\MY` PLANT"), dir.path() / "MY` PLANT");
  EXPECT_EQ(hostEntry(dir.path() / "Site", "B.TXT"), dir.path() / "Site" / "B.txt");
}

// Names resolved one after another below one folder, as the entries of an
// archive are: existing entries match as hostPath matches them, and a name
// not found is remembered so that a later one in another case joins it.
TEST(HostPathTest, TreeResolvesLikeHostPathAndRemembersNewNames) {
  testing_support::ScratchDir dir;
  fs::create_directories(dir.path() / "Site" / "plant");
  testing_support::writeFile(dir.path() / "Site" / "plant" / "UnitPro.xef", "x");
  testing_support::writeFile(dir.path() / "Site" / "b.TXT", "x");
  testing_support::writeFile(dir.path() / "Site" / "B.txt", "x");
  const std::pair<const char*, fs::path> cases[] = {
      {"SITE/PLANT/unitpro.xef", fs::path("Site") / "plant" / "UnitPro.xef"},
      {"site\\b.txt", fs::path("Site") / "B.txt"},
      {"Site/b.TXT", fs::path("Site") / "b.TXT"},
      {"./Site//plant/", fs::path("Site") / "plant"},
      {"New/Sub/a.txt", fs::path("New") / "Sub" / "a.txt"},
      {"NEW/SUB/A.TXT", fs::path("New") / "Sub" / "a.txt"},
      {"new/sub/", fs::path("New") / "Sub"},
      {"A`B", fs::path("A`B")},
  };
  HostTree tree(dir.path());
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(tree.resolve(name), dir.path() / expected) << name;
  }
}

TEST(HostPathTest, RelativeAndDotComponents) {
  EXPECT_EQ(hostPath(".\\NO_SUCH_PLANT\\"), fs::path("NO_SUCH_PLANT"));
  EXPECT_EQ(hostPath("NO_SUCH_PLANT.zip"), fs::path("NO_SUCH_PLANT.zip"));
  EXPECT_EQ(hostPath(""), fs::path("."));
}

}  // namespace
}  // namespace trevanta
