// Packing a folder: every file comes back from the archive byte for byte,
// whatever its size against the pieces it is deflated in, and the archive
// is a standard zip.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "program_support.h"
#include "trevanta/archive.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::projectLikeText;
using testing_support::readZip;
using testing_support::ScratchDir;
using testing_support::writeFile;
using testing_support::ZipEntries;

TEST(ArchiveTest, FilesOfEverySizeComeBackWhole) {
  constexpr size_t kMiB = size_t{1} << 20;
  ScratchDir dir;
  const fs::path folder = dir.path() / "PLANT";
  ZipEntries files = {
      {"empty.txt", ""},
      {"one.txt", "x"},
      {"unitpro.xef", projectLikeText(5 * kMiB + 123, 1)},  // several pieces and a short one
      {"orig_unitpro.xef", projectLikeText(2 * kMiB, 2)},   // whole pieces only
      {"DTM/binary.bin", std::string()},
  };
  std::mt19937 random(3);
  std::string& binary = files.back().second;  // does not deflate at all
  for (size_t i = 0; i < kMiB + 7; ++i) binary.push_back(static_cast<char>(random()));
  for (const auto& [name, content] : files) {
    fs::create_directories((folder / name).parent_path());
    writeFile(folder / name, content);
  }

  std::string error;
  const fs::path archive = dir.path() / "PLANT_MBP.zef";
  ASSERT_TRUE(compressFolder(folder, archive, error)) << error;

  ZipEntries packed = readZip(archive);
  files.emplace_back("DTM/", "");
  std::sort(files.begin(), files.end());
  std::sort(packed.begin(), packed.end());
  ASSERT_EQ(packed.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(packed[i].first, files[i].first);
    EXPECT_TRUE(packed[i].second == files[i].second) << files[i].first;
  }
  EXPECT_LT(fs::file_size(archive), 4 * kMiB);  // the text is deflated

  testing_support::expectStandardZip(archive);
}

}  // namespace
}  // namespace trevanta
