#include "trevanta/archive/pieces.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "common/host_file.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using archive_host::ReadOnlyFile;

constexpr size_t kDictionaryBytes = size_t{32} << 10;
// A deflater reads a piece this much at a time; its dictionary fits.
constexpr size_t kChunkBytes = size_t{64} << 10;
static_assert(kChunkBytes >= kDictionaryBytes);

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

}  // namespace

Spill::~Spill() {
  if (out_ != nullptr) std::fclose(out_);
  in_.close();
  if (!path_.empty()) archive_host::removeTree(path_);
}

bool Spill::open(const fs::path& path) {
  out_ = common::openHostFile(path, "wb");
  if (out_ == nullptr) return false;
  path_ = path;
  int failure = 0;
  return in_.open(path, failure);
}

bool Spill::keep(Piece& piece) {
  std::lock_guard<std::mutex> lock(mutex_);
  piece.spilledAt = end_;
  const bool kept = out_ != nullptr &&
                    std::fwrite(piece.deflated.get(), 1, piece.size, out_) == piece.size &&
                    std::fflush(out_) == 0;
  piece.deflated.reset();
  if (kept) end_ += piece.size;
  return kept;
}

bool Spill::load(Piece& piece) const {
  piece.deflated.reset(new Bytef[std::max<size_t>(piece.size, 1)]);
  int failure = 0;
  return readExactly(in_, piece.spilledAt, piece.deflated.get(), piece.size, failure);
}

PieceDeflater::PieceDeflater()
    : ready_(deflateInit2(&z_, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK) {}

PieceDeflater::~PieceDeflater() {
  if (ready_) deflateEnd(&z_);
}

Piece PieceDeflater::deflate(const ReadOnlyFile& file, uint64_t offset, size_t length,
                             bool last) noexcept {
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

// The piece is read a chunk at a time into an input made once: an input
// for the whole piece would be a megabyte of fresh pages for each
// deflater, and every fresh page costs a fault. The deflated bytes are
// the same however the input comes.
void PieceDeflater::fill(Piece& piece, const ReadOnlyFile& file, uint64_t offset, size_t length,
                         bool last) {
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
bool PieceDeflater::read(Piece& piece, const ReadOnlyFile& file, uint64_t offset, size_t length) {
  return readExactly(file, offset, input_.data(), length, piece.error);
}

PieceDeflaters::PieceDeflaters() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  try {
    for (unsigned i = 0; i < cores; ++i) threads_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {  // fewer threads than cores
  }
}

// Pieces not begun yet are dropped: nobody waits for them any more.
PieceDeflaters::~PieceDeflaters() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::future<Piece> PieceDeflaters::deflate(const ReadOnlyFile& file, uint64_t offset, size_t length,
                                           bool last, Spill* spill,
                                           std::shared_ptr<const void> keep) {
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

Piece PieceDeflaters::made(PieceDeflater& deflater, const Job& job) {
  Piece piece = deflater.deflate(*job.file, job.offset, job.length, job.last);
  if (job.spill != nullptr && piece.error == 0 && !job.spill->keep(piece)) piece.error = EIO;
  return piece;
}

void PieceDeflaters::work() {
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

}  // namespace trevanta
