// The two platform calls under the receives of netwin.cc; each platform
// file (netwin_posix.cc, netwin_win32.cc) implements them beside the public
// socket calls.
#pragma once

#include <cstdint>

#include "quennit/netwin.h"

namespace quennit {

/// One receive of at most `size` bytes into `buffer`: bytes received, 0 when
/// the peer closed the connection, negative on error.
int32_t receiveSome(NetSocket socket, char* buffer, int32_t size);

/// Waits up to `timeoutMs` for `socket` to have data (or an end) to read:
/// 1 when it has, 0 on timeout, negative on error.
int32_t waitReadable(NetSocket socket, int32_t timeoutMs);

}  // namespace quennit
