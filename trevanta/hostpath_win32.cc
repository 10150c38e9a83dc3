// On Windows the names are this host's own: backslashes, drive letters and
// a file system that matches names ignoring case. They are used as they are.
#include "trevanta/hostpath.h"

namespace trevanta {

namespace fs = std::filesystem;

fs::path hostPath(std::string_view windowsPath) {
  return windowsPath.empty() ? fs::path(".") : fs::path(windowsPath);
}

fs::path hostEntry(const fs::path& folder, std::string_view name) { return folder / name; }

}  // namespace trevanta
