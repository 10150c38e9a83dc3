#include "quennit/netwin.h"

#include <chrono>
#include <vector>

#include "quennit/netwin_platform.h"

namespace quennit {
namespace {

// Bytes of the frame header up to and including the length field
// (transaction, protocol, length); the length counts the bytes after it.
constexpr int32_t kLengthEnd = 6;

}  // namespace

int32_t receiveString(NetSocket socket, std::string& data) {
  data.clear();
  std::vector<char> buffer(kReceiveBufferSize);
  const int32_t got = receiveSome(socket, buffer.data(), kReceiveBufferSize);
  if (got > 0) data.append(buffer.data(), static_cast<size_t>(got));
  return got;
}

int32_t receiveFrame(NetSocket socket, std::string& data, int32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // Received straight into `data`, which grows to the frame's size: no
  // buffer of the largest frame is made and cleared for every reply.
  data.clear();
  int32_t wanted = kLengthEnd;
  int32_t have = 0;
  bool lengthKnown = false;
  int32_t result = 0;
  while (have < wanted) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      result = -1;
      break;
    }
    const int32_t ready = waitReadable(socket, static_cast<int32_t>(left.count()));
    if (ready < 0) {
      result = -1;
      break;
    }
    if (ready == 0) continue;  // the deadline is checked again above
    const int32_t missing = wanted - have;
    data.resize(static_cast<size_t>(wanted));
    const int32_t got = receiveSome(socket, data.data() + have,
                                    missing < kReceiveBufferSize ? missing : kReceiveBufferSize);
    if (got < 0) {
      result = got;
      break;
    }
    if (got == 0) break;  // closed: what came is the reply
    have += got;
    if (!lengthKnown && have >= kLengthEnd) {
      lengthKnown = true;
      const int32_t length =
          (static_cast<unsigned char>(data[4]) << 8) | static_cast<unsigned char>(data[5]);
      wanted = kLengthEnd + length;
    }
  }
  data.resize(static_cast<size_t>(have));
  return result < 0 ? result : have;
}

}  // namespace quennit
