/*
 * Drives the test's end of a loopback connection with plain Winsock calls. The flow is listen,
 * accept, receive or send, and close, with SOCKET values carried as Peer. The socket calls need
 * Winsock running, which the NetLibrary constant at namespace scope is there for.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "quennit/loopback.h"
#include "quennit/netwin.h"

namespace quennit::testing {
namespace {

SOCKET handle(Peer socket) { return static_cast<SOCKET>(socket); }

// Winsock is started for the whole test program, as the program's main
// starts it for the whole run.
const NetLibrary kWinsock;

}  // namespace

Peer listenLoopback(int& port) {
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener == INVALID_SOCKET) throw std::runtime_error("socket");
  // Port 0 from the braces asks bind for a free port, which getsockname then reports in network
  // byte order.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::closesocket(listener);
    throw std::runtime_error("bind");
  }
  port = ntohs(address.sin_port);
  return static_cast<Peer>(listener);
}

bool readableWithin(Peer socket, int ms) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(handle(socket), &readable);
  // select wants seconds and microseconds apart: 1500 ms becomes 1 s and 500000 us.
  timeval timeout{ms / 1000, (ms % 1000) * 1000};
  // Winsock ignores the first argument. A timeout gives 0 and an error is negative, so neither
  // counts as readable.
  return ::select(0, &readable, nullptr, nullptr, &timeout) > 0;
}

Peer acceptPeer(Peer listener) {
  const SOCKET connection = ::accept(handle(listener), nullptr, nullptr);
  return connection == INVALID_SOCKET ? kNoPeer : static_cast<Peer>(connection);
}

int receivePeer(Peer socket, char* buffer, int size) {
  return ::recv(handle(socket), buffer, size, 0);
}

bool sendPeer(Peer socket, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const int n =
        ::send(handle(socket), data.data() + sent, static_cast<int>(data.size() - sent), 0);
    // A send may take part of the data; only an error or no progress ends the loop early.
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void closePeer(Peer socket) {
  if (socket != kNoPeer) ::closesocket(handle(socket));
}

}  // namespace quennit::testing
