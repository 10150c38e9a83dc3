/*
 * Computes SHA-256 digests of bytes in memory or of a file. update() cuts what it is given into
 * blocks of 64 bytes, keeps an unfinished one in block_ and passes whole ones to the compression
 * routine chosen by the constructor. digest() sends the padding through update() as well, reads
 * the result out of state_ and resets the object. Both routines take and leave the state as eight
 * words in the order a to h, so they are interchangeable.
 */
#include "common/sha256.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "common/host_file.h"

#if defined(__GNUC__) && defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace common {
namespace {

// One constant per round, in round order; the vector routine loads them four at a time from the
// same table.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must be from 1 to 31: with 0 the left shift would be by 32 bits, which is undefined for a
// 32-bit value.
constexpr uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// One block of 64 bytes into the state.
void compressBlock(uint32_t* state, const uint8_t* block) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Put together byte by byte as big-endian, whatever the host's byte order: the bytes 01 02 03
    // 04 give 0x01020304.
    w[i] = (uint32_t{block[4 * i]} << 24) | (uint32_t{block[4 * i + 1]} << 16) |
           (uint32_t{block[4 * i + 2]} << 8) | uint32_t{block[4 * i + 3]};
  }
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // The sums here and in the rounds are meant to wrap modulo 2^32, which unsigned arithmetic
    // guarantees.
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t t1 =
        h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // The rounds' result is added to the state the block began with, not put in its place; this
  // chains each block to those before it.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

// Blocks one after the other into the state.
void compressPortable(uint32_t* state, const uint8_t* blocks, size_t count) {
  for (; count > 0; --count, blocks += 64) compressBlock(state, blocks);
}

#if defined(__GNUC__) && defined(__x86_64__)
// The same compression with the processor's SHA instructions: four rounds
// per step, the message schedule worked out alongside.
__attribute__((target("sha,sse4.1"))) void compressShaInstructions(uint32_t* state,
                                                                   const uint8_t* blocks,
                                                                   size_t count) {
  // Reverses the bytes within each 32-bit word, since the load is little-endian and the message
  // words are big-endian.
  const __m128i order = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // The SHA instructions want the state as two vectors, a b e f and c d g h from the highest lane
  // down. These shuffles regroup the array once before the loop, and those after the loop put it
  // back in the order a to h.
  __m128i cdab = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0xB1);
  __m128i cdgh =
      _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4)), 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, cdgh, 8);
  // Until this blend the variable holds e f g h, which the line above still needs, so the two
  // cannot change places.
  cdgh = _mm_blend_epi16(cdgh, cdab, 0xF0);
  for (; count > 0; --count, blocks += 64) {
    const __m128i abefBefore = abef;
    const __m128i cdghBefore = cdgh;
    // A ring of four vectors holds the last 16 schedule words; step g uses w[g % 4], which is
    // later overwritten with the words for step g + 4.
    __m128i w[4];
    for (int g = 0; g < 16; ++g) {
      __m128i& now = w[g % 4];
      if (g < 4) {
        now = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * g)),
                               order);
      }
      __m128i message =
          _mm_add_epi32(now, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g)));
      // Each call does two rounds with the two low words of message. Its result is the new a b e
      // f, and the old a b e f serves as the new c d g h, so the variables swap roles here and
      // swap back at the second call.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
      // Completes the words of step g + 1. At g = 3 these are words 16 to 19: the alignr picks
      // words 9 to 12, the ones seven places back, and msg2 adds the part that depends on the
      // words two places back.
      if (g >= 3 && g <= 14) {
        __m128i& next = w[(g + 1) % 4];
        next = _mm_add_epi32(next, _mm_alignr_epi8(now, w[(g + 3) % 4], 4));
        next = _mm_sha256msg2_epu32(next, now);
      }
      message = _mm_shuffle_epi32(message, 0x0E);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
      // Begins the words of step g + 3 in the place of the oldest vector that is no longer needed.
      // This has to follow the block above, which still reads that vector's plain words.
      if (g >= 1 && g <= 12) {
        __m128i& before = w[(g + 3) % 4];
        before = _mm_sha256msg1_epu32(before, now);
      }
    }
    abef = _mm_add_epi32(abef, abefBefore);
    cdgh = _mm_add_epi32(cdgh, cdghBefore);
  }
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
}

bool hasShaInstructions() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
  // SSSE3 is needed for the byte shuffle and alignr, SSE4.1 for the blend. A processor without one
  // of the queried CPUID leaves counts as having no SHA instructions.
  const bool ssse3 = (c >> 9) & 1;
  const bool sse41 = (c >> 19) & 1;
  if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
  return ssse3 && sse41 && ((b >> 29) & 1) != 0;
}
#else
// Lets the constructor compile unchanged on other targets, where both of its choices are the
// portable code.
constexpr auto* compressShaInstructions = compressPortable;
bool hasShaInstructions() { return false; }
#endif

}  // namespace

Sha256::Sha256(Engine engine) {
  // The processor is asked once, when the first object is made; the initialization of a local
  // static is thread-safe.
  static const Compress fastest = hasShaInstructions() ? compressShaInstructions : compressPortable;
  compress_ = engine == Engine::Fastest ? fastest : compressPortable;
  reset();
}

void Sha256::reset() {
  state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
            0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  filled_ = 0;
  total_ = 0;
}

void Sha256::update(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  total_ += size;
  // Between calls filled_ is below 64. With 60 bytes held and 100 given, 4 complete the block, 64
  // are compressed in place and 32 are kept.
  if (filled_ > 0) {
    const size_t n = std::min(size, block_.size() - filled_);
    std::memcpy(block_.data() + filled_, bytes, n);
    filled_ += n;
    bytes += n;
    size -= n;
    // Going on from here would set filled_ to 0 at the end and lose the partial block.
    if (filled_ < block_.size()) return;
    compress_(state_.data(), block_.data(), 1);
    filled_ = 0;
  }
  // Whole blocks straight from the caller's bytes.
  const size_t whole = size / block_.size();
  compress_(state_.data(), bytes, whole);
  bytes += whole * block_.size();
  size -= whole * block_.size();
  if (size > 0) std::memcpy(block_.data(), bytes, size);
  filled_ = size;
}

Sha256Digest Sha256::digest() {
  // The message is padded with a one bit, zeros, and its length in bits
  // as 64 bits, big-endian, to a whole number of blocks.
  const uint64_t bits = total_ * 8;
  uint8_t padding[72] = {0x80};
  // Counts the 0x80 byte too and leaves 8 bytes for the length. With filled_ at 3 it is 53, and 3
  // + 53 + 8 makes one block; at 56 the length no longer fits, so it is 64, and 64 + 8 is the most
  // that padding must hold.
  const size_t zeros = (filled_ < 56 ? 56 : 120) - filled_;
  for (size_t i = 0; i < 8; ++i) {
    padding[zeros + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  }
  // Adds to total_ as well, which is why the bit count was taken before. The message now ends on a
  // block boundary, so state_ is final.
  update(padding, zeros + 8);
  Sha256Digest digest;
  for (size_t i = 0; i < state_.size(); ++i) {
    for (size_t k = 0; k < 4; ++k) {
      digest[4 * i + k] = static_cast<uint8_t>(state_[i] >> (24 - 8 * k));
    }
  }
  reset();
  return digest;
}

std::string hexText(const Sha256Digest& digest) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * digest.size());
  for (uint8_t byte : digest) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0f];
  }
  return text;
}

std::string sha256Hex(std::string_view text) {
  Sha256 sha;
  sha.update(text);
  return hexText(sha.digest());
}

std::optional<Sha256Digest> sha256OfFile(const std::filesystem::path& path) {
  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  const std::unique_ptr<std::FILE, Closer> file(openHostFile(path, "rb"));
  if (!file) return std::nullopt;
  // A multiple of 64 bytes, so full reads are compressed straight from this buffer without passing
  // through block_.
  std::vector<char> buffer(size_t{1} << 18);
  Sha256 sha;
  for (;;) {
    const size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    sha.update(buffer.data(), got);
    // fread returns less than asked only at the end or on an error; the check after the loop keeps
    // the digest of a partly read file from being returned.
    if (got < buffer.size()) break;
  }
  if (std::ferror(file.get()) != 0) return std::nullopt;
  return sha.digest();
}

}  // namespace common
