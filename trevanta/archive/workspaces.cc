#include "trevanta/archive/workspaces.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/host_file.h"
#include "trevanta/archive/archive.h"
#include "trevanta/archive/host.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using common::systemPath;

// A new empty folder in `folder` whose name begins with `stem` and no other
// entry has; empty with a reason when none can be made.
fs::path createUniqueFolder(const fs::path& folder, const std::string& stem, std::string& error) {
  std::random_device randomBits;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(randomBits()));
    const fs::path candidate = folder / common::pathFromUtf8(stem + suffix);
    // Made here, never an existing entry taken over.
    int failure = 0;
    if (archive_host::makeNewFolder(candidate, failure)) return candidate;
    if (failure != EEXIST) {
      error = archive_host::errorText(failure);
      return fs::path();
    }
  }
  error = "no unique temporary name is free";
  return fs::path();
}

// Whether `name` is one that newWorkspace gives a folder for the archive
// named `archiveName`: "." + that name + "." + 8 lower-case hexadecimal
// digits.
bool isWorkspaceName(std::string_view name, std::string_view archiveName) {
  constexpr size_t kDigits = 8;
  if (name.size() != archiveName.size() + 2 + kDigits || name[0] != '.' ||
      name.substr(1, archiveName.size()) != archiveName || name[archiveName.size() + 1] != '.') {
    return false;
  }
  const std::string_view digits = name.substr(name.size() - kDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether the folder `path` holds nothing but what a packing into the
// archive named `archiveName` makes in its workspace: the spill and the
// archive being made, as plain files.
bool holdsOnlyWorkspaceFiles(const fs::path& path, const std::string& archiveName) {
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = common::utf8Of(it->path().filename());
    if (name != "spill" && name != archiveName) return false;
    if (!fs::is_regular_file(it->symlink_status(ec)) || ec) return false;
  }
  return !ec;
}

}  // namespace

fs::path besideArchive(const fs::path& archivePath) {
  return systemPath(archivePath.has_parent_path() ? archivePath.parent_path() : fs::path("."));
}

fs::path newWorkspace(const fs::path& archivePath, std::string& error) {
  return createUniqueFolder(besideArchive(archivePath),
                            "." + common::utf8Of(archivePath.filename()), error);
}

void removeStaleWorkspaces(const fs::path& archivePath) {
  const fs::path beside = besideArchive(archivePath);
  const std::string archiveName = common::utf8Of(archivePath.filename());
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::directory_iterator it(beside, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!isWorkspaceName(common::utf8Of(it->path().filename()), archiveName) ||
        !fs::is_directory(it->symlink_status(kind))) {
      continue;
    }
    if (holdsOnlyWorkspaceFiles(it->path(), archiveName)) stale.push_back(it->path());
  }
  for (const fs::path& path : stale) archive_host::removeTree(path);
}

}  // namespace trevanta
