// Loopback sockets for the far end of the proxy reader's connections in the
// tests: a listener on 127.0.0.1 at a port the system picks and the raw
// calls on the connections it accepts, made without the program's own
// socket layer (loopback_posix_support.cc, loopback_win32_support.cc).
#pragma once

#include <cstdint>
#include <string>

namespace quennit::testing {

using Peer = std::intptr_t;
inline constexpr Peer kNoPeer = -1;

/// A socket listening on 127.0.0.1 at a port the system picks, which is
/// put into `port`. Throws when there is none.
Peer listenLoopback(int& port);

/// Whether `socket` has a connection or data (or an end) to take within
/// `ms` milliseconds.
bool readableWithin(Peer socket, int ms);

/// The next connection of `listener`, or kNoPeer.
Peer acceptPeer(Peer listener);

/// One receive into `buffer`: bytes received, 0 at the end, negative on
/// error.
int receivePeer(Peer socket, char* buffer, int size);

/// Sends all of `data`; false when a send fails (never a signal).
bool sendPeer(Peer socket, const std::string& data);

void closePeer(Peer socket);

}  // namespace quennit::testing
