// Pieces deflated ahead are used only for the file they were made of
// (POSIX: the test sets a file's times back to the nanosecond).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "program_support.h"
#include "run_fixture.h"
#include "trevanta/archive.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing::contentOf;
using testing_support::projectLikeText;
using testing_support::readFile;
using testing_support::readZip;
using testing_support::ScratchDir;
using testing_support::writeFile;
using testing_support::ZipEntries;

// Writes `content` over the file's own bytes: the same file, changed.
void rewriteInPlace(const fs::path& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), file), content.size());
  std::fclose(file);
}

// The pieces deflated ahead are used when the file is still the one they
// were made of. To see whether they were, the file's content is changed
// after they were made: the archive shows the old content exactly when they
// were used. Rewriting a file in place and setting its times back is the one
// change that goes unseen; nothing in a run does that.
TEST(ArchiveTest, PiecesDeflatedAheadServeOnlyTheFileTheyWereMadeOf) {
  constexpr size_t kSize = (size_t{3} << 20) + 5;  // three whole pieces and a short one
  const std::string before = projectLikeText(kSize, 4);
  const std::string after = projectLikeText(kSize, 5);
  enum class Change { RenamedRewrittenTimesKept, RewrittenNewTime, Replaced };
  struct Case {
    const char* what;
    Change change;
    bool used;
  };
  const Case cases[] = {
      {"renamed, rewritten in place with its times set back", Change::RenamedRewrittenTimesKept,
       true},
      {"rewritten in place at a later time", Change::RewrittenNewTime, false},
      {"replaced by another file of the same size", Change::Replaced, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const fs::path folder = dir.path() / "PLANT";
    fs::create_directories(folder);
    writeFile(folder / "unitpro.xef", before);
    struct stat made {};
    ASSERT_EQ(::stat((folder / "unitpro.xef").c_str(), &made), 0);
    PackAheadHandle ahead = startPackAhead(folder / "unitpro.xef");
    waitForPackAhead(*ahead);  // the pieces have read the content before

    fs::path packedName = "unitpro.xef";
    switch (c.change) {
      case Change::RenamedRewrittenTimesKept: {
        fs::rename(folder / "unitpro.xef", folder / "orig_unitpro.xef");
        packedName = "orig_unitpro.xef";
        rewriteInPlace(folder / packedName, after);
        const struct timespec times[2] = {made.st_atim, made.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder / packedName).c_str(), times, 0), 0);
        break;
      }
      case Change::RewrittenNewTime: {
        rewriteInPlace(folder / packedName, after);
        const struct timespec later = {made.st_mtim.tv_sec + 10, made.st_mtim.tv_nsec};
        const struct timespec times[2] = {later, later};
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder / packedName).c_str(), times, 0), 0);
        break;
      }
      case Change::Replaced:
        writeFile(folder / "new.xef", after);
        fs::rename(folder / "new.xef", folder / packedName);
        break;
    }

    std::string error;
    const fs::path archive = dir.path() / "PLANT_MBP.zef";
    ASSERT_TRUE(compressFolder(folder, archive, error, ahead.get())) << c.what << ": " << error;
    const std::string packed = contentOf(readZip(archive), packedName.string());
    ASSERT_EQ(packed.size(), kSize) << c.what;
    // The pieces ahead cover the whole file; the last piece ends the stream.
    EXPECT_TRUE(packed == (c.used ? before : after)) << c.what;
    EXPECT_TRUE(readFile(folder / packedName) == after) << c.what;
  }
}

}  // namespace
}  // namespace trevanta
