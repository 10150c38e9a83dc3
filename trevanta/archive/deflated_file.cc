#include "trevanta/archive/deflated_file.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <future>

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using archive_host::FileIdentity;
using archive_host::ReadOnlyFile;

// A working file as a zip source: the commands that every such source
// answers alike, its size, time and permissions as the listing found them,
// and its error. `File` has open(), read(out, wanted), close() and
// stat(data, length).
template <typename File>
class FileSource {
 public:
  /// A source of `archive` that `file` (made with new) answers; the source
  /// owns it. Null when there is none.
  static zip_source_t* create(zip_t* archive, File* file) {
    zip_source_t* source = zip_source_function(archive, &FileSource::callback, file);
    if (source == nullptr) delete file;
    return source;
  }

 protected:
  explicit FileSource(const FileIdentity& identity)
      : size_(identity.size), mtime_(identity.mtime), mode_(identity.unixMode) {
    zip_error_init(&error_);
  }
  ~FileSource() { zip_error_fini(&error_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // The stat of the file's data as `method` gives them: the caller adds
  // what it knows more. Null for a wrong argument.
  zip_stat_t* describe(void* data, zip_uint64_t length, zip_uint16_t method) {
    auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
    if (st == nullptr) return nullptr;
    zip_stat_init(st);
    st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_MTIME | ZIP_STAT_ENCRYPTION_METHOD;
    st->size = size_;
    st->comp_method = method;
    st->encryption_method = ZIP_EM_NONE;
    st->mtime = mtime_;
    return st;
  }

  zip_error_t error_;
  uint64_t size_;
  std::time_t mtime_;

 private:
  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    auto* file = static_cast<File*>(state);
    try {
      return file->FileSource::command(data, length, cmd);
    } catch (const std::exception&) {  // no thread or no memory
      zip_error_set(&file->error_, ZIP_ER_MEMORY, 0);
      return -1;
    }
  }

  zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    File& file = static_cast<File&>(*this);
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        return file.open();
      case ZIP_SOURCE_READ:
        return file.read(data, length);
      case ZIP_SOURCE_CLOSE:
        file.close();
        return 0;
      case ZIP_SOURCE_STAT:
        return file.stat(data, length);
      case ZIP_SOURCE_GET_FILE_ATTRIBUTES:
        return attributes(data, length);
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, length);
      case ZIP_SOURCE_FREE:
        delete &file;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_GET_FILE_ATTRIBUTES,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SUPPORTS, -1);
      default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  // The file's permissions, as for the files that libzip reads itself.
  zip_int64_t attributes(void* data, zip_uint64_t length) {
    auto* attributes = ZIP_SOURCE_GET_ARGS(zip_file_attributes_t, data, length, &error_);
    if (attributes == nullptr) return -1;
    attributes->valid =
        ZIP_FILE_ATTRIBUTES_HOST_SYSTEM | ZIP_FILE_ATTRIBUTES_EXTERNAL_FILE_ATTRIBUTES;
    attributes->host_system = ZIP_OPSYS_UNIX;
    attributes->external_file_attributes = (mode_ & 0xffff) << 16;
    return 0;
  }

  uint32_t mode_;
};

// A zip source that hands libzip a regular file already deflated, piece by
// piece as the entry's data, while the next pieces are deflated on other
// threads. Only as many pieces as there are cores, and two more, are held.
// An empty file is one empty piece that ends the stream. The pieces of a
// file deflated while it was written are taken as they are.
class DeflatedFile : public FileSource<DeflatedFile> {
 public:
  static zip_source_t* create(zip_t* archive, PieceDeflaters& deflaters, const fs::path& path,
                              const FileIdentity& identity, const WrittenFile* written) {
    return FileSource::create(archive, new DeflatedFile(deflaters, path, identity, written));
  }

 private:
  friend class FileSource<DeflatedFile>;

  DeflatedFile(PieceDeflaters& deflaters, const fs::path& path, const FileIdentity& identity,
               const WrittenFile* written)
      : FileSource(identity),
        deflaters_(deflaters),
        written_(written),
        path_(path),
        ahead_(deflaters.count() + 2) {}
  ~DeflatedFile() { close(); }

  zip_int64_t open() {
    close();
    int failure = 0;
    if (!file_.open(path_, failure)) {
      zip_error_set(&error_, ZIP_ER_OPEN, failure);
      return -1;
    }
    FileIdentity now;
    if (!file_.identify(now) || now.size != size_) {
      zip_error_set(&error_, ZIP_ER_CHANGED, 0);
      close();
      return -1;
    }
    next_ = 0;
    crc_ = crc32(0, nullptr, 0);
    compressed_ = 0;
    complete_ = false;
    current_ = Piece();
    served_ = 0;
    taken_ = 0;
    if (written_ != nullptr) return 0;
    if (size_ == 0) pending_.push_back(deflaters_.deflate(file_, 0, 0, true));
    while (pending_.size() < ahead_ && next_ < size_) launch();
    return 0;
  }

  // The next piece into current_; false when the file has none left.
  bool takePiece() {
    if (written_ != nullptr) {
      if (taken_ == written_->pieceCount()) return false;
      current_ = written_->piece(taken_++, file_);
      return true;
    }
    if (pending_.empty()) return false;
    current_ = pending_.front().get();
    pending_.pop_front();
    while (pending_.size() < ahead_ && next_ < size_) launch();
    return true;
  }

  void launch() {
    const size_t length = static_cast<size_t>(std::min<uint64_t>(kPieceBytes, size_ - next_));
    const bool last = next_ + length == size_;
    pending_.push_back(deflaters_.deflate(file_, next_, length, last));
    next_ += length;
  }

  zip_int64_t read(void* data, zip_uint64_t wanted) {
    auto* out = static_cast<Bytef*>(data);
    zip_uint64_t done = 0;
    while (done < wanted) {
      if (served_ == current_.size) {
        if (!takePiece()) break;
        served_ = 0;
        if (current_.error != 0) {
          zip_error_set(&error_, ZIP_ER_READ, current_.error);
          return -1;
        }
        crc_ = crc32_combine(crc_, current_.crc, static_cast<z_off_t>(current_.length));
        compressed_ += current_.size;
        continue;
      }
      const size_t n =
          static_cast<size_t>(std::min<zip_uint64_t>(wanted - done, current_.size - served_));
      std::memcpy(out + done, current_.deflated.get() + served_, n);
      served_ += n;
      done += n;
    }
    if (served_ == current_.size &&
        (written_ != nullptr ? taken_ == written_->pieceCount() : pending_.empty())) {
      complete_ = true;
    }
    return static_cast<zip_int64_t>(done);
  }

  void close() {
    for (auto& piece : pending_) piece.wait();  // they read the file
    pending_.clear();
    file_.close();
  }

  zip_int64_t stat(void* data, zip_uint64_t length) {
    zip_stat_t* st = describe(data, length, ZIP_CM_DEFLATE);
    if (st == nullptr) return -1;
    if (complete_) {
      st->valid |= ZIP_STAT_CRC | ZIP_STAT_COMP_SIZE;
      st->crc = static_cast<zip_uint32_t>(crc_);
      st->comp_size = compressed_;
    }
    return sizeof(zip_stat_t);
  }

  PieceDeflaters& deflaters_;
  const WrittenFile* written_;  // the pieces made while the file was written
  fs::path path_;
  size_t ahead_;
  ReadOnlyFile file_;
  uint64_t next_ = 0;  // where the next piece to launch begins
  std::deque<std::future<Piece>> pending_;
  size_t taken_ = 0;  // pieces of written_ taken
  Piece current_;
  size_t served_ = 0;  // bytes of the current piece handed on
  uLong crc_ = 0;
  zip_uint64_t compressed_ = 0;
  bool complete_ = false;
};

}  // namespace

zip_source_t* deflatedFileSource(zip_t* archive, PieceDeflaters& deflaters, const fs::path& path,
                                 const FileIdentity& identity, const WrittenFile* written) {
  return DeflatedFile::create(archive, deflaters, path, identity, written);
}

}  // namespace trevanta
