// Fuzz target: the proxy reader's handling of replies. The input is what
// the proxy sends on the connection, as one stream: the identity reply, then
// one reply per register item. The run's connection is one end of a local
// socket pair; the other end is written with the input and closed for
// writing, so the reader meets the end of the connection where the input
// ends, and a thread takes the requests from it until the run closes its
// end. The run writes its files in a temporary folder.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "common/console.h"
#include "common/fatal.h"
#include "fuzz/work_folder.h"
#include "quennit/export.h"
#include "quennit/query.h"
#include "quennit/read_table.h"
#include "quennit/run.h"

namespace {

// Writes what the socket takes at once: an input beyond its buffer is cut.
void offer(int socket, const uint8_t* data, size_t size) {
  fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) | O_NONBLOCK);
  while (size > 0) {
    const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
    if (sent <= 0) break;
    data += sent;
    size -= static_cast<size_t>(sent);
  }
  ::shutdown(socket, SHUT_WR);
}

// Takes what the reader sends until it closes its end.
void drain(int socket) {
  fcntl(socket, F_SETFL, fcntl(socket, F_GETFL) & ~O_NONBLOCK);
  char requests[4096];
  while (::recv(socket, requests, sizeof requests, 0) > 0) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::workInTemporaryFolder("proxy_reply_fuzz");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) std::abort();
  offer(ends[1], data, size);
  std::thread proxy(drain, ends[1]);

  std::ostringstream out;
  std::istringstream in;
  common::Console console(out, in, out);
  auto run = std::make_unique<quennit::ProxyRun>(console);
  run->targetIp = "127.0.0.1";
  run->verbose = true;
  run->socket = ends[0];  // closed with the run
  run->itemCount = quennit::buildReadTable(run->item);
  try {
    quennit::checkIdentity(*run);
    quennit::readItems(*run);
    quennit::finishExport(*run);
  } catch (const common::RunEnded&) {
  } catch (const common::FatalError&) {
  }
  run.reset();
  proxy.join();
  ::close(ends[1]);
  return 0;
}
