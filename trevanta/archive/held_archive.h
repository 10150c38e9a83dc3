// The input archive held open through the expansion and the packing, and the
// SHA-256 of its bytes taken as the expansion reads them.
#pragma once

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "common/sha256.h"
#include "trevanta/archive/host.h"
#include "trevanta/archive/support.h"

namespace trevanta {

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
  bool open(const std::filesystem::path& path, std::string& error);

  zip_t* zip() const { return zip_.get(); }

  /// Ends the SHA-256 of the archive's bytes, taken as the expansion read
  /// them: what it did not read in order from the start (the central
  /// directory, which is read first; members that lie behind the project
  /// in the file) is read now. False with a reason when the archive ends
  /// before the size it had when it was opened.
  bool finishDigest(std::string& error);
  /// The archive's size when it was opened and, after finishDigest, the
  /// SHA-256 of its bytes.
  uint64_t size() const { return identity_.size; }
  const common::Sha256Digest& digest() const { return digest_; }

  /// Whether the archive is still the file it was when it was opened: of
  /// the same size and last written at the same time.
  bool unchanged() const;

 private:
  static zip_int64_t callback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd);
  zip_int64_t command(void* data, zip_uint64_t length, zip_source_cmd_t cmd);
  zip_int64_t read(char* out, zip_uint64_t wanted);
  void hash(uint64_t at, const char* bytes, uint64_t count);

  static constexpr size_t kAheadBytes = size_t{1} << 18;

  archive_host::ReadOnlyFile file_;
  archive_host::FileIdentity identity_;  // when it was opened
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

}  // namespace trevanta
