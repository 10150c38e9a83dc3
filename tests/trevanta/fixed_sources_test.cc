/*
 * Runs writeFixedSources on real folders below the system's temporary directory and checks what it
 * leaves on disk. The fixture gives each test its own root, and folderIn builds the WorkFolder
 * handed to the writer. The expected text comes from the same generator functions, collected in a
 * StringSink, so these tests cover the writing of the files, while the wording of the data types
 * is pinned in qdio_ddts_test.cc.
 */
#include "trevanta/fixed_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/fatal.h"
#include "trevanta/generate/qdio_ddts.h"
#include "trevanta/generate/qdio_fbs.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps each CR LF as two bytes on every platform, which the byte comparisons rely on.
// A file that cannot be opened reads as an empty string.
std::string contentOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FixedSourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("fixed_sources_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed before TearDown may have left files here, which would hide a file that
    // is no longer written.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The working folder `folder` under the test's root.
  WorkFolder folderIn(const std::string& folder) const {
    return WorkFolder(root_ / folder, (root_ / folder).string() + "/");
  }

  fs::path root_;
};

TEST_F(FixedSourcesTest, SectionFilesEmptyAndSourcesWritten) {
  fs::create_directories(root_ / "PLANT");
  // Leftovers of an earlier run are emptied or replaced.
  std::ofstream(root_ / "PLANT" / "QDIO_VARS.xml") << "old variables\r\n";
  std::ofstream(root_ / "PLANT" / "QDIO_FB.xml") << "old blocks\r\n";
  writeFixedSources(folderIn("PLANT"));

  for (const char* file :
       {"QDIO_CONFIG.xml", "QDIO_VARS.xml", "QDIO_INPUTS.xml", "QDIO_OUTPUTS.xml"}) {
    ASSERT_TRUE(fs::exists(root_ / "PLANT" / file)) << file;
    EXPECT_EQ(fs::file_size(root_ / "PLANT" / file), 0u) << file;
  }
  common::StringSink ddts;
  writeAllDataTypes(ddts);
  common::StringSink fbs;
  writeAllFunctionBlocks(fbs);
  EXPECT_EQ(contentOf(root_ / "PLANT" / "QDIO_DDT.xml"), ddts.text());
  EXPECT_EQ(contentOf(root_ / "PLANT" / "QDIO_FB.xml"), fbs.text());
  const std::string fb = contentOf(root_ / "PLANT" / "QDIO_FB.xml");
  // Each generated line ends in CR LF, so counting LF counts lines.
  EXPECT_EQ(std::count(fb.begin(), fb.end(), '\n'), 670);
  const std::string ddt = contentOf(root_ / "PLANT" / "QDIO_DDT.xml");
  EXPECT_EQ(std::count(ddt.begin(), ddt.end(), '\n'), 182);
}

TEST_F(FixedSourcesTest, TwoRunsWriteTheSameBytes) {
  fs::create_directories(root_ / "ONE");
  fs::create_directories(root_ / "TWO");
  writeFixedSources(folderIn("ONE"));
  writeFixedSources(folderIn("TWO"));
  for (const char* file : {"QDIO_DDT.xml", "QDIO_FB.xml"}) {
    EXPECT_EQ(contentOf(root_ / "ONE" / file), contentOf(root_ / "TWO" / file)) << file;
  }
}

TEST_F(FixedSourcesTest, MissingFolderEndsTheRunWithTheFatalReport) {
  try {
    // SetUp creates only root_, so this folder does not exist and the run has to stop with a
    // FatalError that names QDIO_CONFIG.xml.
    writeFixedSources(folderIn("MISSING"));
    FAIL() << "no fatal report";
  } catch (const common::FatalError& error) {
    EXPECT_EQ(error.kind(), common::FatalKind::FileNotFound);
    EXPECT_NE(error.report().find("QDIO_CONFIG.xml"), std::string::npos) << error.report();
  }
}

}  // namespace
}  // namespace trevanta
