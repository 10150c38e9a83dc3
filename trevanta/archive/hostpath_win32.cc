// On Windows the names are this host's own: backslashes, drive letters and
// a file system that matches names ignoring case. They are used as they are.
#include "common/host_file.h"
#include "trevanta/archive/hostpath.h"

namespace trevanta {

namespace fs = std::filesystem;

fs::path hostPath(std::string_view windowsPath) {
  return windowsPath.empty() ? fs::path(".") : common::pathFromUtf8(windowsPath);
}

fs::path hostEntry(const fs::path& folder, std::string_view name) {
  return folder / common::pathFromUtf8(name);
}

struct HostTree::Folder {
  fs::path path;
};

HostTree::HostTree(fs::path root) : root_(std::make_unique<Folder>(Folder{std::move(root)})) {}

HostTree::~HostTree() = default;

fs::path HostTree::resolve(std::string_view relative) {
  fs::path result = root_->path;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t stop = relative.find_first_of("\\/", start);
    if (stop == std::string_view::npos) stop = relative.size();
    const std::string_view component = relative.substr(start, stop - start);
    if (!component.empty() && component != ".") result /= common::pathFromUtf8(component);
    start = stop + 1;
  }
  return result;
}

}  // namespace trevanta
