// Helpers for tests that drive the built programs and their files: a
// scratch folder per test, zip fixtures, and a child process run with its
// console captured.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

/// A fresh folder under the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

/// Writes a zip archive holding `entries` (name, content); a name ending in
/// "/" is a folder entry.
void writeZip(const std::filesystem::path& path, const ZipEntries& entries);

/// The entries of a zip archive (name, content), in archive order.
ZipEntries readZip(const std::filesystem::path& path);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

/// Lines joined with CR LF after each.
std::string crlf(const std::vector<std::string>& lines);

struct ProgramResult {
  int status = -1;
  std::string out;
};

/// Runs `program` with `args` in the folder `cwd`, with `input` on its
/// standard input, and returns its exit status and standard output.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& cwd, const std::string& input = "");

}  // namespace testing_support
