// A working file that another program holds open and shares with no one (a
// spreadsheet holding relocations.csv, an editor holding the notes): the run
// says that the file is in use, not that it is missing, and packs nothing.
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>

#include "run_fixture.h"

namespace trevanta::testing {
namespace {

// The file `path`, made when missing, held open without sharing for the
// object's life, as another program holds it.
class HeldOpen {
 public:
  explicit HeldOpen(const fs::path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST_F(RunTest, AWorkingFileThatAnotherProgramHoldsOpen) {
  struct Case {
    const char* file;  // in the working folder
    int status;
    std::string lastLine;  // its end: the names are the host's own
  };
  const Case cases[] = {
      // One of the three files opened at the start: the system's own code,
      // ERROR_SHARING_VIOLATION.
      {"convertnotes.txt", 1, "  ERROR: File '.\\PLANT\\convertnotes.txt' open FAIL... Err = 32"},
      // Written later in the run.
      {"relocations.csv", 2, "relocations.csv' is open in another program"},
      {"attention.csv", 2, "attention.csv' is open in another program"},
      // Replaced by a rename in the repack.
      {"orig_unitpro.xef", 2, "orig_unitpro.xef' is open in another program"},
      // A member of the archive, written by the expansion.
      {"props.xml", 1, "props.xml: it is open in another program"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    testing_support::writeZip(dir.path() / "plant.zef", kArchive);
    fs::create_directories(dir.path() / "PLANT");
    const HeldOpen held(dir.path() / "PLANT" / c.file);
    ASSERT_TRUE(held.held()) << c.file;

    const auto result = testing_support::runConverter(withAddresses({"plant.zef"}), dir.path());
    EXPECT_EQ(result.status, c.status) << c.file << "\n" << result.out;
    EXPECT_TRUE(endsWith(result.out, c.lastLine + "\r\n")) << c.file << "\n" << result.out;
    if (c.status == 2) {
      const size_t last = result.out.rfind("\r\n", result.out.size() - 3);
      EXPECT_TRUE(startsWith(result.out.substr(last + 2), "FATAL: file in use: '"))
          << c.file << "\n"
          << result.out;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "PLANT_MBP.zef")) << c.file;
  }
}

// An input archive that another program keeps to itself may be being
// written: the run takes it for one that another conversion holds.
TEST_F(RunTest, AnArchiveThatAnotherProgramHoldsOpen) {
  testing_support::writeZip(at("plant.zef"), kArchive);
  const HeldOpen held(at("plant.zef"));
  ASSERT_TRUE(held.held());
  const auto result = trevanta({"plant.zef"});
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(endsWith(result.out, "ERROR: Another conversion of 'PLANT.ZEF' is running.\r\n"))
      << result.out;
  EXPECT_EQ(listing(dir_.path()), std::vector<std::string>{"plant.zef"});
}

}  // namespace
}  // namespace trevanta::testing
