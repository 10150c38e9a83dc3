// Faults for the converter's tests: a small file system that fills up and a
// folder that cannot be written. Mounting needs root (CAP_SYS_ADMIN); a fault that cannot
// be set up says why, for the test's skip message.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace testing_support {

/// A file system of `bytes` (tmpfs) mounted at `folder` (created when
/// missing) for the life of the object.
class SmallDisk {
 public:
  SmallDisk(std::filesystem::path folder, uint64_t bytes);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  /// Empty when the disk is mounted, else why it is not.
  const std::string& failure() const { return failure_; }

 private:
  std::filesystem::path folder_;
  std::string failure_;
};

/// `folder` made unwritable for the life of the object: by its permissions,
/// or, for root, whom they do not stop, by a read-only mount of the folder
/// onto itself.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::filesystem::path folder);
  ~ReadOnlyFolder();
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  /// Empty when the folder cannot be written, else why it still can.
  const std::string& failure() const { return failure_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string failure_;
};

}  // namespace testing_support
