// Paths as the operator writes them (Windows style, upper-cased, "\" or "/"
// between folders) turned into paths of this host. On Windows they are used
// as they are (hostpath_win32.cc). On a POSIX host (hostpath_posix.cc), where
// a component does not exist in the exact case, the existing entry whose
// name matches it ignoring case is used, as Windows would; the first such
// entry in byte order wins. Components that do not exist yet are kept as
// written.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace trevanta {

std::filesystem::path hostPath(std::string_view windowsPath);

/// The entry `name` (one component) of `folder`, matched as hostPath does.
std::filesystem::path hostEntry(const std::filesystem::path& folder, std::string_view name);

/// Resolves many names below one folder (the entries of an archive being
/// expanded) as hostPath does. On Windows the names are appended as they
/// are, one component at a time. On a POSIX host each folder is listed at
/// most once, so that the work grows with the names resolved and not with
/// the entries already there; a component that does not exist is kept as
/// written and remembered as an entry of its folder: the caller is about to
/// create it, and a later name that differs from it only in case then lands
/// in the same place, as it would on Windows.
class HostTree {
 public:
  explicit HostTree(std::filesystem::path root);
  ~HostTree();
  HostTree(const HostTree&) = delete;
  HostTree& operator=(const HostTree&) = delete;

  /// The host path of `relative` ("\" or "/" between components; empty and
  /// "." components are skipped) below the root.
  std::filesystem::path resolve(std::string_view relative);

 private:
  struct Folder;
  std::unique_ptr<Folder> root_;
};

}  // namespace trevanta
