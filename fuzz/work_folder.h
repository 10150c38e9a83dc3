// The fuzz targets that write files work in a temporary folder of their own,
// made when the target starts and removed when it ends.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzing {

/// Makes a new folder named after `target` in the temporary folder the
/// current folder, and has it removed at exit.
inline void workInTemporaryFolder(const char* target) {
  static std::filesystem::path folder;
  std::string name =
      (std::filesystem::temp_directory_path() / (std::string(target) + ".XXXXXX")).string();
  if (mkdtemp(name.data()) == nullptr) std::abort();
  folder = name;
  std::filesystem::current_path(folder);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
}

}  // namespace fuzzing
