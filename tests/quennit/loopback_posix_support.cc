/*
 * Drives the test's end of a loopback connection with plain POSIX calls. A listener comes first,
 * connections are accepted from it, and bytes then move over those; a descriptor travels as a
 * Peer, and whoever holds it closes it.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "quennit/loopback.h"

namespace quennit::testing {
namespace {

int fd(Peer socket) { return static_cast<int>(socket); }

}  // namespace

Peer listenLoopback(int& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) throw std::runtime_error("socket");
  int on = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // The port stays 0 from the braces, which makes bind pick a free one; getsockname then writes
  // the chosen port over it.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 4) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener);
    throw std::runtime_error("bind");
  }
  port = ntohs(address.sin_port);
  return listener;
}

bool readableWithin(Peer socket, int ms) {
  pollfd entry{fd(socket), POLLIN, 0};
  // A timeout gives 0 and an error -1, so both read as not ready.
  return ::poll(&entry, 1, ms) > 0;
}

Peer acceptPeer(Peer listener) {
  const int connection = ::accept(fd(listener), nullptr, nullptr);
  return connection < 0 ? kNoPeer : connection;
}

int receivePeer(Peer socket, char* buffer, int size) {
  return static_cast<int>(::recv(fd(socket), buffer, static_cast<size_t>(size), 0));
}

bool sendPeer(Peer socket, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // send may take only part of the data, so the loop goes on from `sent`. MSG_NOSIGNAL turns a
    // closed connection into an error result instead of SIGPIPE.
    const ssize_t n = ::send(fd(socket), data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

void closePeer(Peer socket) {
  if (socket != kNoPeer) ::close(fd(socket));
}

}  // namespace quennit::testing
