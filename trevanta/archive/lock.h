// The lock that keeps two runs off one input archive (lock_posix.cc,
// lock_win32.cc). It is the system's own lock, so a run that is killed never
// leaves it held, and it creates no file; readers of the archive are never
// blocked by it.
#pragma once

#include <cstdint>
#include <filesystem>

namespace trevanta {

class ArchiveLock {
 public:
  enum class Outcome {
    Held,           // this run holds the lock until the object ends
    HeldElsewhere,  // another run holds it (or, on Windows, keeps the file to itself)
    NotTaken,       // the file cannot be opened or locked here: no lock, nothing in the way
  };

  ArchiveLock() = default;
  ~ArchiveLock() { release(); }
  ArchiveLock(const ArchiveLock&) = delete;
  ArchiveLock& operator=(const ArchiveLock&) = delete;

  /// Takes the exclusive lock on the file `archive` without waiting for it.
  Outcome take(const std::filesystem::path& archive);
  void release();

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;  // a file descriptor or a Windows handle of its own
};

}  // namespace trevanta
