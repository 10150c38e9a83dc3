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

int32_t NETRECEIVESTRING(NetSocket socket, std::string& data) {
  data.clear();
  std::vector<char> buffer(kReceiveBufferSize);
  const int32_t got = receiveSome(socket, buffer.data(), kReceiveBufferSize);
  if (got > 0) data.append(buffer.data(), static_cast<size_t>(got));
  return got;
}

int32_t receiveFrame(NetSocket socket, std::string& data, int32_t timeoutMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  data.clear();
  int32_t wanted = kLengthEnd;
  bool lengthKnown = false;
  std::vector<char> buffer(kReceiveBufferSize);
  while (static_cast<int32_t>(data.size()) < wanted) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return -1;
    const int32_t ready = waitReadable(socket, static_cast<int32_t>(left.count()));
    if (ready < 0) return -1;
    if (ready == 0) continue;  // the deadline is checked again above
    const int32_t missing = wanted - static_cast<int32_t>(data.size());
    const int32_t got = receiveSome(socket, buffer.data(),
                                    missing < kReceiveBufferSize ? missing : kReceiveBufferSize);
    if (got < 0) return got;
    if (got == 0) break;  // closed: what came is the reply
    data.append(buffer.data(), static_cast<size_t>(got));
    if (!lengthKnown && static_cast<int32_t>(data.size()) >= kLengthEnd) {
      lengthKnown = true;
      const int32_t length =
          (static_cast<unsigned char>(data[4]) << 8) | static_cast<unsigned char>(data[5]);
      wanted = kLengthEnd + length;
    }
  }
  return static_cast<int32_t>(data.size());
}

}  // namespace quennit
