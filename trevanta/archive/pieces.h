// Pieces of a file deflated on every core, and the spill where deflated
// pieces wait on disk for the packing.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "trevanta/archive/host.h"

namespace trevanta {

// Pieces of a file deflated on their own, on every core. Each piece is
// deflated with the 32 KiB before it as its dictionary; every piece but the
// last ends with a sync flush (on a byte boundary) and the last one ends the
// stream, so the pieces one after the other form one standard deflate stream
// of the whole file, as fast as the fastest level of one core times the
// cores.
constexpr size_t kPieceBytes = size_t{1} << 20;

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
  ~Spill();
  Spill(const Spill&) = delete;
  Spill& operator=(const Spill&) = delete;

  /// Makes the spill `path` (a path for the system) in a folder of the
  /// run's own.
  bool open(const std::filesystem::path& path);

  /// Moves the bytes of `piece` to the spill; false when they could not be
  /// written whole. The piece holds no bytes afterwards either way.
  bool keep(Piece& piece);

  /// Reads the bytes of the spilled `piece` back into it.
  bool load(Piece& piece) const;

 private:
  std::mutex mutex_;
  std::FILE* out_ = nullptr;
  archive_host::ReadOnlyFile in_;
  std::filesystem::path path_;
  uint64_t end_ = 0;  // bytes appended so far
};

// A deflate state and an input buffer, kept from piece to piece.
class PieceDeflater {
 public:
  PieceDeflater();
  ~PieceDeflater();
  PieceDeflater(const PieceDeflater&) = delete;
  PieceDeflater& operator=(const PieceDeflater&) = delete;

  /// The piece `length` bytes from `offset` of the open file `file`;
  /// `last` when it ends the file.
  Piece deflate(const archive_host::ReadOnlyFile& file, uint64_t offset, size_t length,
                bool last) noexcept;

 private:
  void fill(Piece& piece, const archive_host::ReadOnlyFile& file, uint64_t offset, size_t length,
            bool last);
  bool read(Piece& piece, const archive_host::ReadOnlyFile& file, uint64_t offset, size_t length);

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
  PieceDeflaters();
  ~PieceDeflaters();
  PieceDeflaters(const PieceDeflaters&) = delete;
  PieceDeflaters& operator=(const PieceDeflaters&) = delete;

  size_t count() const { return std::max<size_t>(1, threads_.size()); }

  /// The piece `length` bytes from `offset` of the open file `file`;
  /// `last` when it ends the file. The file stays open until the piece is
  /// made. With a `spill`, the piece's bytes are moved there once made.
  /// `keep` is let go of when the piece is made.
  std::future<Piece> deflate(const archive_host::ReadOnlyFile& file, uint64_t offset, size_t length,
                             bool last, Spill* spill = nullptr,
                             std::shared_ptr<const void> keep = nullptr);

 private:
  struct Job {
    const archive_host::ReadOnlyFile* file;
    uint64_t offset;
    size_t length;
    bool last;
    Spill* spill;
    std::shared_ptr<const void> keep;
    std::promise<Piece> piece;
  };

  static Piece made(PieceDeflater& deflater, const Job& job);
  void work();

  std::vector<std::thread> threads_;
  PieceDeflater here_;  // for the pieces deflated when asked for
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
};

}  // namespace trevanta
