// LockFileEx on one byte far past the end of any file, on a handle that
// shares the file with everyone: the archive's own bytes stay free for any
// reader, and only another lock of the same byte is refused.
#include <windows.h>

#include "common/host_file.h"
#include "trevanta/archive/lock.h"

namespace trevanta {
namespace {

constexpr DWORD kLockedByteHigh = 0x7fffffff;  // the byte at 2^63 - 2^32

}  // namespace

ArchiveLock::Outcome ArchiveLock::take(const std::filesystem::path& archive) {
  release();
  const HANDLE file = CreateFileW(common::systemPath(archive).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A program that keeps the archive to itself: it may be writing it.
    return GetLastError() == ERROR_SHARING_VIOLATION ? Outcome::HeldElsewhere : Outcome::NotTaken;
  }
  OVERLAPPED at{};
  at.Offset = 0;
  at.OffsetHigh = kLockedByteHigh;
  if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    handle_ = reinterpret_cast<intptr_t>(file);
    return Outcome::Held;
  }
  const DWORD code = GetLastError();
  CloseHandle(file);
  return code == ERROR_LOCK_VIOLATION ? Outcome::HeldElsewhere : Outcome::NotTaken;
}

void ArchiveLock::release() {
  // Closing the handle lets go of its lock.
  if (handle_ != kNone) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

}  // namespace trevanta
