/*
 * Passes the path's native bytes to fopen without converting them.
 */
#include "common/host_file.h"

namespace common {

std::FILE* openHostFile(const std::filesystem::path& path, const char* mode) {
  return std::fopen(path.c_str(), mode);
}

}  // namespace common
