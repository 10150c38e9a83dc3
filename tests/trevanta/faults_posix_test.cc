// Faults around a conversion of the example: a working folder that cannot be
// written, a disk that fills up, working files that vanish between steps,
// and an entry that expands far beyond its compressed size. Each fault ends
// the run with a message and a non-zero status; the input archive stays as
// it was, and no new archive is left that is not complete.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <random>
#include <sstream>

#include "common/console.h"
#include "fault_support.h"
#include "program_support.h"
#include "trevanta/run.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::exampleArguments;
using testing_support::exampleEntries;
using testing_support::InFolder;
using testing_support::listing;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::writeFile;
using testing_support::writeZip;
using testing_support::ZipEntries;

// The last line of a console text (CR LF line ends).
std::string lastLine(std::string out) {
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
  const size_t start = out.rfind("\r\n");
  return start == std::string::npos ? out : out.substr(start + 2);
}

// What the files below `folder` take on a file system of whole pages.
uint64_t pagesOf(const fs::path& folder) {
  const auto page = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  uint64_t bytes = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) bytes += (entry.file_size() + page - 1) / page * page;
  }
  return bytes;
}

TEST(ConverterFaultTest, AWorkingFolderThatCannotBeWritten) {
  struct Case {
    const char* what;
    const char* readOnly;  // the folder made unwritable
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"the archive's folder, where the working folder would be made", ".", {"plant.zef"}},
      {"the working folder of an earlier run", "PLANT", {"PLANT", "plant.zef"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    writeZip(dir.path() / "plant.zef", exampleEntries());
    const std::string archiveBytes = readFile(dir.path() / "plant.zef");
    fs::create_directories(dir.path() / c.readOnly);
    testing_support::ReadOnlyFolder readOnly(dir.path() / c.readOnly);
    if (!readOnly.failure().empty()) GTEST_SKIP() << readOnly.failure();

    const auto result = runProgram(TREVANTA_EXE, exampleArguments("plant.zef"), dir.path());
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(lastLine(result.out).rfind("  ERROR: Unable to expand 'PLANT.zef': ", 0), 0u)
        << c.what << "\n"
        << result.out;
    EXPECT_EQ(readFile(dir.path() / "plant.zef"), archiveBytes) << c.what;
    EXPECT_EQ(listing(dir.path()), c.after) << c.what;
    if (fs::exists(dir.path() / "PLANT")) {
      EXPECT_TRUE(fs::is_empty(dir.path() / "PLANT")) << c.what;
    }
  }
}

// The example with an entry of random bytes, which no compression makes
// smaller, on a disk that fills up while it is expanded or while the new
// archive is written. The earlier new archive stays as it was, and no
// temporary file is left.
TEST(ConverterFaultTest, ADiskThatFillsUp) {
  constexpr size_t kNoise = 1 << 20;
  std::string noise(kNoise, '\0');
  std::mt19937 random(15);
  for (char& byte : noise) byte = static_cast<char>(random());
  ZipEntries entries = exampleEntries();
  entries.emplace_back("noise.bin", noise);
  const ZipEntries earlier = {{"unitpro.xef", "an earlier result"}};

  // A run with room enough gives the sizes.
  ScratchDir dir;
  writeZip(dir.path() / "plant.zef", entries);
  writeZip(dir.path() / "PLANT_MBP.zef", earlier);
  const uint64_t inputs = pagesOf(dir.path());
  ASSERT_EQ(runProgram(TREVANTA_EXE, exampleArguments("plant.zef"), dir.path()).status, 0);
  const uint64_t folder = pagesOf(dir.path() / "PLANT");
  const uint64_t packed = fs::file_size(dir.path() / "PLANT_MBP.zef");

  struct Case {
    const char* what;
    uint64_t room;
    std::string message;
  };
  const Case cases[] = {
      {"expanding", inputs + kNoise / 2,
       "  ERROR: Unable to expand 'PLANT.zef': cannot write PLANT/noise.bin: No space left on "
       "device"},
      {"packing", inputs + folder + packed / 2, "  ERROR: Unable to build 'PLANT_MBP.zef': "},
  };
  for (const Case& c : cases) {
    const fs::path disk = dir.path() / c.what;
    testing_support::SmallDisk small(disk, c.room);
    if (!small.failure().empty()) GTEST_SKIP() << small.failure();
    writeZip(disk / "plant.zef", entries);
    writeZip(disk / "PLANT_MBP.zef", earlier);
    const std::string archiveBytes = readFile(disk / "plant.zef");
    const std::string earlierBytes = readFile(disk / "PLANT_MBP.zef");

    const auto result = runProgram(TREVANTA_EXE, exampleArguments("plant.zef"), disk);
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(lastLine(result.out).rfind(c.message, 0), 0u) << c.what << "\n" << result.out;
    EXPECT_NE(lastLine(result.out).find("No space left on device"), std::string::npos)
        << c.what << "\n"
        << result.out;
    EXPECT_EQ(readFile(disk / "plant.zef"), archiveBytes) << c.what;
    EXPECT_EQ(readFile(disk / "PLANT_MBP.zef"), earlierBytes) << c.what;
    EXPECT_EQ(listing(disk), (std::vector<std::string>{"PLANT", "PLANT_MBP.zef", "plant.zef"}))
        << c.what;
  }
}

// A working file removed while the run waits for the operator at the second
// head, when the first head's sources are written, and the rest of the run.
TEST(ConverterFaultTest, AWorkingFileThatVanishesBetweenSteps) {
  struct Case {
    const char* vanishing;  // in the working folder; empty: the folder itself
    int status;
    const char* last;
  };
  const Case cases[] = {
      {"unitpro.xef", 2, "FATAL: file not found: .\\PLANT\\unitpro.xef"},
      {"QDIO_VARS.xml", 2, "FATAL: file not found: PLANT/QDIO_VARS.xml"},
      {"QDIO_DDT.xml", 2, "FATAL: file not found: .\\PLANT\\QDIO_DDT.xml"},
      {"m_unitpro.xef", 1, "  ERROR: Unable to build 'PLANT_MBP.zef': no such file"},
      {"", 2, "FATAL: file not found: PLANT/QDIO_INPUTS.xml"},
  };
  // Every address but the second head's node, which the run asks for.
  std::vector<std::string> args = exampleArguments("plant.zef");
  args.erase(std::find(args.begin(), args.end(), "-nom1hvx6drop2"));
  for (const Case& c : cases) {
    ScratchDir dir;
    InFolder in(dir.path());
    writeZip("plant.zef", exampleEntries());
    const std::string archiveBytes = readFile("plant.zef");

    testing_support::ActingInput input("2\n",
                                       [&] { fs::remove_all(fs::path("PLANT") / c.vanishing); });
    std::istream answers(&input);
    std::ostringstream out;
    common::Console console(out, answers, out);
    const int status = runConversion(console, args);
    EXPECT_EQ(status, c.status) << c.vanishing;
    EXPECT_EQ(lastLine(out.str()), c.last) << c.vanishing << "\n" << out.str();
    EXPECT_NE(out.str().find("HVX6 Node:"), std::string::npos) << c.vanishing;
    EXPECT_EQ(readFile("plant.zef"), archiveBytes) << c.vanishing;
    EXPECT_FALSE(fs::exists("PLANT_MBP.zef")) << c.vanishing;
  }
}

// An entry of 256 MB of zero bytes, which compress to a few hundred kB, is
// expanded and packed again without being held in memory; as the project,
// it is one endless line, which the first pass refuses.
TEST(ConverterFaultTest, AnEntryFarLargerThanItsCompressedSize) {
  constexpr zip_uint64_t kLarge = zip_uint64_t{256} << 20;
  struct Case {
    const char* entry;
    int status;
    const char* last;
  };
  const Case cases[] = {
      {"DTM/large.bin", 0, "Review report: .\\PLANT\\conversion_report.html"},
      {"unitpro.xef", 2,
       "FATAL: file I/O error: a line of PLANT/unitpro.xef is longer than "
       "16777216 bytes"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const fs::path zeros = dir.path() / "zeros";
    writeFile(zeros, "");
    fs::resize_file(zeros, kLarge);
    ZipEntries entries = exampleEntries();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const auto& entry) { return entry.first == c.entry; }),
                  entries.end());
    const fs::path archivePath = dir.path() / "plant.zef";
    writeZip(archivePath, entries);
    int error = 0;
    zip_t* archive = zip_open(archivePath.c_str(), 0, &error);
    ASSERT_NE(archive, nullptr);
    zip_source_t* source = zip_source_file(archive, zeros.c_str(), 0, -1);
    ASSERT_GE(zip_file_add(archive, c.entry, source, 0), 0);
    ASSERT_EQ(zip_close(archive), 0);
    fs::remove(zeros);
    ASSERT_LT(fs::file_size(archivePath), kLarge / 500);

    const auto result = runProgram(TREVANTA_EXE, exampleArguments("plant.zef"), dir.path());
    EXPECT_EQ(result.status, c.status) << c.entry;
    // A complete run names the report, then the new archive's digest.
    const fs::path packed = dir.path() / "PLANT_MBP.zef";
    const std::string last = c.status == 0 ? testing_support::archiveDigestLine(packed) : c.last;
    EXPECT_EQ(lastLine(result.out), last) << c.entry;
    if (c.status == 0) {
      EXPECT_NE(result.out.find(std::string(c.last) + "\r\n" + last + "\r\n"), std::string::npos);
    }
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    EXPECT_LT(usage.ru_maxrss, 200 << 10) << "kB at the most";  // far below the entry's size
    EXPECT_EQ(fs::file_size(dir.path() / "PLANT" / c.entry), kLarge) << c.entry;
    if (c.status != 0) {
      EXPECT_FALSE(fs::exists(dir.path() / "PLANT_MBP.zef")) << c.entry;
      continue;
    }
    archive = zip_open((dir.path() / "PLANT_MBP.zef").c_str(), ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    zip_stat_t stat;
    EXPECT_EQ(zip_stat(archive, c.entry, 0, &stat), 0);
    EXPECT_EQ(stat.size, kLarge);
    zip_discard(archive);
  }
}

}  // namespace
}  // namespace trevanta
