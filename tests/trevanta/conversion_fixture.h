// A conversion for tests: its console writes into a string, its files live
// in a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "common/console.h"
#include "trevanta/conversion.h"
#include "trevanta/program_support.h"

namespace trevanta::testing {

class ConversionFixture : public ::testing::Test {
 protected:
  ConversionFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              (std::string("trevanta_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~ConversionFixture() override {
    run_.reset();  // its files are closed first: Windows removes no open file
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  Conversion& run() { return *run_; }
  Plant& plant() { return run_->plant; }
  ProjectLines& lines() { return run_->lines; }
  RegisterMap& registers() { return run_->registers; }
  SectionHeaders& sections() { return run_->sections; }
  WorkFiles& files() { return run_->files; }
  const ModuleCatalog& catalog() { return run_->qlist; }
  TypeTable& types() { return run_->types; }
  Options& options() { return run_->options; }
  std::string consoleText() const { return out_.str(); }
  void clearConsole() { out_.str(""); }
  common::Console& console() { return console_; }
  const std::filesystem::path& folder() const { return folder_; }

  /// What the operator types, one answer a line.
  void answer(const std::string& lines) { in_.str(lines); }

  /// Makes the folder the run's working folder and opens the notes there.
  void openNotes() {
    run_->files.folder = WorkFolder(folder_, folder_.string() + "/");
    ASSERT_TRUE(run_->files.notes.open(folder_ / "convertnotes.txt"));
  }
  /// Closes the notes and returns what they hold.
  std::string notesText() {
    run_->files.notes.close();
    return readFile(folder_ / "convertnotes.txt");
  }
  /// The owner name of %MW register r, empty when it is free.
  std::string owner(int32_t r) { return registers().ownerName(registers().ownerOf(r)); }

  std::filesystem::path writeFile(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_ / name;
    testing_support::writeFile(path, text);
    return path;
  }

  static std::string readFile(const std::filesystem::path& path) {
    return testing_support::readFile(path);
  }

 private:
  std::ostringstream out_;
  std::istringstream in_;
  common::Console console_{out_, in_, out_};
  std::unique_ptr<Conversion> run_ = std::make_unique<Conversion>(console_);
  std::filesystem::path folder_;
};

using testing_support::crlf;

/// Counts `n` more entries of a counted table (a CountedTable, a head's
/// QDIO racks), so that a test can set the entries up to its count.
template <typename Table>
void addEntries(Table& table, int n) {
  for (int i = 0; i < n; ++i) table.add();
}

}  // namespace trevanta::testing
