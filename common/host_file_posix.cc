#include <cerrno>

#include "common/host_file.h"

namespace common {

std::FILE* openHostFile(const std::filesystem::path& path, const char* mode, OpenFailure* failure) {
  std::FILE* file = std::fopen(path.c_str(), mode);
  if (file == nullptr && failure != nullptr) {
    *failure = {static_cast<unsigned long>(errno), false};
  }
  return file;
}

}  // namespace common
