// What the archive layer answers about plain files, with the few file
// operations that differ between hosts in host.h.
#include "trevanta/archive/archive.h"

#include "common/host_file.h"
#include "trevanta/archive/host.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using archive_host::FileIdentity;
using archive_host::ReadOnlyFile;
using common::systemPath;

}  // namespace

bool isRegularFile(const fs::path& path) {
  ReadOnlyFile file;
  FileIdentity identity;
  int failure = 0;
  return file.open(systemPath(path), failure) && file.identify(identity) && identity.regular;
}

bool isHeldOpenElsewhere(const fs::path& path) {
  return archive_host::isHeldOpen(systemPath(path));
}

void removeQuietly(const fs::path& path) { archive_host::removeTree(systemPath(path)); }

}  // namespace trevanta
