// SHA-256 of a stream of bytes, taken in pieces of any size: the digest that
// identifies an archive or a file in the review, shown as 64 lower-case
// hexadecimal digits.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace common {

/// The 32 bytes of a SHA-256 digest.
using Sha256Digest = std::array<uint8_t, 32>;

/// A SHA-256 being taken: update() with the bytes in order, then digest()
/// once; after digest() it starts afresh.
class Sha256 {
 public:
  /// How the blocks are compressed: with the processor's SHA instructions
  /// where it has them, or by the portable code alone.
  enum class Engine { Fastest, Portable };

  explicit Sha256(Engine engine = Engine::Fastest);

  void update(const void* data, size_t size);
  void update(std::string_view text) { update(text.data(), text.size()); }
  /// The digest of every byte given since the start; the object is reset.
  Sha256Digest digest();

 private:
  using Compress = void (*)(uint32_t* state, const uint8_t* blocks, size_t count);

  void reset();

  Compress compress_;
  std::array<uint32_t, 8> state_{};
  std::array<uint8_t, 64> block_{};  // the bytes of the block not yet compressed
  size_t filled_ = 0;                // of block_
  uint64_t total_ = 0;               // bytes given
};

/// The digest as 64 lower-case hexadecimal digits.
std::string hexText(const Sha256Digest& digest);

/// The SHA-256 of `text`, as hexText gives it.
std::string sha256Hex(std::string_view text);

/// The SHA-256 of the file `path` (opened as openHostFile opens it), read
/// once from its start to its end; none when it cannot be read.
std::optional<Sha256Digest> sha256OfFile(const std::filesystem::path& path);

}  // namespace common
