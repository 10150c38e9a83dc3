// Opening a C stream on a path of this host (host_file_posix.cc,
// host_file_win32.cc): Windows paths are wide strings.
#pragma once

#include <cstdio>
#include <filesystem>

namespace common {

/// std::fopen for `path` with the C `mode` ("rb", "wb", "ab", "wbx"...);
/// nullptr (errno set) when it cannot be opened.
std::FILE* openHostFile(const std::filesystem::path& path, const char* mode);

}  // namespace common
