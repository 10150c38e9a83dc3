#include <system_error>
#include <vector>

#include "common/text.h"
#include "trevanta/archive/hostpath.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

// Calls `visit` with every text between separators ("\\" or "/") of
// `path`, empty ones included.
template <typename Visit>
void forEachComponent(std::string_view path, Visit visit) {
  size_t start = 0;
  for (;;) {
    const size_t stop = path.find_first_of("\\/", start);
    if (stop == std::string_view::npos) {
      visit(path.substr(start));
      return;
    }
    visit(path.substr(start, stop - start));
    start = stop + 1;
  }
}

// The entries of one folder, for matching names ignoring case.
class Listing {
 public:
  void read(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      add(it->path().filename().string());
    }
  }

  void add(const std::string& name) {
    if (!names_.insert(name).second) return;
    auto [at, added] = first_.emplace(common::upperCase(name), name);
    if (!added && name < at->second) at->second = name;
  }

  // The exact entry when it exists, else the first in byte order that
  // matches ignoring case; empty when none matches.
  std::string match(const std::string& name) const {
    if (names_.count(name) != 0) return name;
    const auto at = first_.find(common::upperCase(name));
    return at == first_.end() ? std::string() : at->second;
  }

 private:
  std::unordered_set<std::string> names_;
  std::unordered_map<std::string, std::string> first_;  // upper-case name -> first entry
};

std::string matchEntry(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::exists(folder / name, ec)) return name;
  Listing listing;
  listing.read(folder);
  const std::string found = listing.match(name);
  return found.empty() ? name : found;
}

}  // namespace

fs::path hostEntry(const fs::path& folder, std::string_view name) {
  return folder / matchEntry(folder, std::string(name));
}

fs::path hostPath(std::string_view windowsPath) {
  if (windowsPath.empty()) return ".";
  fs::path result;
  bool first = true;
  forEachComponent(windowsPath, [&](std::string_view component) {
    if (first) {
      first = false;
      if (component.empty()) {
        result = "/";  // the path began with a separator
        return;
      }
    }
    if (component.empty() || component == ".") return;
    if (component == "..") {
      result /= component;
    } else {
      result /= matchEntry(result, std::string(component));
    }
  });
  if (result.empty()) result = ".";
  return result;
}

struct HostTree::Folder {
  explicit Folder(fs::path at) : path(std::move(at)) {}

  fs::path path;
  bool listed = false;
  Listing entries;
  std::unordered_map<std::string, std::unique_ptr<Folder>> children;  // by entry name
};

HostTree::HostTree(fs::path root) : root_(std::make_unique<Folder>(std::move(root))) {}

HostTree::~HostTree() = default;

fs::path HostTree::resolve(std::string_view relative) {
  Folder* folder = root_.get();
  std::string entry;  // the last component as found
  forEachComponent(relative, [&](std::string_view component) {
    if (component.empty() || component == ".") return;
    if (!entry.empty()) {
      // The previous component is a folder on the way: descend into it.
      std::unique_ptr<Folder>& child = folder->children[entry];
      if (!child) child = std::make_unique<Folder>(folder->path / entry);
      folder = child.get();
    }
    if (!folder->listed) {
      folder->entries.read(folder->path);
      folder->listed = true;
    }
    entry = folder->entries.match(std::string(component));
    if (entry.empty()) {
      entry = component;
      folder->entries.add(entry);
    }
  });
  return entry.empty() ? folder->path : folder->path / entry;
}

}  // namespace trevanta
