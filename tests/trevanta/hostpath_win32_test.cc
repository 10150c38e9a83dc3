#include <gtest/gtest.h>

#include "trevanta/archive/hostpath.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

// Windows finds names in any case itself: they are used as they are.
TEST(HostPathTest, NamesAreUsedAsTheyAre) {
  EXPECT_EQ(hostPath("C:\\PROJ\\PLANT.zef"), fs::path("C:\\PROJ\\PLANT.zef"));
  EXPECT_EQ(hostPath("SITE/PLANT.zef"), fs::path("SITE/PLANT.zef"));
  EXPECT_EQ(hostPath(""), fs::path("."));
  EXPECT_EQ(hostEntry("C:\\PROJ", "PLANT"), fs::path("C:\\PROJ\\PLANT"));
}

}  // namespace
}  // namespace trevanta
