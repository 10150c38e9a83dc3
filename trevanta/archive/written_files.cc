/*
 * Cuts a file into pieces while it is being written and queues them for deflation, so that the
 * packing can take the results from the spill. Pieces are launched in file order, by written() as
 * the file grows and by closed() for the rest. A launch that fails, or an identity that no longer
 * matches, sets broken_, after which no more pieces are launched and describes() answers false.
 */
#include "trevanta/archive/written_files.h"

#include <exception>

#include "common/host_file.h"
#include "trevanta/archive/archive.h"
#include "trevanta/archive/expansion.h"
#include "trevanta/archive/workspaces.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using archive_host::FileIdentity;
using archive_host::ReadOnlyFile;
using common::systemPath;

}  // namespace

bool followRename(FileIdentity& recorded, const FileIdentity* before, const FileIdentity& after) {
  if (before == nullptr || !recorded.sameContentAs(*before) || after.size != before->size ||
      after.written != before->written) {
    return false;
  }
  recorded.changed = after.changed;
  return true;
}

void WrittenFile::written(uint64_t bytes) {
  while (!broken_ && bytes >= launched_ + kPieceBytes) launch(kPieceBytes, false);
}

void WrittenFile::closed(uint64_t bytes) {
  if (bytes < launched_) broken_ = true;
  while (!broken_ && bytes > launched_ + kPieceBytes) launch(kPieceBytes, false);
  // The last piece ends the deflate stream, so it is launched even when empty: a file of 1 MiB
  // whose only full piece written() already launched gets a second one of length 0.
  if (!broken_) launch(static_cast<size_t>(bytes - launched_), true);
  broken_ = broken_ || !file_ || !file_->identify(made_) || made_.size != bytes;
  closed_ = true;
  // Jobs still queued hold their own reference, which keeps the file open for them.
  file_.reset();
}

bool WrittenFile::describes(const FileIdentity& now) const {
  return closed_ && !broken_ && now.sameContentAs(made_);
}

void WrittenFile::renamed(const FileIdentity* before, const FileIdentity& after) {
  if (closed_ && !broken_) broken_ = !followRename(made_, before, after);
}

// Waits for the piece if it is still being made. The shared future gives only a const Piece, so
// its fields are copied and the bytes read from the spill; the fallback passes no spill and
// returns them in memory.
Piece WrittenFile::piece(size_t index, const ReadOnlyFile& file) const {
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

void WrittenFile::launch(size_t length, bool last) {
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
      // Set only once the spill is open, so after a failure the next file tries again.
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
