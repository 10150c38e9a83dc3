// Winsock behind the socket layer.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <vector>

#include "quennit/netwin.h"
#include "quennit/netwin_platform.h"

namespace quennit {
namespace {

// NetSocket is the type the rest of the program passes around; it is turned back into a SOCKET
// only at the Winsock calls.
SOCKET handle(NetSocket socket) { return static_cast<SOCKET>(socket); }

}  // namespace

// Winsock 1.1 is asked for, as the program has always done; it serves every
// call made here.
NetLibrary::NetLibrary() {
  WSADATA data;
  started_ = WSAStartup(MAKEWORD(1, 1), &data) == 0;
}

// Winsock wants one WSACleanup for each successful WSAStartup, so a failed start is not undone.
NetLibrary::~NetLibrary() {
  if (started_) WSACleanup();
}

NetSocket openSocket() {
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  return s == INVALID_SOCKET ? kNoSocket : static_cast<NetSocket>(s);
}

bool connectSocket(NetSocket socket, std::string_view ip, int32_t port) {
  // Checked before the narrowing below: port 66038 cast to u_short would wrap to 502.
  if (port < 1 || port > 65535) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  // inet_pton needs a terminated string, which a string_view does not promise. It takes dotted
  // IPv4 text, so a host name or an empty string makes this return false.
  const std::string text(ip);
  if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) return false;
  return ::connect(handle(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
         0;
}

void closeSocket(NetSocket socket) {
  // ~ProxyRun closes its socket even when none was opened, so kNoSocket has to be accepted.
  if (socket != kNoSocket) ::closesocket(handle(socket));
}

int32_t sendString(NetSocket socket, const std::string& data) {
  if (data.empty()) return 0;
  const std::vector<char> buffer(data.begin(), data.end());
  return ::send(handle(socket), buffer.data(), static_cast<int>(buffer.size()), 0);
}

int32_t receiveSome(NetSocket socket, char* buffer, int32_t size) {
  return ::recv(handle(socket), buffer, size, 0);
}

int32_t waitReadable(NetSocket socket, int32_t timeoutMs) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(handle(socket), &readable);
  timeval timeout{};
  timeout.tv_sec = timeoutMs / 1000;
  // 1500 ms becomes 1 s and 500000 us.
  timeout.tv_usec = (timeoutMs % 1000) * 1000;
  // Winsock ignores the first argument. The result is 1 when data can be read and 0 on timeout.
  const int result = ::select(0, &readable, nullptr, nullptr, &timeout);
  return result < 0 ? -1 : result;
}

}  // namespace quennit
