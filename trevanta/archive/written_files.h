// The files that the run writes into the working folder, deflated piece by
// piece on other cores while they are written, for the packing into the new
// archive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/textfile.h"
#include "trevanta/archive/host.h"
#include "trevanta/archive/pieces.h"

namespace trevanta {

/// `recorded`, what a file was, followed through a rename that the run made
/// of it: the file was `before` just before the rename (none when that could
/// not be asked) and is `after` just after, asked of one handle held open
/// across it. A rename moves the change time on, so the change time that a
/// later change must leave alone is the one after it. False when the file
/// had already changed before the rename, or was written meanwhile. The
/// handle is the same file by itself; what identifies it is not asked again
/// (wine, for one, no longer tells the volume of a renamed file's handle).
bool followRename(archive_host::FileIdentity& recorded, const archive_host::FileIdentity* before,
                  const archive_host::FileIdentity& after);

// A file of the working folder that the run writes, deflated piece by piece
// on other cores while it is written: each piece as soon as the file has
// reached its end, the last one when the file is closed. The pieces wait in
// the spill for the packing, which takes them only for the file as it was
// closed (the same file, size, time and change time). A piece that could
// not be made or kept is deflated again from the file when the packing asks
// for it.
class WrittenFile final : public common::WriteObserver {
 public:
  WrittenFile(PieceDeflaters& deflaters, Spill& spill, std::filesystem::path path)
      : deflaters_(deflaters), spill_(spill), path_(std::move(path)) {}

  void written(uint64_t bytes) override;
  // The file is let go of as soon as its last piece is made.
  void closed(uint64_t bytes) override;

  /// Whether the pieces are those of the file that is `now`.
  bool describes(const archive_host::FileIdentity& now) const;

  /// The run renamed the file, which was `before` just before (none when
  /// that could not be asked) and is `after` now.
  void renamed(const archive_host::FileIdentity* before, const archive_host::FileIdentity& after);

  size_t pieceCount() const { return pieces_.size(); }

  /// Piece `index` with its bytes, once made; deflated again from `file`
  /// (the same file, open) when it could not be made or kept.
  Piece piece(size_t index, const archive_host::ReadOnlyFile& file) const;

 private:
  struct Launched {
    uint64_t offset;
    size_t length;
    bool last;
    std::shared_future<Piece> piece;
  };

  void launch(size_t length, bool last);

  PieceDeflaters& deflaters_;
  Spill& spill_;
  std::filesystem::path path_;
  // Open until closed(), and for the pieces in the making.
  std::shared_ptr<archive_host::ReadOnlyFile> file_;
  std::vector<Launched> pieces_;
  uint64_t launched_ = 0;  // bytes of the pieces launched
  bool broken_ = false;    // no use for the packing
  bool closed_ = false;
  archive_host::FileIdentity made_;  // the file as it was closed
};

// The files deflated while the run writes them, for the packing into one
// new archive: the threads that deflate, and the spill in the new archive's
// temporary folder, which goes when this does.
struct EarlyDeflation {
  // Removes the folder when the spill in it is closed.
  struct Folder {
    std::filesystem::path path;
    ~Folder() { archive_host::removeTree(path); }
  };

  std::filesystem::path archive;  // the new archive, as the packing will name it
  Folder workspace;               // the temporary folder beside it
  Spill spill;
  std::unordered_map<std::string, std::unique_ptr<WrittenFile>> files;  // by place
  PieceDeflaters deflaters;  // stopped first: its threads use the above
};

}  // namespace trevanta
