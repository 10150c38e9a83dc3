// Paths of this host and the programs' text, and the file operations of
// the programs' own files (host_file_posix.cc, host_file_win32.cc): Windows
// paths are wide strings, the programs' text is UTF-8 (on a POSIX host,
// names are the bytes as they are). Every operation here hands the system
// the path as systemPath() makes it, so that on Windows a file may lie in a
// folder whose path is longer than 260 characters.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace common {

/// The path named by the UTF-8 text `text`.
inline std::filesystem::path pathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

/// The path as UTF-8 text.
inline std::string utf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

/// The path as UTF-8 text with "/" between folders.
inline std::string genericUtf8Of(const std::filesystem::path& path) {
  const std::u8string text = path.generic_u8string();
  return std::string(text.begin(), text.end());
}

/// `path` as it is handed to the system: on Windows absolute, with "\"
/// between folders, without "." and ".." components and with the "\\?\"
/// prefix, which lifts the limit of 260 characters; on a POSIX host as it
/// is. Names appended to it later are taken as they are by Windows (no
/// trailing dots dropped, no device names).
std::filesystem::path systemPath(const std::filesystem::path& path);

/// Why a file could not be opened, in the system's own terms.
struct OpenFailure {
  /// The system's error code: errno on a POSIX host, the Windows error code
  /// (ERROR_FILE_NOT_FOUND is 2, as ENOENT is) on Windows.
  unsigned long code = 0;
  /// Another program holds the file open and shares it with no one else
  /// (Windows; a POSIX host has no such opening).
  bool inUse = false;
};

/// std::fopen for `path` with the C `mode` ("rb", "wb", "ab", "wbx"...);
/// nullptr (errno set, and `failure` told why when given) when it cannot be
/// opened.
std::FILE* openHostFile(const std::filesystem::path& path, const char* mode,
                        OpenFailure* failure = nullptr);

/// Whether `path` names a file or folder that exists.
bool hostEntryExists(const std::filesystem::path& path);

/// The names (UTF-8) of the entries of the folder `folder`, without "." and
/// "..", in no particular order; false when the folder cannot be read.
bool listHostFolder(const std::filesystem::path& folder, std::vector<std::string>& names);

}  // namespace common
