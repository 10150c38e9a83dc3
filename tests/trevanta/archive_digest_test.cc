// The input archive's size and SHA-256, taken as the expansion reads it:
// wherever the project lies among the members, whether it is written by a
// thread of its own, and whatever the members' sizes against the read-ahead,
// the digest is that of the whole file.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/sha256.h"
#include "program_support.h"
#include "trevanta/archive/archive.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::projectLikeText;
using testing_support::ScratchDir;
using testing_support::writeZip;
using testing_support::ZipEntries;

std::string randomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(ArchiveDigestTest, TheDigestIsThatOfTheWholeFile) {
  const std::string project = projectLikeText(size_t{3} << 20, 1);
  const std::string binary = randomBytes(size_t{2} << 20, 2);  // past the read-ahead
  struct Case {
    const char* what;
    ZipEntries entries;
  };
  const Case cases[] = {
      {"project last", {{"DTM/", ""}, {"DTM/a.bin", binary}, {"unitpro.xef", project}}},
      {"project first", {{"unitpro.xef", project}, {"DTM/a.bin", binary}, {"props.xml", "<p/>"}}},
      {"project between", {{"a.xml", "<a/>"}, {"unitpro.xef", project}, {"b.bin", binary}}},
      {"project alone, small", {{"unitpro.xef", "<x/>"}}},
  };
  for (const Case& c : cases) {
    for (const bool projectLater : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (projectLater ? ", project later" : ""));
      ScratchDir dir;
      const fs::path zef = dir.path() / "PLANT.zef";
      writeZip(zef, c.entries);
      ExpandedArchive expanded;
      std::string error;
      ASSERT_TRUE(expanded.startExpansion(zef, dir.path() / "PLANT", projectLater, error)) << error;
      ASSERT_TRUE(expanded.finishExpansion(error)) << error;
      const std::optional<ArchiveDigest> digest = expanded.digest();
      ASSERT_TRUE(digest.has_value());
      EXPECT_EQ(digest->size, fs::file_size(zef));
      const std::optional<common::Sha256Digest> file = common::sha256OfFile(zef);
      ASSERT_TRUE(file.has_value());
      EXPECT_EQ(common::hexText(digest->sha256), common::hexText(*file));
    }
  }
}

TEST(ArchiveDigestTest, NoDigestBeforeAnExpansionOrAfterAFailedOne) {
  ScratchDir dir;
  ExpandedArchive expanded;
  EXPECT_FALSE(expanded.digest().has_value());
  const fs::path zef = dir.path() / "PLANT.zef";
  writeZip(zef, {{"props.xml", "<p/>"}});  // no project
  std::string error;
  EXPECT_FALSE(expanded.startExpansion(zef, dir.path() / "PLANT", true, error));
  EXPECT_FALSE(expanded.digest().has_value());
}

}  // namespace
}  // namespace trevanta
