// A fixture for the tests of a conversion's steps: the console writes into a
// string, the working folder is a fresh temporary folder, and each part of
// a conversion (the plant, the register map, the section header lists...)
// is made when the test first asks for it, so a test builds only the parts
// it uses.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "common/console.h"
#include "trevanta/cmdline.h"
#include "trevanta/generate/section_headers.h"
#include "trevanta/model/module_catalog.h"
#include "trevanta/model/plant.h"
#include "trevanta/model/project_lines.h"
#include "trevanta/model/type_table.h"
#include "trevanta/program_support.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/work_files.h"

namespace trevanta::testing {

class StepFixture : public ::testing::Test {
 protected:
  StepFixture() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::path(::testing::TempDir()) /
              (std::string("trevanta_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  ~StepFixture() override {
    files_.reset();  // its files are closed first: Windows removes no open file
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  Plant& plant() { return made(plant_); }
  RegisterMap& registers() { return made(registers_); }
  SectionHeaders& sections() { return made(sections_); }
  ProjectLines& lines() { return made(lines_); }
  TypeTable& types() { return made(types_); }
  const ModuleCatalog& catalog() { return made(catalog_); }
  Options& options() { return made(options_); }
  WorkFiles& files() { return made(files_); }

  std::string consoleText() const { return out_.str(); }
  void clearConsole() { out_.str(""); }
  common::Console& console() { return console_; }
  const std::filesystem::path& folder() const { return folder_; }

  /// What the operator types, one answer a line.
  void answer(const std::string& lines) { in_.str(lines); }

  /// Makes the folder the working folder and opens the notes there.
  void openNotes() {
    files().folder = WorkFolder(folder_, folder_.string() + "/");
    ASSERT_TRUE(files().notes.open(folder_ / "convertnotes.txt"));
  }
  /// Closes the notes and returns what they hold.
  std::string notesText() {
    files().notes.close();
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
  template <typename Part>
  static Part& made(std::unique_ptr<Part>& part) {
    if (!part) part = std::make_unique<Part>();
    return *part;
  }

  std::ostringstream out_;
  std::istringstream in_;
  common::Console console_{out_, in_, out_};
  std::filesystem::path folder_;
  std::unique_ptr<Plant> plant_;
  std::unique_ptr<RegisterMap> registers_;
  std::unique_ptr<SectionHeaders> sections_;
  std::unique_ptr<ProjectLines> lines_;
  std::unique_ptr<TypeTable> types_;
  std::unique_ptr<ModuleCatalog> catalog_;
  std::unique_ptr<Options> options_;
  std::unique_ptr<WorkFiles> files_;
};

/// Counts `n` more entries of a counted table (a CountedTable, a head's
/// QDIO racks), so that a test can set the entries up to its count.
template <typename Table>
void addEntries(Table& table, int n) {
  for (int i = 0; i < n; ++i) table.add();
}

using testing_support::crlf;

}  // namespace trevanta::testing
