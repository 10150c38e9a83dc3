/*
 * Each constructor sets up a fault and its destructor undoes it. A mount that fails leaves its
 * reason in failure_ instead of throwing, so callers read that before relying on the fault.
 */
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fault_support.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

bool writable(const fs::path& folder) {
  const fs::path probe = folder / ".probe";
  const int file = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (file < 0) return false;
  ::close(file);
  ::unlink(probe.c_str());
  return true;
}

// Reads errno, so call it straight after the failed mount.
std::string mountFailure(const std::string& what, const fs::path& folder) {
  return what + " cannot be mounted at " + folder.string() + ": " + std::strerror(errno) +
         " (the test needs root)";
}

}  // namespace

SmallDisk::SmallDisk(fs::path folder, uint64_t bytes) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    failure_ = mountFailure("A small file system", folder_);
  }
}

SmallDisk::~SmallDisk() {
  if (failure_.empty()) ::umount2(folder_.c_str(), MNT_DETACH);
}

ReadOnlyFolder::ReadOnlyFolder(fs::path folder) : folder_(std::move(folder)) {
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
  // Permissions were enough; mounted_ stays false and no unmount follows.
  if (!writable(folder_)) return;
  if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) {
    failure_ = mountFailure("A read-only folder", folder_);
    return;
  }
  // Set before the remount, so the destructor detaches the bind mount even if that step fails.
  mounted_ = true;
  // Linux ignores MS_RDONLY while creating a bind mount, hence this second call.
  if (::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    failure_ = mountFailure("A read-only folder", folder_);
  } else if (writable(folder_)) {
    failure_ = folder_.string() + " stays writable";
  }
}

ReadOnlyFolder::~ReadOnlyFolder() {
  // Unmount first: a read-only mount would refuse the permission change.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  fs::permissions(folder_, fs::perms::owner_all);
}

}  // namespace testing_support
