// Buffered text files. Lines are read without their line end (CR LF or LF)
// and written with CR LF. An unexpected write or close failure ends the run
// with the fatal report.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/host_file.h"
#include "common/line_sink.h"

namespace common {

/// The longest line read: ample for any project line (the longest in real
/// exports are some tens of kB), and it bounds the memory that a file of one
/// endless line could take.
inline constexpr size_t kMaxLineLength = size_t{16} << 20;

/// A file that is still being written elsewhere: how far it has grown.
class GrowingFile {
 public:
  virtual ~GrowingFile() = default;
  /// Waits until the file holds more than `bytes` bytes, true, or until it
  /// will not grow any more, false.
  virtual bool waitBeyond(uint64_t bytes) = 0;
};

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  /// Opens `path`; false (and errno set) when it cannot be opened, and
  /// openFailure() tells why.
  bool open(const std::filesystem::path& path);
  const OpenFailure& openFailure() const { return openFailure_; }
  /// Reads the next line into `line`; false at the end of the file. A line
  /// longer than kMaxLineLength ends the run with the fatal report.
  bool next(std::string& line);
  void close();
  bool isOpen() const { return file_ != nullptr; }
  /// Reads the open file as `growing` writes it: its end is where the
  /// writing stops.
  void follow(GrowingFile* growing) { growing_ = growing; }

 private:
  bool fill();
  // The line from begin_ to `lineEnd`; reading goes on at `next`.
  void take(size_t lineEnd, size_t next, std::string& line);
  [[noreturn]] void tooLong() const;

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  OpenFailure openFailure_;  // of the last open that failed
  std::vector<char> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
  GrowingFile* growing_ = nullptr;
  uint64_t read_ = 0;  // bytes read from the file
};

/// Told how far a file being written has reached the system, so that
/// others may read it while it grows.
class WriteObserver {
 public:
  virtual ~WriteObserver() = default;
  /// The file's first `bytes` bytes are with the system.
  virtual void written(uint64_t bytes) = 0;
  /// The file was closed whole at `bytes` bytes.
  virtual void closed(uint64_t bytes) = 0;
};

class OutFile : public LineSink {
 public:
  enum class Mode { Write, Append };

  OutFile() = default;
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;

  /// Opens `path` for writing (created or emptied) or appending; false when
  /// it cannot be opened, and openFailure() tells why.
  bool open(const std::filesystem::path& path, Mode mode = Mode::Write);
  const OpenFailure& openFailure() const { return openFailure_; }
  /// Writes `text` and CR LF.
  void line(std::string_view text) override;
  void lineOf(std::initializer_list<std::string_view> parts) override;
  /// Flushes and closes; a failure ends the run with the fatal report.
  void close();
  bool isOpen() const { return file_ != nullptr; }
  const std::filesystem::path& path() const { return path_; }
  /// Tells `observer` of every write that reaches the system and of the
  /// close, until the file is closed; for a file opened for writing (not
  /// appending), before its first line. A run that ends early tells it
  /// nothing more.
  void watch(WriteObserver* observer) { observer_ = observer; }

 private:
  void flush();
  void makeRoom(size_t bytes);

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  OpenFailure openFailure_;          // of the last open that failed
  std::unique_ptr<char[]> pending_;  // room for the lines not yet handed to the file
  size_t room_ = 0;
  size_t used_ = 0;  // of the room, by those lines
  WriteObserver* observer_ = nullptr;
  uint64_t written_ = 0;  // bytes handed to the file since it was opened
};

/// A file as the run names it to the operator and where it is on this host.
struct NamedFile {
  std::string shownName;
  std::filesystem::path path;
};

/// Opens `file` for reading, or ends the run with the fatal report ("file
/// not found", or "file in use" when another program holds it open) naming
/// it as shown.
void openOrFail(LineReader& reader, const NamedFile& file);

/// Opens `path` for writing or appending, or ends the run with the fatal
/// report ("file not found", or "file in use" when another program holds it
/// open) when it cannot be opened. A file to append to
/// must exist: an append continues a working file made earlier in the run,
/// and one that vanished since is not made anew without what it held.
void openOrFail(OutFile& file, const std::filesystem::path& path,
                OutFile::Mode mode = OutFile::Mode::Write);

}  // namespace common
