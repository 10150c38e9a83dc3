// POSIX sockets behind the socket layer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "quennit/netwin.h"
#include "quennit/netwin_platform.h"

namespace quennit {
namespace {

// The handle holds a file descriptor on this platform, so narrowing it back to int loses nothing.
int fd(NetSocket socket) { return static_cast<int>(socket); }

}  // namespace

// POSIX sockets need no start-up; MSG_NOSIGNAL on every send keeps a closed
// peer from raising SIGPIPE.
NetLibrary::NetLibrary() : started_(true) {}
NetLibrary::~NetLibrary() = default;

NetSocket openSocket() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  return s < 0 ? kNoSocket : static_cast<NetSocket>(s);
}

bool connectSocket(NetSocket socket, std::string_view ip, int32_t port) {
  // Checked before the cast to 16 bits, which would wrap: 65538 would become port 2.
  if (port < 1 || port > 65535) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string text(ip);
  if (inet_pton(AF_INET, text.c_str(), &address.sin_addr) != 1) return false;
  return ::connect(fd(socket), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void closeSocket(NetSocket socket) {
  // Passing over kNoSocket lets a caller close a handle that was never opened.
  if (socket != kNoSocket) ::close(fd(socket));
}

int32_t sendString(NetSocket socket, const std::string& data) {
  if (data.empty()) return 0;
  const std::vector<char> buffer(data.begin(), data.end());
  const ssize_t sent = ::send(fd(socket), buffer.data(), buffer.size(), MSG_NOSIGNAL);
  return static_cast<int32_t>(sent);
}

int32_t receiveSome(NetSocket socket, char* buffer, int32_t size) {
  ssize_t got;
  do {
    got = ::recv(fd(socket), buffer, static_cast<size_t>(size), 0);
  } while (got < 0 && errno == EINTR);
  return static_cast<int32_t>(got);
}

int32_t waitReadable(NetSocket socket, int32_t timeoutMs) {
  pollfd entry{};
  entry.fd = fd(socket);
  entry.events = POLLIN;
  const int result = ::poll(&entry, 1, timeoutMs);
  // An interrupted wait counts as a timeout: receiveFrame then checks its deadline and waits only
  // for the time left, where a retry here with the full timeoutMs could overrun it.
  if (result < 0) return errno == EINTR ? 0 : -1;
  return result;
}

}  // namespace quennit
