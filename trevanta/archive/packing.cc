// Packing the working folder into the new archive: each file deflated on
// every core, or the data of the member it was expanded from copied as they
// are, into a zip written beside the archive and renamed over it when
// complete.
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/host_file.h"
#include "common/text.h"
#include "trevanta/archive/archive.h"
#include "trevanta/archive/deflated_file.h"
#include "trevanta/archive/entry_names.h"
#include "trevanta/archive/expansion.h"
#include "trevanta/archive/host.h"
#include "trevanta/archive/pieces.h"
#include "trevanta/archive/support.h"
#include "trevanta/archive/workspaces.h"
#include "trevanta/archive/written_files.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using archive_host::FileIdentity;
using archive_host::ReadOnlyFile;
using common::systemPath;

// The new archive's file, as libzip writes it: through a stream with a
// buffer of kBufferBytes, since libzip writes a few kilobytes at a time and
// every write costs a call to the system. The file must not exist yet; it
// is complete when libzip commits it, and removed when libzip rolls back
// or the writing ends early.
class ArchiveOutput {
  static constexpr size_t kBufferBytes = size_t{1} << 20;

 public:
  static zip_t* open(const fs::path& path, std::string& error) {
    zip_error_t failed;
    zip_error_init(&failed);
    auto* output = new ArchiveOutput(path);
    zip_source_t* source = zip_source_function_create(&ArchiveOutput::callback, output, &failed);
    zip_t* archive = nullptr;
    if (source == nullptr) {
      delete output;
    } else {
      archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &failed);
      if (archive == nullptr) zip_source_free(source);
    }
    if (archive == nullptr) error = zip_error_strerror(&failed);
    zip_error_fini(&failed);
    return archive;
  }

 private:
  explicit ArchiveOutput(const fs::path& path) : path_(path) { zip_error_init(&error_); }
  ~ArchiveOutput() {
    if (file_ != nullptr) rollBack();
    zip_error_fini(&error_);
  }

  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* output = static_cast<ArchiveOutput*>(state);
    try {
      return output->command(data, length, cmd);
    } catch (const std::exception&) {  // no memory
      zip_error_set(&output->error_, ZIP_ER_MEMORY, 0);
      return -1;
    }
  }

  zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_STAT:
        // There is no archive yet: libzip makes a new one.
        zip_error_set(&error_, ZIP_ER_READ, ENOENT);
        return -1;
      case ZIP_SOURCE_OPEN:
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_SEEK:
      case ZIP_SOURCE_TELL:
        return 0;
      case ZIP_SOURCE_READ:
        return 0;  // nothing to read of a new archive
      case ZIP_SOURCE_BEGIN_WRITE:
        return beginWrite();
      case ZIP_SOURCE_WRITE:
        return write(data, length);
      case ZIP_SOURCE_SEEK_WRITE:
        return seekWrite(data, length);
      case ZIP_SOURCE_TELL_WRITE:
        return tellWrite();
      case ZIP_SOURCE_COMMIT_WRITE:
        return commitWrite();
      case ZIP_SOURCE_ROLLBACK_WRITE:
        rollBack();
        return 0;
      case ZIP_SOURCE_REMOVE:
        rollBack();
        return 0;
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_FREE:
        delete this;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_SEEK,
            ZIP_SOURCE_TELL, ZIP_SOURCE_BEGIN_WRITE, ZIP_SOURCE_WRITE, ZIP_SOURCE_SEEK_WRITE,
            ZIP_SOURCE_TELL_WRITE, ZIP_SOURCE_COMMIT_WRITE, ZIP_SOURCE_ROLLBACK_WRITE,
            ZIP_SOURCE_REMOVE, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  zip_int64_t failed(int code) {
    zip_error_set(&error_, code, errno);
    return -1;
  }

  zip_int64_t beginWrite() {
    if (file_ != nullptr) rollBack();
    file_ = common::openHostFile(path_, "wb");
    if (file_ == nullptr) return failed(ZIP_ER_TMPOPEN);
    if (std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size()) != 0) {
      rollBack();
      return failed(ZIP_ER_MEMORY);
    }
    position_ = end_ = 0;
    return 0;
  }

  zip_int64_t write(const void* data, zip_uint64_t length) {
    if (file_ == nullptr) return failed(ZIP_ER_INTERNAL);
    const auto bytes = static_cast<size_t>(length);
    if (std::fwrite(data, 1, bytes, file_) != bytes) return failed(ZIP_ER_WRITE);
    position_ += bytes;
    end_ = std::max(end_, position_);
    return static_cast<zip_int64_t>(bytes);
  }

  // libzip goes back to complete a member's local header, and then on to
  // the end again.
  zip_int64_t seekWrite(void* data, zip_uint64_t length) {
    if (file_ == nullptr) return failed(ZIP_ER_INTERNAL);
    const zip_int64_t at = zip_source_seek_compute_offset(position_, end_, data, length, &error_);
    if (at < 0) return -1;
    if (!archive_host::seekStream(file_, static_cast<uint64_t>(at))) return failed(ZIP_ER_SEEK);
    position_ = static_cast<uint64_t>(at);
    return 0;
  }

  zip_int64_t tellWrite() {
    if (file_ == nullptr) return failed(ZIP_ER_INTERNAL);
    return static_cast<zip_int64_t>(position_);
  }

  zip_int64_t commitWrite() {
    if (file_ == nullptr) return failed(ZIP_ER_INTERNAL);
    std::FILE* file = file_;
    file_ = nullptr;
    const bool flushed = std::fflush(file) == 0;
    const int flushError = errno;
    if (std::fclose(file) != 0 || !flushed) {
      zip_error_set(&error_, ZIP_ER_WRITE, flushed ? errno : flushError);
      removeQuietly(path_);
      return -1;
    }
    return 0;
  }

  void rollBack() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
    removeQuietly(path_);
  }

  fs::path path_;
  std::FILE* file_ = nullptr;
  Room buffer_{kBufferBytes};  // the stream's: it outlives the stream
  uint64_t position_ = 0;      // where the next write lands
  uint64_t end_ = 0;           // how far the file is written
  zip_error_t error_;
};

// Adds the file `path` of `identity` to `archive` as `name`: deflated, or
// with the data of `member` of the expanded archive `expanded` as they are.
// A copied member is recorded as a deflated one is, with the file's time
// and permissions; copied stored data stay stored.
bool addFile(zip_t* archive, const std::string& name, const fs::path& path,
             const FileIdentity& identity, PieceDeflaters& deflaters,
             const ExpandedArchive::Held* expanded, const ExpandedArchive::Held::Member* member,
             const WrittenFile* written) {
  zip_source_t* source = nullptr;
  if (member != nullptr) {
    source =
        zip_source_zip(archive, expanded->archive.zip(), member->index, ZIP_FL_COMPRESSED, 0, -1);
  } else {
    source = deflatedFileSource(archive, deflaters, path, identity, written);
  }
  if (source == nullptr) return false;
  const zip_int64_t index =
      zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  if (index < 0) {
    zip_source_free(source);
    return false;
  }
  if (member == nullptr) return true;
  const auto added = static_cast<zip_uint64_t>(index);
  return zip_file_set_mtime(archive, added, identity.mtime, 0) == 0 &&
         zip_file_set_external_attributes(archive, added, 0, ZIP_OPSYS_UNIX,
                                          (identity.unixMode & 0xffff) << 16) == 0 &&
         (!member->stored || zip_set_file_compression(archive, added, ZIP_CM_STORE, 0) == 0);
}

// Packs what `folder` holds (a path for the system) into the zip
// `archivePath`, with the data of the members of `expanded` (if any) for
// the files still made of them and the pieces of the files that `early`
// (if any) deflated while they were written.
bool writeZip(const fs::path& folder, const fs::path& archivePath,
              const ExpandedArchive::Held* expanded, const ExpandedArchive::Held* early,
              std::string& error) {
  std::vector<archive_host::TreeEntry> entries;
  if (!archive_host::listTree(folder, entries, error)) return false;
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.relative < b.relative; });

  // The deflaters outlive the archive, whose sources use them.
  std::unique_ptr<PieceDeflaters> own;
  if (early == nullptr || !early->early) own = std::make_unique<PieceDeflaters>();
  PieceDeflaters& deflaters = own ? *own : early->early->deflaters;
  ZipHandle archive(ArchiveOutput::open(archivePath, error));
  if (!archive) return false;
  for (const archive_host::TreeEntry& entry : entries) {
    const std::string name = common::genericUtf8Of(entry.relative);
    if (entry.isFolder) {
      if (zip_dir_add(archive.get(), name.c_str(), ZIP_FL_ENC_UTF_8) < 0) {
        error = zip_strerror(archive.get());
        return false;
      }
      continue;
    }
    const fs::path path = folder / entry.relative;
    ReadOnlyFile file;
    FileIdentity identity;
    int failure = 0;
    if (!file.open(path, failure)) {
      error = "cannot read " + name + ": " + archive_host::errorText(failure);
      return false;
    }
    if (!file.identify(identity) || !identity.regular) {
      error = name + " is no regular file";
      return false;
    }
    file.close();
    const ExpandedArchive::Held::Member* member =
        expanded != nullptr ? expanded->unchangedMember(placeOf(name), identity) : nullptr;
    const WrittenFile* written =
        early != nullptr ? early->writtenFile(placeOf(name), identity) : nullptr;
    if (!addFile(archive.get(), name, path, identity, deflaters, expanded, member, written)) {
      error = zip_strerror(archive.get());
      return false;
    }
  }
  if (zip_close(archive.get()) < 0) {
    error = zip_strerror(archive.get());
    return false;
  }
  (void)archive.release();  // zip_close freed it
  return true;
}

// The zip is made under its own name in a new folder beside the archive and
// moved over `archivePath` when complete. It is renamed over no file before
// that: replacing a file would make the file system write it out at once.
// The expanded archive's data are copied only while it is as it was
// expanded: when it changed before the packing ended, the folder is packed
// again from its files alone.
bool compressInto(const fs::path& folder, const fs::path& archivePath, std::string& error,
                  ExpandedArchive::Held* expanded) {
  // The files deflated while written serve only the archive they were
  // deflated for, and leave their temporary folder to it.
  ExpandedArchive::Held* early =
      expanded != nullptr && expanded->early && expanded->early->archive == archivePath ? expanded
                                                                                        : nullptr;
  const fs::path beside = besideArchive(archivePath);
  const fs::path name = archivePath.filename();
  const fs::path workspace =
      early != nullptr ? early->early->workspace.path : newWorkspace(archivePath, error);
  if (workspace.empty()) return false;
  const fs::path made = workspace / name;
  const fs::path root = systemPath(folder);
  const ExpandedArchive::Held* members = expanded;
  if (members != nullptr && !members->archive.unchanged()) members = nullptr;
  bool complete = writeZip(root, made, members, early, error);
  if (members != nullptr && !members->archive.unchanged()) {
    complete = writeZip(root, made, nullptr, early, error);
  }
  if (complete) complete = archive_host::renameOver(made, beside / name, error);
  if (early != nullptr) early->early.reset();  // its spill is in the workspace
  archive_host::removeTree(workspace);
  return complete;
}

}  // namespace

bool compressFolder(const fs::path& folder, const fs::path& archivePath, std::string& error,
                    ExpandedArchive* expanded) {
  return guarded(error, [&] {
    return compressInto(folder, archivePath, error,
                        expanded != nullptr ? expanded->held() : nullptr);
  });
}

}  // namespace trevanta
