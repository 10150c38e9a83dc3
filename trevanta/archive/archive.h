// The work of the archive steps (used by archive_steps.cc), the same on every
// host: renaming, expanding, removing and compressing, zip archives with
// libzip. Names are UTF-8 (the native bytes on a POSIX host); paths of any
// length work on Windows. The files beside this one do the work, one concern
// a file: the expansion and what it holds for the packing (expansion), the
// entry names it refuses and where entries land (entry_names), the input
// archive held open and its digest (held_archive), pieces deflated on every
// core (pieces), the files deflated while the run writes them
// (written_files), a file as deflated data for libzip (deflated_file), the
// packing (packing) and its temporary folders (workspaces).
//
// The run reaches the archive layer through this header alone: with the
// work it offers the lock that keeps two runs off one input archive
// (lock.h) and the paths of this host for names as the operator writes them
// (hostpath.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/sha256.h"
#include "common/textfile.h"
#include "trevanta/archive/hostpath.h"
#include "trevanta/archive/lock.h"

namespace trevanta {

/// Whether `path` is a regular file (or a link to one).
bool isRegularFile(const std::filesystem::path& path);

/// Removes a file or folder tree; a missing one is no failure.
void removeQuietly(const std::filesystem::path& path);

/// Whether another program holds the file `path` open so that the run can
/// neither remove nor rename it (only on Windows).
bool isHeldOpenElsewhere(const std::filesystem::path& path);

/// Removes the temporary folders that packings into the new archive
/// `archive` left beside it when they were broken off (a run killed while
/// packing): the folders named as compressFolder names them that hold
/// nothing but the files it makes there. Anything else is left alone. Only
/// for a run that no other can be packing into `archive` meanwhile.
void removeStaleWorkspaces(const std::filesystem::path& archive);

class ExpandedArchive;

/// What identifies an expanded archive: its size and the SHA-256 of its
/// bytes.
struct ArchiveDigest {
  uint64_t size = 0;
  common::Sha256Digest sha256{};
};

/// Compresses the content of `folder` (its files and subfolders, with names
/// relative to it) into the zip `archive`. A file that `expanded` made of a
/// member of its archive, and that is still that file as it was made (the
/// same file, size, modification time and change time; renamed through
/// `expanded` is fine), gets the member's compressed data copied from that
/// archive as they are, provided the archive too is as it was when it was
/// expanded; the pieces that `expanded` deflated of a file while it was
/// written (deflateAsWritten) are taken when the file is still as it was
/// closed; every other file is deflated at the fastest level.
/// The zip is written in a new folder of a unique name in the archive's
/// folder and renamed to `archive` only when complete, so an earlier
/// `archive` is replaced only by a complete one and no other file there is
/// touched.
/// False with a reason; the temporary file is then gone.
bool compressFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                    std::string& error, ExpandedArchive* expanded = nullptr);

/// A zip archive expanded into a working folder. The archive stays open,
/// through the one handle it was expanded from, until this object ends, and
/// for each member whose data can be copied as they are it remembers the
/// file that the member became, for compressFolder.
class ExpandedArchive {
 public:
  ExpandedArchive();
  ~ExpandedArchive();
  ExpandedArchive(const ExpandedArchive&) = delete;
  ExpandedArchive& operator=(const ExpandedArchive&) = delete;

  /// Expands the zip archive `archive` into `folder` (created when missing),
  /// adding and overwriting files; entry names match existing files and
  /// folders ignoring case. Every entry is checked before anything is
  /// written: an empty name, an absolute name, a ".." component, a character
  /// that Windows file names cannot hold (":", "*", "?"...), a name that
  /// Windows changes or takes for a device ("unitpro.xef.", "AUX.xml"), a
  /// symbolic link and an entry that would land where an earlier one does
  /// (ignoring case: two files, or a file and a folder) are refused, and the
  /// archive must hold a unitpro.xef at its top level (any case).
  /// The work grows linearly with the number of entries. False with a
  /// reason; nothing is held open then.
  bool expand(const std::filesystem::path& archive, const std::filesystem::path& folder,
              std::string& error);
  /// As expand, but with `projectLater` the project's member is written
  /// after the call returns, by a thread of its own: project() tells how
  /// far it is, finishExpansion() waits for it. Until then the archive is
  /// used by that thread alone.
  bool startExpansion(const std::filesystem::path& archive, const std::filesystem::path& folder,
                      bool projectLater, std::string& error);
  /// The project being written after startExpansion; none when nothing is.
  common::GrowingFile* project();
  /// Waits until the project is written and ends the archive's digest;
  /// false with the reason when the project could not be written whole or
  /// the archive could not be read to its end (nothing is held then), as
  /// expand would have failed.
  bool finishExpansion(std::string& error);
  /// The size and SHA-256 of the archive after a complete expansion (taken
  /// from the bytes the expansion read, the rest read once more at its
  /// end); none before.
  std::optional<ArchiveDigest> digest() const;

  /// Moves the file `from` of the working folder to `to` in the same
  /// folder, replacing it: a rename, so the file is never copied and `to`
  /// is either the old or the new file. A member that `from` was made of
  /// goes with it; `to` no longer holds a member. False with a reason.
  bool moveFileOver(const std::filesystem::path& from, const std::filesystem::path& to,
                    std::string& error);

  /// Has the file that `file` writes in the working folder (open for
  /// writing, nothing written yet) deflated on other cores while it is
  /// written, for compressFolder into `archive`. The pieces wait on disk,
  /// in the temporary folder beside `archive` that compressFolder uses;
  /// the memory they take does not grow with the file. Does nothing
  /// before an expansion, or when the disk or the threads are not there.
  void deflateAsWritten(common::OutFile& file, const std::filesystem::path& archive);

  /// What a complete expansion holds (expansion.h); none before.
  struct Held;
  const Held* held() const { return held_.get(); }
  Held* held() { return held_.get(); }

 private:
  std::unique_ptr<Held> held_;
};

/// Expands `archive` into `folder` as ExpandedArchive::expand does and
/// closes it again.
bool expandArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                   std::string& error);

}  // namespace trevanta
