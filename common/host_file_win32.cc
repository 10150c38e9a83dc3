/*
 * Opens the path with the wide C call, which needs the mode widened too.
 */
#include <string>

#include "common/host_file.h"

namespace common {

std::FILE* openHostFile(const std::filesystem::path& path, const char* mode) {
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(path.c_str(), wideMode.c_str());
}

}  // namespace common
