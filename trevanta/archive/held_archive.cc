#include "trevanta/archive/held_archive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using archive_host::FileIdentity;

}  // namespace

bool HeldArchive::open(const fs::path& path, std::string& error) {
  int failure = 0;
  if (!file_.open(path, failure)) {
    error = zipErrorText(ZIP_ER_OPEN, failure);
    return false;
  }
  if (!file_.identify(identity_) || !identity_.regular) {
    error = zipErrorText(ZIP_ER_NOZIP);
    return false;
  }
  zip_error_t failed;
  zip_error_init(&failed);
  zip_source_t* source = zip_source_function_create(&HeldArchive::callback, this, &failed);
  if (source != nullptr) {
    zip_.reset(zip_open_from_source(source, ZIP_RDONLY, &failed));
    if (!zip_) zip_source_free(source);
  }
  if (!zip_) error = zip_error_strerror(&failed);
  zip_error_fini(&failed);
  return zip_ != nullptr;
}

bool HeldArchive::finishDigest(std::string& error) {
  if (!hashing_) return true;
  aheadSize_ = 0;  // the read-ahead is used here
  while (hashedTo_ < identity_.size) {
    int failure = 0;
    const auto length =
        static_cast<size_t>(std::min<uint64_t>(identity_.size - hashedTo_, ahead_.size()));
    const int64_t got = file_.readAt(hashedTo_, ahead_.data(), length, failure);
    if (got <= 0) {
      error = zipErrorText(ZIP_ER_READ, got < 0 ? failure : EIO);
      return false;
    }
    hash(hashedTo_, ahead_.data(), static_cast<uint64_t>(got));
  }
  digest_ = sha_.digest();
  hashing_ = false;
  return true;
}

bool HeldArchive::unchanged() const {
  FileIdentity now;
  return file_.identify(now) && now.sameContentAs(identity_);
}

zip_int64_t HeldArchive::callback(void* state, void* data, zip_uint64_t length,
                                  zip_source_cmd_t cmd) {
  return static_cast<HeldArchive*>(state)->command(data, length, cmd);
}

zip_int64_t HeldArchive::command(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      position_ = 0;
      aheadSize_ = 0;  // a new use reads the file afresh
      return 0;
    case ZIP_SOURCE_READ:
      return read(static_cast<char*>(data), length);
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &error_);
      if (st == nullptr) return -1;
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
      st->size = identity_.size;
      st->mtime = identity_.mtime;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t at =
          zip_source_seek_compute_offset(position_, identity_.size, data, length, &error_);
      if (at < 0) return -1;
      position_ = static_cast<uint64_t>(at);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(position_);
    case ZIP_SOURCE_ACCEPT_EMPTY:
      return 0;  // an empty file is no archive
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&error_, data, length);
    case ZIP_SOURCE_FREE:
      return 0;  // the archive ends before this object
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL,
                                            ZIP_SOURCE_ACCEPT_EMPTY, ZIP_SOURCE_ERROR,
                                            ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

// Fills `out` with `wanted` bytes from the position, fewer only at the
// end. libzip copies a member's data a few kilobytes at a time: those
// small reads are served from a read-ahead of kAheadBytes, since every
// read costs a call to the system.
zip_int64_t HeldArchive::read(char* out, zip_uint64_t wanted) {
  zip_uint64_t done = 0;
  while (done < wanted) {
    if (position_ >= aheadAt_ && position_ < aheadAt_ + aheadSize_) {
      const auto n = static_cast<size_t>(
          std::min<zip_uint64_t>(wanted - done, aheadAt_ + aheadSize_ - position_));
      std::memcpy(out + done, ahead_.data() + (position_ - aheadAt_), n);
      hash(position_, out + done, n);
      position_ += n;
      done += n;
      continue;
    }
    int failure = 0;
    const bool small = wanted - done < kAheadBytes;
    const zip_uint64_t rest = std::min<zip_uint64_t>(wanted - done, 1u << 30);
    const size_t length = small ? kAheadBytes : static_cast<size_t>(rest);
    char* into = small ? ahead_.data() : out + done;
    const int64_t got = file_.readAt(position_, into, length, failure);
    if (got < 0) {
      zip_error_set(&error_, ZIP_ER_READ, failure);
      return -1;
    }
    if (got == 0) break;
    hash(position_, into, static_cast<uint64_t>(got));
    if (small) {
      aheadAt_ = position_;
      aheadSize_ = static_cast<uint64_t>(got);
    } else {
      position_ += static_cast<uint64_t>(got);
      done += static_cast<zip_uint64_t>(got);
    }
  }
  return static_cast<zip_int64_t>(done);
}

// Takes the bytes at `at` that follow those hashed so far into the
// digest; bytes before them were taken already, and bytes after a gap
// are read again by finishDigest. Nothing past the size the archive had
// when it was opened counts.
void HeldArchive::hash(uint64_t at, const char* bytes, uint64_t count) {
  const uint64_t end = std::min(at + count, identity_.size);
  if (!hashing_ || at > hashedTo_ || end <= hashedTo_) return;
  sha_.update(bytes + (hashedTo_ - at), static_cast<size_t>(end - hashedTo_));
  hashedTo_ = end;
}

}  // namespace trevanta
