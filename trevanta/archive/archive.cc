// The archive layer of both hosts: libzip and zlib for the archives, and
// the few file operations that differ between hosts in host.h.
#include "trevanta/archive/archive.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/host_file.h"
#include "common/sha256.h"
#include "common/text.h"
#include "trevanta/archive/host.h"
#include "trevanta/archive/hostpath.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using archive_host::FileIdentity;
using archive_host::ReadOnlyFile;
using common::systemPath;

struct ZipCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// libzip's text for `code` with the system's or zlib's reason `detail`.
std::string zipErrorText(int code, int detail) {
  zip_error_t error;
  zip_error_init(&error);
  zip_error_set(&error, code, detail);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

bool isAbsoluteName(std::string_view name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

bool isSeparatorChar(char c) { return c == '/' || c == '\\'; }

bool hasParentComponent(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t stop = name.find_first_of("/\\", start);
    if (stop == std::string_view::npos) stop = name.size();
    if (name.substr(start, stop - start) == "..") return true;
    start = stop + 1;
  }
  return false;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Room that is not cleared first: the system pages in only what a copy
// writes to.
class Room {
 public:
  explicit Room(size_t size) : bytes_(new char[size]), size_(size) {}
  char* data() { return bytes_.get(); }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

// Reads `length` bytes at `offset` of `file` into `out`; false when they
// cannot be read, with an errno value in `error` (EIO when the file ends
// before them).
bool readExactly(const ReadOnlyFile& file, uint64_t offset, void* out, size_t length, int& error) {
  auto* into = static_cast<char*>(out);
  for (size_t got = 0; got < length;) {
    const int64_t n = file.readAt(offset + got, into + got, length - got, error);
    if (n <= 0) {
      if (n == 0) error = EIO;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  return true;
}

// The archive being expanded, open for libzip through one handle that
// stays open until the working folder is packed. libzip reads a member's
// local header and data again only when it copies them into the new
// archive; they then come from this very file, whatever the archive's name
// names by then, and whether the file is still as it was is asked of this
// handle.
class HeldArchive {
 public:
  HeldArchive() { zip_error_init(&error_); }
  ~HeldArchive() {
    zip_.reset();  // its source calls back into this object
    zip_error_fini(&error_);
  }
  HeldArchive(const HeldArchive&) = delete;
  HeldArchive& operator=(const HeldArchive&) = delete;

  /// Opens the archive `path` (a path for the system); false with a reason.
  bool open(const fs::path& path, std::string& error) {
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

  zip_t* zip() const { return zip_.get(); }

  /// Ends the SHA-256 of the archive's bytes, taken as the expansion read
  /// them: what it did not read in order from the start (the central
  /// directory, which is read first; members that lie behind the project
  /// in the file) is read now. False with a reason when the archive ends
  /// before the size it had when it was opened.
  bool finishDigest(std::string& error) {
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
  /// The archive's size when it was opened and, after finishDigest, the
  /// SHA-256 of its bytes.
  uint64_t size() const { return identity_.size; }
  const common::Sha256Digest& digest() const { return digest_; }

  /// Whether the archive is still the file it was when it was opened: of
  /// the same size and last written at the same time.
  bool unchanged() const {
    FileIdentity now;
    return file_.identify(now) && now.sameContentAs(identity_);
  }

 private:
  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
    return static_cast<HeldArchive*>(state)->command(data, length, cmd);
  }

  zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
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
  zip_int64_t read(char* out, zip_uint64_t wanted) {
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
  void hash(uint64_t at, const char* bytes, uint64_t count) {
    const uint64_t end = std::min(at + count, identity_.size);
    if (!hashing_ || at > hashedTo_ || end <= hashedTo_) return;
    sha_.update(bytes + (hashedTo_ - at), static_cast<size_t>(end - hashedTo_));
    hashedTo_ = end;
  }

  static constexpr size_t kAheadBytes = size_t{1} << 18;

  ReadOnlyFile file_;
  FileIdentity identity_;  // when it was opened
  uint64_t position_ = 0;
  Room ahead_{kAheadBytes};  // the bytes from aheadAt_, aheadSize_ of them
  uint64_t aheadAt_ = 0;
  uint64_t aheadSize_ = 0;
  common::Sha256 sha_;  // of the bytes before hashedTo_
  uint64_t hashedTo_ = 0;
  bool hashing_ = true;
  common::Sha256Digest digest_{};
  zip_error_t error_;
  ZipHandle zip_;  // last: it ends first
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

// Characters that no Windows file name holds: a ":" would put the content
// into a hidden stream of another file, where packing would not find it.
bool isForbiddenInNames(char c) {
  return static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr;
}

// Whether Windows would make another name of the component `component`, or
// take it for a device: it drops a full stop or blank at a name's end, and
// the names of its devices, before any full stop and with trailing blanks
// dropped, name the device in any folder ("nul.txt" too).
bool isChangedByWindows(std::string_view component) {
  if (component.empty() || component == ".") return false;
  if (component.back() == '.' || component.back() == ' ') return true;
  std::string_view stem = component.substr(0, component.find('.'));
  while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);
  const std::string upper = common::upperCase(stem);
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  if (std::find(std::begin(kDevices), std::end(kDevices), upper) != std::end(kDevices)) return true;
  if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) {
    return false;
  }
  // COM1 to COM9, and COM with a superscript 1, 2 or 3 (in UTF-8); LPT alike.
  const std::string_view number = std::string_view(upper).substr(3);
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool hasComponentChangedByWindows(std::string_view name) {
  size_t start = 0;
  while (start <= name.size()) {
    size_t stop = name.find_first_of("/\\", start);
    if (stop == std::string_view::npos) stop = name.size();
    if (isChangedByWindows(name.substr(start, stop - start))) return true;
    start = stop + 1;
  }
  return false;
}

// Why an entry name cannot be expanded, or empty when it can.
std::string refusal(std::string_view name) {
  if (name.empty()) return "the archive holds an entry with an empty name";
  if (isAbsoluteName(name) || hasParentComponent(name)) {
    return "the entry '" + std::string(name) + "' would land outside the working folder";
  }
  if (std::any_of(name.begin(), name.end(), isForbiddenInNames)) {
    return "the entry '" + std::string(name) + "' holds a character that file names cannot hold";
  }
  // Such an entry would be another file on Windows than on a POSIX host, or
  // none at all: the new archive would not hold what the input did.
  if (hasComponentChangedByWindows(name)) {
    return "the entry '" + std::string(name) + "' has a name that no Windows file can have";
  }
  return std::string();
}

bool isSymbolicLink(zip_t* archive, zip_uint64_t index) {
  constexpr zip_uint32_t kTypeBits = 0170000;  // of a POSIX file mode
  constexpr zip_uint32_t kLinkType = 0120000;
  zip_uint8_t system = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) < 0) return false;
  return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kTypeBits) == kLinkType;
}

// The components of the entry or file `name` as the host finds them: "DTM/
// TOPOLOGY.XML" in upper case, as the host matches names ignoring case.
std::vector<std::string> placeComponents(std::string_view name) {
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= name.size()) {
    size_t stop = name.find_first_of("/\\", start);
    if (stop == std::string_view::npos) stop = name.size();
    const std::string_view component = name.substr(start, stop - start);
    if (!component.empty() && component != ".") {
      components.push_back(archive_host::nameKey(component));
    }
    start = stop + 1;
  }
  return components;
}

// The place of the file `name` in the working folder: its components as the
// host finds them, joined by "/".
std::string placeOf(std::string_view name) {
  std::string place;
  for (const std::string& component : placeComponents(name)) {
    if (!place.empty()) place += '/';
    place += component;
  }
  return place;
}

// The places that the entries take in the working folder, named by their
// components as the host finds them: two files must not take one place, nor
// a file and a folder (a folder entry, or a folder on the way to an entry).
// One would replace the other, and its content would be lost from the new
// archive.
class Places {
 public:
  // Takes the places of entry `name`; why it cannot, or empty.
  std::string take(const std::string& name) {
    const std::vector<std::string> components = placeComponents(name);
    const bool isFolder = isSeparatorChar(name.back());
    if (components.empty() && !isFolder) return "the entry '" + name + "' names no file";
    std::string place;
    for (size_t i = 0; i < components.size(); ++i) {
      if (i > 0) place += '/';
      place += components[i];
      const bool last = i + 1 == components.size();
      if (auto file = files_.find(place); file != files_.end()) return clash(file->second, name);
      if (!last || isFolder) {
        folders_.emplace(place, name);
      } else if (auto folder = folders_.find(place); folder != folders_.end()) {
        return clash(folder->second, name);
      } else {
        files_.emplace(place, name);
      }
    }
    return std::string();
  }

 private:
  static std::string clash(const std::string& earlier, const std::string& name) {
    return "the entries '" + earlier + "' and '" + name + "' would land in the same place";
  }

  std::unordered_map<std::string, std::string> files_;    // place -> its entry
  std::unordered_map<std::string, std::string> folders_;  // place -> the first entry in it
};

// A new empty folder in `folder` whose name begins with `stem` and no other
// entry has; empty with a reason when none can be made.
fs::path createUniqueFolder(const fs::path& folder, const std::string& stem, std::string& error) {
  std::random_device randomBits;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(randomBits()));
    const fs::path candidate = folder / common::pathFromUtf8(stem + suffix);
    // Made here, never an existing entry taken over.
    int failure = 0;
    if (archive_host::makeNewFolder(candidate, failure)) return candidate;
    if (failure != EEXIST) {
      error = archive_host::errorText(failure);
      return fs::path();
    }
  }
  error = "no unique temporary name is free";
  return fs::path();
}

// Pieces of a file deflated on their own, on every core. Each piece is
// deflated with the 32 KiB before it as its dictionary; every piece but the
// last ends with a sync flush (on a byte boundary) and the last one ends the
// stream, so the pieces one after the other form one standard deflate stream
// of the whole file, as fast as the fastest level of one core times the
// cores.
constexpr size_t kPieceBytes = size_t{1} << 20;
constexpr size_t kDictionaryBytes = size_t{32} << 10;
// A deflater reads a piece this much at a time; its dictionary fits.
constexpr size_t kChunkBytes = size_t{64} << 10;
static_assert(kChunkBytes >= kDictionaryBytes);

struct Piece {
  std::unique_ptr<Bytef[]> deflated;  // not cleared before it is written
  size_t size = 0;                    // bytes of `deflated`
  uLong crc = 0;
  size_t length = 0;       // bytes of the file
  int error = 0;           // errno of a failed read; EIO for a file that got shorter
  uint64_t spilledAt = 0;  // where a spilled piece's bytes are in the spill
};

// Deflated pieces kept on disk from when they are made until the packing
// copies them, so that the memory held does not grow with the files: a
// file of its own in the new archive's temporary folder, appended to from
// any thread and read at any offset.
class Spill {
 public:
  Spill() = default;
  ~Spill() {
    if (out_ != nullptr) std::fclose(out_);
    in_.close();
    if (!path_.empty()) archive_host::removeTree(path_);
  }
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  /// Makes the spill `path` (a path for the system) in a folder of the
  /// run's own.
  bool open(const fs::path& path) {
    out_ = common::openHostFile(path, "wb");
    if (out_ == nullptr) return false;
    path_ = path;
    int failure = 0;
    return in_.open(path, failure);
  }

  /// Moves the bytes of `piece` to the spill; false when they could not be
  /// written whole. The piece holds no bytes afterwards either way.
  bool keep(Piece& piece) {
    std::lock_guard<std::mutex> lock(mutex_);
    piece.spilledAt = end_;
    const bool kept = out_ != nullptr &&
                      std::fwrite(piece.deflated.get(), 1, piece.size, out_) == piece.size &&
                      std::fflush(out_) == 0;
    piece.deflated.reset();
    if (kept) end_ += piece.size;
    return kept;
  }

  /// Reads the bytes of the spilled `piece` back into it.
  bool load(Piece& piece) const {
    piece.deflated.reset(new Bytef[std::max<size_t>(piece.size, 1)]);
    int failure = 0;
    return readExactly(in_, piece.spilledAt, piece.deflated.get(), piece.size, failure);
  }

 private:
  std::mutex mutex_;
  std::FILE* out_ = nullptr;
  ReadOnlyFile in_;
  fs::path path_;
  uint64_t end_ = 0;  // bytes appended so far
};

// A deflate state and an input buffer, kept from piece to piece.
class PieceDeflater {
 public:
  PieceDeflater()
      : ready_(deflateInit2(&z_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK) {}
  ~PieceDeflater() {
    if (ready_) deflateEnd(&z_);
  }
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;

  /// The piece `length` bytes from `offset` of the open file `file`;
  /// `last` when it ends the file.
  Piece deflate(const ReadOnlyFile& file, uint64_t offset, size_t length, bool last) noexcept {
    Piece piece;
    piece.length = length;
    try {
      if (!ready_ || deflateReset(&z_) != Z_OK) {
        piece.error = ENOMEM;
      } else {
        fill(piece, file, offset, length, last);
      }
    } catch (const std::bad_alloc&) {
      piece.error = ENOMEM;
    }
    return piece;
  }

 private:
  // The piece is read a chunk at a time into an input made once: an input
  // for the whole piece would be a megabyte of fresh pages for each
  // deflater, and every fresh page costs a fault. The deflated bytes are
  // the same however the input comes.
  void fill(Piece& piece, const ReadOnlyFile& file, uint64_t offset, size_t length, bool last) {
    if (input_.empty()) input_.resize(kChunkBytes);
    const size_t dictionary = static_cast<size_t>(std::min<uint64_t>(offset, kDictionaryBytes));
    if (dictionary > 0) {
      if (!read(piece, file, offset - dictionary, dictionary)) return;
      deflateSetDictionary(&z_, input_.data(), static_cast<uInt>(dictionary));
    }
    // Room for the whole piece and its flush: one call a chunk is enough.
    size_t room = deflateBound(&z_, static_cast<uLong>(length)) + 16;
    piece.deflated.reset(new Bytef[room]);
    uLong crc = crc32(0, nullptr, 0);
    size_t done = 0;
    for (;;) {
      const size_t chunk = std::min(kChunkBytes, length - done);
      if (chunk > 0 && !read(piece, file, offset + done, chunk)) return;
      crc = crc32(crc, input_.data(), static_cast<uInt>(chunk));
      done += chunk;
      const bool end = done == length;
      const int flush = !end ? Z_NO_FLUSH : last ? Z_FINISH : Z_SYNC_FLUSH;
      z_.next_in = input_.data();
      z_.avail_in = static_cast<uInt>(chunk);
      for (;;) {
        z_.next_out = piece.deflated.get() + piece.size;
        z_.avail_out = static_cast<uInt>(room - piece.size);
        const int status = ::deflate(&z_, flush);
        piece.size = room - z_.avail_out;
        if (flush == Z_FINISH ? status == Z_STREAM_END
                              : (status == Z_OK && z_.avail_in == 0 && z_.avail_out > 0)) {
          break;
        }
        if (status != Z_OK && status != Z_BUF_ERROR) {
          piece.error = EIO;
          return;
        }
        std::unique_ptr<Bytef[]> larger(new Bytef[room * 2]);
        std::memcpy(larger.get(), piece.deflated.get(), piece.size);
        piece.deflated = std::move(larger);
        room *= 2;
      }
      if (end) break;
    }
    piece.crc = crc;
  }

  // Reads `length` bytes from `offset` of `file` into the input; false,
  // with the piece's error, when they cannot be read.
  bool read(Piece& piece, const ReadOnlyFile& file, uint64_t offset, size_t length) {
    return readExactly(file, offset, input_.data(), length, piece.error);
  }

  z_stream z_{};
  bool ready_;
  std::vector<Bytef> input_;
};

// Threads that deflate pieces, one for each core, each with its own
// deflater. Without any thread the pieces are deflated when asked for.
// They work beside the run's own thread: with another program busy on the
// station, the run then gets more of the processors than with one core left
// to its own thread, and with the station idle it takes about as long.
class PieceDeflaters {
 public:
  PieceDeflaters() {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    try {
      for (unsigned i = 0; i < cores; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {  // fewer threads than cores
    }
  }
  // Pieces not begun yet are dropped: nobody waits for them any more.
  ~PieceDeflaters() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  PieceDeflaters(const PieceDeflaters&) = delete;
  PieceDeflaters& operator=(const PieceDeflaters&) = delete;

  size_t count() const { return std::max<size_t>(1, threads_.size()); }

  /// The piece `length` bytes from `offset` of the open file `file`;
  /// `last` when it ends the file. The file stays open until the piece is
  /// made. With a `spill`, the piece's bytes are moved there once made.
  /// `keep` is let go of when the piece is made.
  std::future<Piece> deflate(const ReadOnlyFile& file, uint64_t offset, size_t length, bool last,
                             Spill* spill = nullptr, std::shared_ptr<const void> keep = nullptr) {
    Job job{&file, offset, length, last, spill, std::move(keep), std::promise<Piece>()};
    std::future<Piece> result = job.piece.get_future();
    if (threads_.empty()) {
      job.piece.set_value(made(here_, job));
      return result;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
    return result;
  }

 private:
  struct Job {
    const ReadOnlyFile* file;
    uint64_t offset;
    size_t length;
    bool last;
    Spill* spill;
    std::shared_ptr<const void> keep;
    std::promise<Piece> piece;
  };

  static Piece made(PieceDeflater& deflater, const Job& job) {
    Piece piece = deflater.deflate(*job.file, job.offset, job.length, job.last);
    if (job.spill != nullptr && piece.error == 0 && !job.spill->keep(piece)) piece.error = EIO;
    return piece;
  }

  void work() {
    PieceDeflater deflater;
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) break;
      Job job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job.piece.set_value(made(deflater, job));
      job.keep.reset();
    }
  }

  std::vector<std::thread> threads_;
  PieceDeflater here_;  // for the pieces deflated when asked for
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
};

// `recorded`, what a file was, followed through a rename that the run made
// of it: the file was `before` just before the rename (none when that could
// not be asked) and is `after` just after, asked of one handle held open
// across it. A rename moves the change time on, so the change time that a
// later change must leave alone is the one after it. False when the file
// had already changed before the rename, or was written meanwhile. The
// handle is the same file by itself; what identifies it is not asked again
// (wine, for one, no longer tells the volume of a renamed file's handle).
bool followRename(FileIdentity& recorded, const FileIdentity* before, const FileIdentity& after) {
  if (before == nullptr || !recorded.sameContentAs(*before) || after.size != before->size ||
      after.written != before->written) {
    return false;
  }
  recorded.changed = after.changed;
  return true;
}

// A file of the working folder that the run writes, deflated piece by piece
// on other cores while it is written: each piece as soon as the file has
// reached its end, the last one when the file is closed. The pieces wait in
// the spill for the packing, which takes them only for the file as it was
// closed (the same file, size, time and change time). A piece that could
// not be made or kept is deflated again from the file when the packing asks
// for it.
class WrittenFile final : public common::WriteObserver {
 public:
  WrittenFile(PieceDeflaters& deflaters, Spill& spill, fs::path path)
      : deflaters_(deflaters), spill_(spill), path_(std::move(path)) {}

  void written(uint64_t bytes) override {
    while (!broken_ && bytes >= launched_ + kPieceBytes) launch(kPieceBytes, false);
  }

  // The file is let go of as soon as its last piece is made.
  void closed(uint64_t bytes) override {
    if (bytes < launched_) broken_ = true;
    while (!broken_ && bytes > launched_ + kPieceBytes) launch(kPieceBytes, false);
    if (!broken_) launch(static_cast<size_t>(bytes - launched_), true);
    broken_ = broken_ || !file_ || !file_->identify(made_) || made_.size != bytes;
    closed_ = true;
    file_.reset();
  }

  /// Whether the pieces are those of the file that is `now`.
  bool describes(const FileIdentity& now) const {
    return closed_ && !broken_ && now.sameContentAs(made_);
  }

  /// The run renamed the file, which was `before` just before (none when
  /// that could not be asked) and is `after` now.
  void renamed(const FileIdentity* before, const FileIdentity& after) {
    if (closed_ && !broken_) broken_ = !followRename(made_, before, after);
  }

  size_t pieceCount() const { return pieces_.size(); }

  /// Piece `index` with its bytes, once made; deflated again from `file`
  /// (the same file, open) when it could not be made or kept.
  Piece piece(size_t index, const ReadOnlyFile& file) const {
    const Launched& launched = pieces_.at(index);
    const Piece& made = launched.piece.get();
    Piece piece;
    piece.size = made.size;
    piece.crc = made.crc;
    piece.length = made.length;
    piece.spilledAt = made.spilledAt;
    if (made.error == 0 && spill_.load(piece)) return piece;
    return deflaters_.deflate(file, launched.offset, launched.length, launched.last).get();
  }

 private:
  struct Launched {
    uint64_t offset;
    size_t length;
    bool last;
    std::shared_future<Piece> piece;
  };

  void launch(size_t length, bool last) {
    try {
      if (pieces_.empty()) {
        auto file = std::make_shared<ReadOnlyFile>();
        int failure = 0;
        if (!file->open(path_, failure)) {
          broken_ = true;
          return;
        }
        file_ = std::move(file);
      }
      pieces_.push_back({launched_, length, last,
                         deflaters_.deflate(*file_, launched_, length, last, &spill_, file_)});
      launched_ += length;
    } catch (const std::exception&) {  // no thread or no memory: packed as any file
      broken_ = true;
    }
  }

  PieceDeflaters& deflaters_;
  Spill& spill_;
  fs::path path_;
  std::shared_ptr<ReadOnlyFile> file_;  // open until closed(), and for the pieces in the making
  std::vector<Launched> pieces_;
  uint64_t launched_ = 0;  // bytes of the pieces launched
  bool broken_ = false;    // no use for the packing
  bool closed_ = false;
  FileIdentity made_;  // the file as it was closed
};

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

// The files deflated while the run writes them, for the packing into one
// new archive: the threads that deflate, and the spill in the new archive's
// temporary folder, which goes when this does.
struct EarlyDeflation {
  // Removes the folder when the spill in it is closed.
  struct Folder {
    fs::path path;
    ~Folder() { archive_host::removeTree(path); }
  };

  fs::path archive;  // the new archive, as the packing will name it
  Folder workspace;  // the temporary folder beside it
  Spill spill;
  std::unordered_map<std::string, std::unique_ptr<WrittenFile>> files;  // by place
  PieceDeflaters deflaters;  // stopped first: its threads use the above
};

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

}  // namespace

// What a complete expansion holds until the packing: the archive, open, and
// for every member whose data can be copied as they are, the file that the
// member became.
struct ExpandedArchive::Held {
  struct Member {
    zip_uint64_t index = 0;
    bool stored = false;  // its data are stored, not deflated
    FileIdentity made;    // the file as the expansion left it
  };

  /// The member of which the file at `place` was made, when the file is
  /// still as it was then (`now`); otherwise none.
  const Member* unchangedMember(const std::string& place, const FileIdentity& now) const {
    const auto found = members.find(place);
    if (found == members.end() || !now.sameContentAs(found->second.made)) return nullptr;
    return &found->second;
  }

  /// The pieces deflated of the file at `place` while it was written, when
  /// the file is still as it was closed (`now`); otherwise none.
  const WrittenFile* writtenFile(const std::string& place, const FileIdentity& now) const {
    if (!early) return nullptr;
    const auto found = early->files.find(place);
    if (found == early->files.end() || !found->second->describes(now)) return nullptr;
    return found->second.get();
  }

  /// The file `from` was renamed to `to`; it was `before` just before the
  /// rename (none when that could not be asked) and is `after` now.
  void moved(const fs::path& from, const fs::path& to, const FileIdentity* before,
             const FileIdentity& after) {
    const std::string place = placeIn(to);
    movePlace(members, placeIn(from), place);
    if (const auto found = members.find(place);
        found != members.end() && !followRename(found->second.made, before, after)) {
      members.erase(found);
    }
    if (!early) return;
    movePlace(early->files, placeIn(from), place);
    if (const auto found = early->files.find(place); found != early->files.end()) {
      found->second->renamed(before, after);
    }
  }

  template <typename Map>
  static void movePlace(Map& map, const std::string& from, const std::string& to) {
    auto entry = map.extract(from);
    map.erase(to);
    if (entry && !to.empty()) {
      entry.key() = to;
      map.insert(std::move(entry));
    }
  }

  /// The place of `path` in the working folder; empty outside it.
  std::string placeIn(const fs::path& path) const {
    const fs::path relative = path.lexically_relative(folder);
    if (relative.empty() || *relative.begin() == "..") return std::string();
    return placeOf(common::genericUtf8Of(relative));
  }

  fs::path folder;  // the working folder, as the expansion was given it
  HeldArchive archive;
  std::unordered_map<std::string, Member> members;  // by the place of the file
  std::unique_ptr<EarlyDeflation> early;            // gone before the archive and the files
  std::unique_ptr<ProjectWriter> project;           // stopped first: it uses all of the above
};

namespace {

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
    source = DeflatedFile::create(archive, deflaters, path, identity, written);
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

// Renames the file `from` to `to`, replacing it.
bool renameFile(const fs::path& from, const fs::path& to, std::string& error) {
  const fs::path source = systemPath(from);
  if (!isRegularFile(from)) {
    error = "no such file";
    return false;
  }
  return archive_host::renameOver(source, systemPath(to), error);
}

// Runs the work of an archive step; an exception (no memory, a name the
// host cannot take) fails the step with its reason.
template <typename Work>
bool guarded(std::string& error, Work work) {
  try {
    return work();
  } catch (const std::exception& failure) {
    error = failure.what();
    return false;
  }
}

// Expands the archive into `held.folder`, recording in `held` the members
// that can be copied.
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

// The zip is made under its own name in a new folder beside the archive and
// moved over `archivePath` when complete. It is renamed over no file before
// that: replacing a file would make the file system write it out at once.
// The expanded archive's data are copied only while it is as it was
// expanded: when it changed before the packing ended, the folder is packed
// again from its files alone.
// The folder beside `archivePath` where its zip is made.
fs::path besideArchive(const fs::path& archivePath) {
  return systemPath(archivePath.has_parent_path() ? archivePath.parent_path() : fs::path("."));
}

// A new temporary folder beside `archivePath`; empty with a reason.
fs::path newWorkspace(const fs::path& archivePath, std::string& error) {
  return createUniqueFolder(besideArchive(archivePath),
                            "." + common::utf8Of(archivePath.filename()), error);
}

// Whether `name` is one that newWorkspace gives a folder for the archive
// named `archiveName`: "." + that name + "." + 8 lower-case hexadecimal
// digits.
bool isWorkspaceName(std::string_view name, std::string_view archiveName) {
  constexpr size_t kDigits = 8;
  if (name.size() != archiveName.size() + 2 + kDigits || name[0] != '.' ||
      name.substr(1, archiveName.size()) != archiveName || name[archiveName.size() + 1] != '.') {
    return false;
  }
  const std::string_view digits = name.substr(name.size() - kDigits);
  return std::all_of(digits.begin(), digits.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Whether the folder `path` holds nothing but what a packing into the
// archive named `archiveName` makes in its workspace: the spill and the
// archive being made, as plain files.
bool holdsOnlyWorkspaceFiles(const fs::path& path, const std::string& archiveName) {
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = common::utf8Of(it->path().filename());
    if (name != "spill" && name != archiveName) return false;
    if (!fs::is_regular_file(it->symlink_status(ec)) || ec) return false;
  }
  return !ec;
}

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

bool isRegularFile(const fs::path& path) {
  ReadOnlyFile file;
  FileIdentity identity;
  int failure = 0;
  return file.open(systemPath(path), failure) && file.identify(identity) && identity.regular;
}

bool isHeldOpenElsewhere(const fs::path& path) {
  return archive_host::isHeldOpen(systemPath(path));
}

void removeStaleWorkspaces(const fs::path& archivePath) {
  const fs::path beside = besideArchive(archivePath);
  const std::string archiveName = common::utf8Of(archivePath.filename());
  std::vector<fs::path> stale;
  std::error_code ec;
  for (fs::directory_iterator it(beside, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code kind;
    if (!isWorkspaceName(common::utf8Of(it->path().filename()), archiveName) ||
        !fs::is_directory(it->symlink_status(kind))) {
      continue;
    }
    if (holdsOnlyWorkspaceFiles(it->path(), archiveName)) stale.push_back(it->path());
  }
  for (const fs::path& path : stale) archive_host::removeTree(path);
}

void removeQuietly(const fs::path& path) { archive_host::removeTree(systemPath(path)); }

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

bool compressFolder(const fs::path& folder, const fs::path& archivePath, std::string& error,
                    ExpandedArchive* expanded) {
  return guarded(error, [&] {
    return compressInto(folder, archivePath, error,
                        expanded != nullptr ? expanded->held() : nullptr);
  });
}

// A file not deflated early is packed as any other: nothing here fails the
// run.
void ExpandedArchive::deflateAsWritten(common::OutFile& file, const fs::path& archive) {
  if (!held_ || !file.isOpen()) return;
  try {
    std::unique_ptr<EarlyDeflation>& early = held_->early;
    if (!early) {
      auto made = std::make_unique<EarlyDeflation>();
      made->archive = archive;
      std::string error;
      made->workspace.path = newWorkspace(archive, error);
      if (made->workspace.path.empty() || !made->spill.open(made->workspace.path / "spill")) {
        return;
      }
      early = std::move(made);
    }
    if (early->archive != archive) return;
    const std::string place = held_->placeIn(file.path());
    if (place.empty() || early->files.count(place) != 0) return;
    auto written =
        std::make_unique<WrittenFile>(early->deflaters, early->spill, systemPath(file.path()));
    file.watch(written.get());
    early->files.emplace(place, std::move(written));
  } catch (const std::exception&) {
  }
}

}  // namespace trevanta
