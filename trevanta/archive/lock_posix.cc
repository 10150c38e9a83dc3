// flock on a read-only descriptor of the lock's own: unlike an fcntl lock,
// it stays held when another descriptor of the same file is closed (libzip
// and the expansion open and close the archive on their own).
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "trevanta/archive/lock.h"

namespace trevanta {

ArchiveLock::Outcome ArchiveLock::take(const std::filesystem::path& archive) {
  release();
  // Not blocking: a name that is no file (a pipe) must not keep the run
  // waiting here; the expansion refuses it.
  const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Outcome::NotTaken;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    handle_ = fd;
    return Outcome::Held;
  }
  const bool elsewhere = errno == EWOULDBLOCK;
  ::close(fd);
  return elsewhere ? Outcome::HeldElsewhere : Outcome::NotTaken;
}

void ArchiveLock::release() {
  if (handle_ != kNone) ::close(static_cast<int>(handle_));  // the lock goes with it
  handle_ = kNone;
}

}  // namespace trevanta
