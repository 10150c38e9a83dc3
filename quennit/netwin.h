// The client's socket layer: one blocking TCP connection that carries byte
// strings. Only this header is seen by the rest of the program; the
// platform's socket calls stand behind it in netwin_posix.cc and
// netwin_win32.cc (Winsock), so no platform type leaks upward.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quennit {

/// A connection handle; kNoSocket when there is none.
using NetSocket = std::intptr_t;
inline constexpr NetSocket kNoSocket = -1;

/// Largest number of bytes one receive takes.
inline constexpr int32_t kReceiveBufferSize = 65536;

/// How long a whole Modbus/TCP reply may take to arrive.
inline constexpr int32_t kReplyTimeoutMs = 5000;

/// The platform's socket library, started for the whole program: created
/// first thing in main and stopped when main returns.
class NetLibrary {
 public:
  NetLibrary();
  ~NetLibrary();
  NetLibrary(const NetLibrary&) = delete;
  NetLibrary& operator=(const NetLibrary&) = delete;

  /// False when the library could not be started.
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

/// A new IPv4 stream socket, or kNoSocket.
NetSocket openSocket();

/// Connects `socket` to the dotted IPv4 address `ip` and `port`. False when
/// the connection fails, when `ip` is not a dotted IPv4 address or when
/// `port` is outside 1 to 65535 (nothing is then sent anywhere).
bool connectSocket(NetSocket socket, std::string_view ip, int32_t port);

void closeSocket(NetSocket socket);

/// Sends all bytes of `data` in one send call and returns its result (bytes
/// sent, negative on error). An empty string sends nothing and gives 0. A
/// send to a peer that has closed the connection is an error, never a
/// signal.
int32_t sendString(NetSocket socket, const std::string& data);

/// Empties `data`, receives once (at most kReceiveBufferSize bytes) and
/// appends what arrived. Returns the receive result: bytes received, 0 when
/// the peer closed the connection, negative on error.
int32_t receiveString(NetSocket socket, std::string& data);

/// Empties `data` and receives one whole Modbus/TCP frame into it: the
/// header up to its length field, then as many bytes as the length field
/// says, over as many receives as it takes, never more than the frame.
/// Returns the number of bytes received; 0 when the peer closed the
/// connection before sending anything; when it closes within the frame, the
/// bytes that came (a short frame). Negative on a receive error or when the
/// frame is not complete within `timeoutMs` milliseconds.
int32_t receiveFrame(NetSocket socket, std::string& data, int32_t timeoutMs = kReplyTimeoutMs);

}  // namespace quennit
