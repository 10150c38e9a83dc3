// A conversion for tests: its console writes into a string, its files live
// in a fresh temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "common/console.h"
#include "trevanta/run.h"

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
  ~ConversionFixture() override { std::filesystem::remove_all(folder_); }

  Conversion& run() { return *run_; }
  std::string consoleText() const { return out_.str(); }
  const std::filesystem::path& folder() const { return folder_; }

  std::filesystem::path writeFile(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  static std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  std::ostringstream out_;
  std::istringstream in_;
  common::Console console_{out_, in_, out_};
  std::unique_ptr<Conversion> run_ = std::make_unique<Conversion>(console_);
  std::filesystem::path folder_;
};

/// The lines joined, each ended by CR LF.
inline std::string crlfLines(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace trevanta::testing
