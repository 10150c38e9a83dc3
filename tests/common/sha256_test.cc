#include "common/sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace common {
namespace {

const std::string kMillionA(1000000, 'a');

TEST(Sha256Test, StandardExamples) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 448 bits: the padding takes a block of its own.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {kMillionA, "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sha256Hex(c.message), c.digest) << c.message.size() << " bytes";
    // The portable code, whatever the processor has.
    Sha256 portable(Sha256::Engine::Portable);
    portable.update(c.message);
    EXPECT_EQ(hexText(portable.digest()), c.digest) << c.message.size() << " bytes, portable";
  }
}

// The stream may come in pieces of any size, across block boundaries or
// not, and an object gives the next digest afresh; so do both engines.
TEST(Sha256Test, PiecesGiveTheDigestOfTheWhole) {
  const char* expected = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
  for (const Sha256::Engine engine : {Sha256::Engine::Fastest, Sha256::Engine::Portable}) {
    Sha256 sha(engine);
    for (const size_t piece : {size_t{1}, size_t{55}, size_t{64}, size_t{65}, size_t{4093}}) {
      for (size_t at = 0; at < kMillionA.size(); at += piece) {
        sha.update(kMillionA.data() + at, std::min(piece, kMillionA.size() - at));
      }
      EXPECT_EQ(hexText(sha.digest()), expected) << piece;
    }
    sha.update("abc");
    EXPECT_EQ(hexText(sha.digest()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  }
}

}  // namespace
}  // namespace common
