// Expanding an archive into the working folder: its entries checked before
// anything is written, each written as it is read (the project, when asked,
// by a thread of its own), and the members that the packing may copy as they
// are remembered.
#include "trevanta/archive/expansion.h"

#include <zip.h>
#include <zlib.h>

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include "common/host_file.h"
#include "common/text.h"
#include "common/textfile.h"
#include "trevanta/archive/archive.h"
#include "trevanta/archive/entry_names.h"
#include "trevanta/archive/host.h"
#include "trevanta/archive/hostpath.h"
#include "trevanta/archive/support.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using archive_host::FileIdentity;
using archive_host::ReadOnlyFile;
using common::systemPath;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Buffers of the expansion, kept from entry to entry.
struct ExpandBuffers {
  Room data{size_t{1} << 18};   // as read from the archive
  Room plain{size_t{1} << 20};  // inflated
};

struct InflateEnder {
  void operator()(z_stream* stream) const { inflateEnd(stream); }
};

bool isPlain(const zip_stat_t& stat, zip_uint16_t method) {
  constexpr zip_uint64_t kKnown = ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  return (stat.valid & kKnown) == kKnown && stat.comp_method == method &&
         stat.encryption_method == ZIP_EM_NONE;
}

// How an entry's data, as the archive holds them, may go into another
// archive.
enum class CopyAs { Nothing, Deflated, Stored };

// Writes the entry `index` to the file `target`; a failure to write names
// the file as `shown`. `copy` tells whether the entry's data, as the
// archive holds them, make a sound member of another archive: they are
// stored, or they are one deflate stream that ends exactly where the data
// end; either way they gave the bytes written, of the CRC and size that the
// central directory records. A deflated entry is inflated here, and not by
// libzip, to know where its stream ends; anything else libzip decodes. Both
// accept and refuse the same entries: a wrong CRC or size is refused, bytes
// after the end of the stream are ignored, and data that end before the
// stream does are taken when what they gave has the right CRC and size.
// With `grew`, each write reaches the system at once and `grew` is told the
// bytes written so far; it stops the copy by returning false.
using Grew = std::function<bool(uint64_t written)>;

bool copyEntry(zip_t* archive, zip_uint64_t index, const fs::path& target, const fs::path& shown,
               ExpandBuffers& buffers, CopyAs& copy, std::string& error,
               const Grew& grew = nullptr) {
  copy = CopyAs::Nothing;
  zip_stat_t stat;
  if (zip_stat_index(archive, index, 0, &stat) < 0) {
    error = zip_strerror(archive);
    return false;
  }
  const bool deflated = isPlain(stat, ZIP_CM_DEFLATE);
  std::unique_ptr<zip_file_t, ZipFileCloser> entry(
      zip_fopen_index(archive, index, deflated ? ZIP_FL_COMPRESSED : 0));
  if (!entry) {
    error = zip_strerror(archive);
    return false;
  }
  // The reason is the system's, as the failed call left it (a full disk).
  auto cannotWrite = [&] {
    error = "cannot write " + common::utf8Of(shown);
    if (errno != 0) error += ": " + archive_host::errorText(errno);
    return false;
  };
  errno = 0;
  common::OpenFailure failure;
  std::unique_ptr<std::FILE, FileCloser> out(common::openHostFile(target, "wb", &failure));
  if (!out && failure.inUse) {
    error = "cannot write " + common::utf8Of(shown) + ": it is open in another program";
    return false;
  }
  if (!out) return cannotWrite();
  uint64_t written = 0;
  auto put = [&](const char* bytes, size_t size) {
    errno = 0;
    if (std::fwrite(bytes, 1, size, out.get()) != size) return false;
    written += size;
    if (!grew) return true;
    if (std::fflush(out.get()) != 0) return false;
    if (grew(written)) return true;
    errno = ECANCELED;
    return false;
  };
  auto readData = [&] { return zip_fread(entry.get(), buffers.data.data(), buffers.data.size()); };

  if (!deflated) {
    for (;;) {
      const zip_int64_t got = readData();
      if (got < 0) {
        error = zip_file_strerror(entry.get());
        return false;
      }
      if (got == 0) break;
      if (!put(buffers.data.data(), static_cast<size_t>(got))) return cannotWrite();
    }
    // libzip checked the CRC and the size of what it read.
    if (isPlain(stat, ZIP_CM_STORE)) copy = CopyAs::Stored;
  } else {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) {
      error = zipErrorText(ZIP_ER_ZLIB, Z_MEM_ERROR);
      return false;
    }
    std::unique_ptr<z_stream, InflateEnder> inflating(&z);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t size = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
      const zip_int64_t got = readData();
      if (got < 0) {
        error = zip_file_strerror(entry.get());
        return false;
      }
      if (got == 0) break;  // the data end before the stream does
      z.next_in = reinterpret_cast<Bytef*>(buffers.data.data());
      z.avail_in = static_cast<uInt>(got);
      do {
        z.next_out = reinterpret_cast<Bytef*>(buffers.plain.data());
        z.avail_out = static_cast<uInt>(buffers.plain.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
          error = zipErrorText(ZIP_ER_ZLIB, status == Z_NEED_DICT ? Z_DATA_ERROR : status);
          return false;
        }
        const size_t made = buffers.plain.size() - z.avail_out;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffers.plain.data()),
                    static_cast<uInt>(made));
        size += made;
        if (made > 0 && !put(buffers.plain.data(), made)) return cannotWrite();
      } while (status != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
    }
    if ((stat.valid & ZIP_STAT_CRC) && crc != stat.crc) {
      error = zipErrorText(ZIP_ER_CRC);
      return false;
    }
    if ((stat.valid & ZIP_STAT_SIZE) && size != stat.size) {
      error = zipErrorText(ZIP_ER_INCONS);
      return false;
    }
    const bool endsWithTheData = status == Z_STREAM_END && z.avail_in == 0 && readData() == 0;
    if (endsWithTheData && (stat.valid & ZIP_STAT_CRC) && (stat.valid & ZIP_STAT_SIZE)) {
      copy = CopyAs::Deflated;
    }
  }
  errno = 0;
  if (std::fclose(out.release()) != 0) return cannotWrite();
  return true;
}

}  // namespace

// The project, written by a thread of its own after the expansion
// returned, and read meanwhile as far as it is written.
class ProjectWriter final : public common::GrowingFile {
 public:
  ProjectWriter() = default;
  ~ProjectWriter() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    if (thread_.joinable()) thread_.join();
  }
  ProjectWriter(const ProjectWriter&) = delete;
  ProjectWriter& operator=(const ProjectWriter&) = delete;

  /// Runs `work` on the thread; it ends by calling ended().
  void start(std::function<void(ProjectWriter&)> work) {
    thread_ = std::thread([this, work = std::move(work)] { work(*this); });
  }

  bool waitBeyond(uint64_t bytes) override {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return written_ > bytes || done_; });
    return written_ > bytes;
  }

  /// The first `written` bytes are with the system; false: stop.
  bool grew(uint64_t written) {
    bool goOn = false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      written_ = written;
      goOn = !stopping_;
    }
    changed_.notify_all();
    return goOn;
  }

  void ended(bool whole, std::string error) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
      whole_ = whole;
      error_ = std::move(error);
    }
    changed_.notify_all();
  }

  /// Waits for the thread; false with the reason when the project is not
  /// whole.
  bool finish(std::string& error) {
    if (thread_.joinable()) thread_.join();
    if (!whole_) error = error_;
    return whole_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  uint64_t written_ = 0;
  bool done_ = false;
  bool whole_ = false;
  bool stopping_ = false;
  std::string error_;
  std::thread thread_;
};

namespace {

// Renames the file `from` to `to`, replacing it.
bool renameFile(const fs::path& from, const fs::path& to, std::string& error) {
  const fs::path source = systemPath(from);
  if (!isRegularFile(from)) {
    error = "no such file";
    return false;
  }
  return archive_host::renameOver(source, systemPath(to), error);
}

// Remembers the member `index` that became the file `target` (`copy`: how
// its data can go into a new archive) as the file is now.
void recordMember(ExpandedArchive::Held& held, const std::string& name, zip_uint64_t index,
                  const fs::path& target, CopyAs copy) {
  ReadOnlyFile file;
  FileIdentity made;
  int failure = 0;
  if (copy != CopyAs::Nothing && file.open(target, failure) && file.identify(made)) {
    held.members[placeOf(name)] = {index, copy == CopyAs::Stored, made};
  }
}

// Expands the archive into `held.folder`, recording in `held` the members
// that can be copied.
// With `projectLater`, the project's member is written last, by a thread of
// its own, and the call returns once it has begun.
bool expandInto(const fs::path& archivePath, ExpandedArchive::Held& held, bool projectLater,
                std::string& error) {
  if (!held.archive.open(systemPath(archivePath), error)) return false;
  zip_t* archive = held.archive.zip();
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  std::vector<std::string> names;
  Places places;
  bool hasProject = false;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    if (name == nullptr) {
      error = zip_strerror(archive);
      return false;
    }
    error = refusal(name);
    if (error.empty() && isSymbolicLink(archive, static_cast<zip_uint64_t>(i))) {
      error = "the entry '" + std::string(name) + "' is a symbolic link";
    }
    if (error.empty()) error = places.take(name);
    if (!error.empty()) return false;
    if (common::equalIgnoringCase(name, "unitpro.xef")) hasProject = true;
    names.emplace_back(name);
  }
  if (!hasProject) {
    error = "the archive holds no unitpro.xef";
    return false;
  }
  const fs::path root = systemPath(held.folder);
  if (!archive_host::makeFolders(root, error)) return false;
  HostTree tree(root);
  std::unordered_set<fs::path::string_type> madeFolders;  // folders known to exist
  auto makeFolder = [&](const fs::path& path) {
    if (madeFolders.count(path.native()) != 0) return true;
    if (!archive_host::makeFolders(path, error)) return false;
    madeFolders.insert(path.native());
    return true;
  };
  // Kept for the project, whose thread takes them over.
  auto shared = std::make_shared<ExpandBuffers>();
  ExpandBuffers& buffers = *shared;
  std::optional<size_t> project;  // the member left for later
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const bool isFolder = isSeparatorChar(name.back());
    const fs::path target = tree.resolve(name);
    if (!makeFolder(isFolder ? target : target.parent_path())) return false;
    if (isFolder) continue;
    if (projectLater && !project && common::equalIgnoringCase(name, "unitpro.xef")) {
      project = i;
      continue;
    }
    CopyAs copy = CopyAs::Nothing;
    if (!copyEntry(archive, i, target, held.folder / common::pathFromUtf8(name), buffers, copy,
                   error)) {
      return false;
    }
    // The file as it was made, to know later whether it still is.
    recordMember(held, name, i, target, copy);
  }
  if (!project) return true;
  const size_t index = *project;
  const std::string name = names[index];
  const fs::path target = tree.resolve(name);
  const fs::path shown = held.folder / common::pathFromUtf8(name);
  auto writer = std::make_unique<ProjectWriter>();
  try {
    writer->start([&held, index, name, target, shown, shared](ProjectWriter& own) {
      std::string failure;
      bool whole = false;
      try {
        CopyAs copy = CopyAs::Nothing;
        whole = copyEntry(held.archive.zip(), index, target, shown, *shared, copy, failure,
                          [&own](uint64_t written) { return own.grew(written); });
        if (whole) recordMember(held, name, index, target, copy);
      } catch (const std::exception& caught) {  // no memory
        failure = caught.what();
        whole = false;
      } catch (...) {
        failure = zipErrorText(ZIP_ER_INTERNAL);
        whole = false;
      }
      own.ended(whole, failure);
    });
  } catch (const std::system_error&) {
    // No thread to be had: the project is written here, before the return.
    CopyAs copy = CopyAs::Nothing;
    if (!copyEntry(archive, index, target, shown, buffers, copy, error)) return false;
    recordMember(held, name, index, target, copy);
    return true;
  }
  held.project = std::move(writer);
  return true;
}

}  // namespace

ExpandedArchive::ExpandedArchive() = default;
ExpandedArchive::~ExpandedArchive() = default;

bool ExpandedArchive::expand(const fs::path& archivePath, const fs::path& folder,
                             std::string& error) {
  return startExpansion(archivePath, folder, false, error) && finishExpansion(error);
}

bool ExpandedArchive::startExpansion(const fs::path& archivePath, const fs::path& folder,
                                     bool projectLater, std::string& error) {
  held_.reset();
  auto held = std::make_unique<Held>();
  held->folder = folder;
  if (!guarded(error, [&] { return expandInto(archivePath, *held, projectLater, error); })) {
    return false;
  }
  held_ = std::move(held);
  return true;
}

common::GrowingFile* ExpandedArchive::project() {
  return held_ && held_->project ? held_->project.get() : nullptr;
}

bool ExpandedArchive::finishExpansion(std::string& error) {
  if (!held_) return true;
  if ((!held_->project || held_->project->finish(error)) && held_->archive.finishDigest(error)) {
    return true;
  }
  held_.reset();  // as after a failed expansion: nothing held
  return false;
}

std::optional<ArchiveDigest> ExpandedArchive::digest() const {
  if (!held_) return std::nullopt;
  return ArchiveDigest{held_->archive.size(), held_->archive.digest()};
}

// The file is held open across the rename, so that what it was just before
// and what it is just after are asked of the one file.
bool ExpandedArchive::moveFileOver(const fs::path& from, const fs::path& to, std::string& error) {
  ReadOnlyFile file;
  FileIdentity before;
  FileIdentity after;
  int failure = 0;
  const bool known = file.open(systemPath(from), failure) && file.identify(before);
  if (!renameFile(from, to, error)) return false;
  const bool followed = known && file.identify(after);
  if (held_) held_->moved(from, to, followed ? &before : nullptr, after);
  return true;
}

bool expandArchive(const fs::path& archivePath, const fs::path& folder, std::string& error) {
  ExpandedArchive expanded;
  return expanded.expand(archivePath, folder, error);
}

}  // namespace trevanta
