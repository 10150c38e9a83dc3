// Paths of this host and the programs' text, and opening a C stream on a
// path (host_file_posix.cc, host_file_win32.cc): Windows paths are wide
// strings, the programs' text is UTF-8 (on a POSIX host, names are the bytes
// as they are).
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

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

}  // namespace common
