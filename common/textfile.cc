#include "common/textfile.h"

#include <algorithm>
#include <cstring>

#include "common/fatal.h"
#include "common/host_file.h"

namespace common {
namespace {

constexpr size_t kReadChunk = 1 << 16;
constexpr size_t kWriteBuffer = 1 << 16;  // bytes gathered before they are written

}  // namespace

LineReader::~LineReader() { close(); }

bool LineReader::open(const std::filesystem::path& path) {
  close();
  file_ = openHostFile(path, "rb", &openFailure_);
  if (file_ == nullptr) return false;
  // The reader has a buffer of its own: a read goes to the system whole,
  // not cut by the stream's small one.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  path_ = path;
  buffer_.resize(kReadChunk);
  begin_ = end_ = 0;
  eof_ = false;
  growing_ = nullptr;
  read_ = 0;
  return true;
}

void LineReader::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

// Moves the unread rest to the front and appends what the file has next.
bool LineReader::fill() {
  if (eof_) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
  size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  // A growing file's end is only where it stands now. The stream is sought
  // where it stands to read on: that clears its end of file, also in a C
  // runtime that remembers it below the stream (Windows).
  while (got == 0 && growing_ != nullptr && !std::ferror(file_) && growing_->waitBeyond(read_)) {
    if (std::fseek(file_, 0, SEEK_CUR) != 0) fatal(FatalKind::FileIO, "read");
    got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  }
  if (got == 0) {
    if (std::ferror(file_)) fatal(FatalKind::FileIO, "read");
    eof_ = true;
    return false;
  }
  end_ += got;
  read_ += got;
  return true;
}

void LineReader::take(size_t lineEnd, size_t next, std::string& line) {
  if (lineEnd - begin_ > kMaxLineLength) tooLong();
  line.assign(buffer_.data() + begin_, lineEnd - begin_);
  begin_ = next;
}

void LineReader::tooLong() const {
  fatal(FatalKind::FileIO, "a line of " + utf8Of(path_) + " is longer than " +
                               std::to_string(kMaxLineLength) + " bytes");
}

bool LineReader::next(std::string& line) {
  if (file_ == nullptr) return false;
  size_t scanned = begin_;
  for (;;) {
    const void* found = std::memchr(buffer_.data() + scanned, '\n', end_ - scanned);
    if (found != nullptr) {
      const size_t stop = static_cast<size_t>(static_cast<const char*>(found) - buffer_.data());
      size_t lineEnd = stop;
      if (lineEnd > begin_ && buffer_[lineEnd - 1] == '\r') --lineEnd;
      take(lineEnd, stop + 1, line);
      return true;
    }
    const size_t pending = end_ - begin_;
    if (pending > kMaxLineLength + 1) tooLong();  // one more for a CR before the LF
    if (!fill()) {
      if (begin_ == end_) return false;
      // The last line has no line end.
      size_t lineEnd = end_;
      if (buffer_[lineEnd - 1] == '\r') --lineEnd;
      take(lineEnd, end_, line);
      return true;
    }
    scanned = begin_ + pending;
  }
}

// A run that ends early leaves what was written so far in the file.
OutFile::~OutFile() {
  if (file_ == nullptr) return;
  if (used_ > 0) std::fwrite(pending_.get(), 1, used_, file_);
  std::fclose(file_);
}

bool OutFile::open(const std::filesystem::path& path, Mode mode) {
  if (file_ != nullptr) close();
  file_ = openHostFile(path, mode == Mode::Write ? "wb" : "ab", &openFailure_);
  if (file_ == nullptr) return false;
  // Lines are gathered here: a buffer goes to the system in one write.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  path_ = path;
  observer_ = nullptr;
  written_ = 0;
  used_ = 0;
  return true;
}

// Lines are gathered and written a buffer at a time: one call for many
// lines instead of two calls for each.
void OutFile::line(std::string_view text) { lineOf({text}); }

// The parts are copied straight into the room of the buffer, not through a
// line of their own; the room grows only for a line longer than it.
void OutFile::lineOf(std::initializer_list<std::string_view> parts) {
  if (file_ == nullptr) fatal(FatalKind::FileIO, "write to a closed file");
  size_t bytes = 2;
  for (std::string_view part : parts) bytes += part.size();
  if (room_ - used_ < bytes) makeRoom(bytes);
  char* out = pending_.get() + used_;
  for (std::string_view part : parts) {
    if (part.empty()) continue;
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  }
  out[0] = '\r';
  out[1] = '\n';
  used_ += bytes;
  if (used_ >= kWriteBuffer) flush();
}

void OutFile::makeRoom(size_t bytes) {
  const size_t room = std::max({used_ + bytes, 2 * room_, kWriteBuffer + 256});
  auto grown = std::make_unique_for_overwrite<char[]>(room);
  if (used_ > 0) std::memcpy(grown.get(), pending_.get(), used_);
  pending_ = std::move(grown);
  room_ = room;
}

// A watched file's bytes go on to the system at once, so that what the
// observer is told can be read.
void OutFile::flush() {
  if (used_ == 0) return;
  if (std::fwrite(pending_.get(), 1, used_, file_) != used_ ||
      (observer_ != nullptr && std::fflush(file_) != 0)) {
    fatal(FatalKind::FileIO, "write " + utf8Of(path_));
  }
  written_ += used_;
  used_ = 0;
  if (observer_ != nullptr) observer_->written(written_);
}

void OutFile::close() {
  if (file_ == nullptr) return;
  flush();
  std::FILE* file = file_;
  file_ = nullptr;
  if (std::fclose(file) != 0) fatal(FatalKind::FileIO, "close " + utf8Of(path_));
  WriteObserver* observer = observer_;
  observer_ = nullptr;
  if (observer != nullptr) observer->closed(written_);
}

void openOrFail(OutFile& file, const std::filesystem::path& path, OutFile::Mode mode) {
  const bool vanished = mode == OutFile::Mode::Append && !hostEntryExists(path);
  if (vanished) fatal(FatalKind::FileNotFound, utf8Of(path));
  if (file.open(path, mode)) return;
  if (file.openFailure().inUse) fatalInUse(utf8Of(path));
  fatal(FatalKind::FileNotFound, utf8Of(path));
}

void openOrFail(LineReader& reader, const NamedFile& file) {
  if (reader.open(file.path)) return;
  if (reader.openFailure().inUse) fatalInUse(file.shownName);
  fatal(FatalKind::FileNotFound, file.shownName);
}

}  // namespace common
