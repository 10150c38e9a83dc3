#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "common/host_file.h"

namespace common {

std::FILE* openHostFile(const std::filesystem::path& path, const char* mode, OpenFailure* failure) {
  const std::wstring wideMode(mode, mode + std::char_traits<char>::length(mode));
  _doserrno = 0;
  std::FILE* file = _wfopen(path.c_str(), wideMode.c_str());
  if (file == nullptr && failure != nullptr) {
    // The C runtime keeps the system's own code beside the errno it made of
    // it; a failure that did not come from the system (a bad mode) has none.
    const unsigned long code = _doserrno;
    const bool inUse = code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION;
    *failure = {code != 0 ? code : static_cast<unsigned long>(errno), inUse};
  }
  return file;
}

}  // namespace common
