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

/// std::fopen for `path` with the C `mode` ("rb", "wb", "ab", "wbx"...);
/// nullptr (errno set) when it cannot be opened.
std::FILE* openHostFile(const std::filesystem::path& path, const char* mode);

}  // namespace common
