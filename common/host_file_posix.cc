/*
 * Opens, looks up and lists files with the C library and POSIX calls, handing over the path's
 * bytes unchanged. A failed open can report errno, while the other two operations answer only true
 * or false.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/host_file.h"

namespace common {

std::filesystem::path systemPath(const std::filesystem::path& path) { return path; }

std::FILE* openHostFile(const std::filesystem::path& path, const char* mode, OpenFailure* failure) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr && failure != nullptr) {
    *failure = {static_cast<unsigned long>(errno), false};
  }
  return file;
}

bool hostEntryExists(const std::filesystem::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool listHostFolder(const std::filesystem::path& folder, std::vector<std::string>& names) {
  DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
  if (listing == nullptr) return false;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno, cleared before each call,
    // tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  // Taken before closedir, which may set errno itself.
  const bool read = errno == 0;
  ::closedir(listing);
  return read;
}

}  // namespace common
