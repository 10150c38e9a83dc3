// The file operations of the archive layer (archive.cc) that differ between
// hosts: reading a file at any offset, what identifies a file, making a
// folder that did not exist, renaming over a file, listing and removing a
// folder tree, and how the host matches names (host_posix.cc, host_win32.cc).
// Windows paths go to the system with the "\\?\" prefix (common::systemPath),
// so that the members of a deep working folder may be longer than 260
// characters. Errors are errno values on both hosts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace trevanta::archive_host {

/// What a file is and what its content was: the same file (device or
/// volume, and its index there), of the same size, last written at the same
/// time and last changed at the same time. The time of the last write can
/// be set back by anyone; the change time the system moves on with every
/// write, every change of the file's times or permissions, and a rename (no
/// user can set it back on a POSIX host, on Windows only a program that sets
/// it on purpose), so a rewrite in place that kept the size and put the time
/// back still shows.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  uint64_t size = 0;
  int64_t written = 0;    // in the host's finest unit
  int64_t changed = 0;    // the change time, in the host's finest unit
  std::time_t mtime = 0;  // the time of the last write in seconds, for the archive entry
  uint32_t unixMode = 0;  // the file's type and permissions as a POSIX mode
  bool regular = false;

  bool sameContentAs(const FileIdentity& other) const {
    return volume == other.volume && index == other.index && size == other.size &&
           written == other.written && changed == other.changed;
  }
};

/// A file open for reading at any offset, from several threads at once.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile() { close(); }
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  /// Opens `path`; false with an errno value in `error`.
  bool open(const std::filesystem::path& path, int& error);
  void close();

  /// Reads up to `length` bytes at `offset`: the count read, 0 at the end,
  /// or -1 with an errno value in `error`.
  int64_t readAt(uint64_t offset, void* buffer, size_t length, int& error) const;

  /// What the open file is now; false when the system cannot tell.
  bool identify(FileIdentity& identity) const;

 private:
  static constexpr intptr_t kClosed = -1;
  intptr_t handle_ = kClosed;  // a file descriptor or a Windows handle
};

/// Makes the folder `path`, which must not exist yet; false with an errno
/// value (EEXIST when it did).
bool makeNewFolder(const std::filesystem::path& path, int& error);

/// Makes `path` and every folder above it that is missing; false with the
/// system's reason.
bool makeFolders(const std::filesystem::path& path, std::string& error);

/// Renames the file `from` to `to` in the same folder, replacing a file
/// `to` in one step; false with the system's reason.
bool renameOver(const std::filesystem::path& from, const std::filesystem::path& to,
                std::string& error);

/// Removes a file or a folder tree; what cannot be removed stays.
void removeTree(const std::filesystem::path& path);

/// Whether another program holds the file `path` open so that it can be
/// neither removed nor renamed (Windows: opened without sharing that). Never
/// on a POSIX host, where an open file can always be.
bool isHeldOpen(const std::filesystem::path& path);

/// One entry below a folder: its path relative to the folder.
struct TreeEntry {
  std::filesystem::path relative;
  bool isFolder = false;
};

/// Every file and folder below `folder`, in no particular order; a link to
/// a folder is listed as a folder and not entered. False with the system's
/// reason.
bool listTree(const std::filesystem::path& folder, std::vector<TreeEntry>& entries,
              std::string& error);

/// The key under which the host's file system finds the name `component`
/// (UTF-8): two names with one key are one file. Windows ignores case over
/// all of Unicode, a POSIX host as this program matches names there (ASCII
/// letters only, hostpath.h).
std::string nameKey(std::string_view component);

/// The system's text for an errno value.
std::string errorText(int error);

/// Moves the C stream `stream` to `offset` bytes from its start (beyond
/// 2 GiB too); false with errno set.
bool seekStream(std::FILE* stream, uint64_t offset);

}  // namespace trevanta::archive_host
