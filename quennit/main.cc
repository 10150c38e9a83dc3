// The proxy reader: reads the configuration of one proxy per invocation.
#include <iostream>
#include <string>
#include <vector>

#include "common/console.h"
#include "quennit/netwin.h"
#include "quennit/run.h"

// Prepares the console and the socket library, then hands the arguments to the reader, whose
// status becomes the exit code.
int main(int argc, char** argv) {
  common::openMissingStandardFiles();
  std::ios::sync_with_stdio(false);
  const common::Utf8ConsoleOutput utf8;
  common::Console console = common::Console::standard();
  const quennit::NetLibrary sockets;
  if (!sockets.started()) return quennit::reportNetLibraryFailure(console);
  const std::vector<std::string> args = common::programArguments(argc, argv);
  const int status = quennit::runProxyReader(console, args);
  // Without stdio sync, std::cout may still hold text; it goes out here, while `utf8` still
  // exists.
  std::cout.flush();
  return status;
}
