// The work of the archive steps (archive.cc, used by archive_steps.cc), the
// same on every host: renaming, expanding, removing and compressing, zip
// archives with libzip. Names are UTF-8 (the native bytes on a POSIX host);
// paths of any length work on Windows.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace trevanta {

/// Moves the file `from` to `to` in the same folder, replacing it: a rename,
/// so the file is never copied and `to` is either the old or the new file.
/// False with a reason on failure.
bool moveFileOver(const std::filesystem::path& from, const std::filesystem::path& to,
                  std::string& error);

/// Whether `path` is a regular file (or a link to one).
bool isRegularFile(const std::filesystem::path& path);

/// Removes a file or folder tree; a missing one is no failure.
void removeQuietly(const std::filesystem::path& path);

/// Expands the zip archive `archive` into `folder` (created when missing),
/// adding and overwriting files; entry names match existing files and
/// folders ignoring case. Every entry is checked before anything is
/// written: an empty name, an absolute name, a ".." component, a character
/// that Windows file names cannot hold (":", "*", "?"...), a symbolic link
/// and an entry that would land where an earlier one does (ignoring case:
/// two files, or a file and a folder) are refused, and the archive must
/// hold a unitpro.xef at its top level (any case).
/// The work grows linearly with the number of entries. False with a reason.
bool expandArchive(const std::filesystem::path& archive, const std::filesystem::path& folder,
                   std::string& error);

/// The first pieces of a file deflated ahead of its packing, on one thread,
/// while the run goes on with its other work. Packing uses them for the file
/// they were made of when it is still that file and unchanged (renamed is
/// fine); otherwise they are left unused. At most 16 MiB of the file is
/// deflated ahead, so memory stays bounded.
class PackAhead;
struct PackAheadDeleter {
  void operator()(PackAhead* ahead) const;
};
using PackAheadHandle = std::unique_ptr<PackAhead, PackAheadDeleter>;

/// Starts deflating the first pieces of `file`; a file that cannot be
/// opened gives pieces that packing never uses.
PackAheadHandle startPackAhead(const std::filesystem::path& file);

/// Waits until every piece of `ahead` is deflated, which is when the file
/// has been read for them.
void waitForPackAhead(PackAhead& ahead);

/// Compresses the content of `folder` (its files and subfolders, with names
/// relative to it) into the zip `archive`, deflated at the fastest level,
/// using the pieces of `ahead` (if any) for the file they were made of.
/// The zip is written in a new folder of a unique name in the archive's
/// folder and renamed to `archive` only when complete, so an earlier
/// `archive` is replaced only by a complete one and no other file there is
/// touched.
/// False with a reason; the temporary file is then gone.
bool compressFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                    std::string& error, PackAhead* ahead = nullptr);

}  // namespace trevanta
