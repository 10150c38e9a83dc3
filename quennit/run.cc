/*
 * Carries one run from the command line to the exit status. readProxy picks the target, connects,
 * builds the read table, checks the identity, reads the rows and finishes the export, in that
 * order, handing the same ProxyRun to each step. Failures go through failRun, which does not
 * return, so later steps can rely on the earlier ones having succeeded. runProxyReader turns each
 * way of ending into a status.
 */
#include "quennit/run.h"

#include <memory>

#include "common/fatal.h"
#include "quennit/cmdline.h"
#include "quennit/export.h"
#include "quennit/query.h"

namespace quennit {
namespace {

void showHelp(common::Console& console) {
  console.line("  Command line options are:");
  console.line(
      "     a.b.c.d:port for target IP a.b.c.d and Port number (default 192.168.10.55:502)");
  console.line("     -? for Help");
  console.line("  Example:   >quennit 192.168.10.55");
}

// The operator types the address; it is taken as typed.
std::string askTargetIp(common::Console& console) {
  console.clearScreen();
  console.line(bannerLine());
  console.line("");
  console.write("Enter Proxy IP Address");
  std::optional<std::string> answer = console.readLine();
  // Only the end of input is refused here. An empty line is returned as typed and fails later in
  // connectSocket.
  if (!answer) {
    console.line("");
    console.line("ERROR: End of input while waiting for an answer.");
    common::endRun(1);
  }
  return *answer;
}

void selectTarget(ProxyRun& run, const std::vector<std::string>& args) {
  const CommandLine command = parseCommandLine(args);
  if (command.help) {
    showHelp(run.console);
    common::endRunAfterKey(run.console);
  }
  run.targetPort = command.port;
  run.verbose = command.verbose;
  run.fullListing = command.fullListing;
  // With no address on the command line the operator is asked for one, and the run then also waits
  // for a key at its end.
  run.interactive = command.targetIp.empty();
  run.targetIp = run.interactive ? askTargetIp(run.console) : command.targetIp;
}

void connectToTarget(ProxyRun& run) {
  common::Console& console = run.console;
  console.line("TargetIP = " + run.targetIp);
  console.line("TargetPort = " + std::to_string(run.targetPort));
  console.line("TargetSlave = " + std::to_string(run.targetSlave));
  console.write("Connecting to " + run.targetIp + " on port " + std::to_string(run.targetPort) +
                "  Index = " + std::to_string(run.targetSlave) + " ...");
  run.socket = openSocket();
  if (run.socket == kNoSocket) failRun(run, "client: error NetSocket!");
  if (!connectSocket(run.socket, run.targetIp, run.targetPort)) {
    // The handle is cleared before failRun so that ~ProxyRun does not close the same socket a
    // second time.
    closeSocket(run.socket);
    run.socket = kNoSocket;
    failRun(run, "client: error NetConnect!");
  }
}

void readProxy(ProxyRun& run, const std::vector<std::string>& args) {
  run.console.line(bannerLine());
  run.console.line("");
  selectTarget(run, args);
  connectToTarget(run);
  // The table must be filled before readItems, which loops over itemCount rows.
  run.itemCount = buildReadTable(run.item);
  run.console.line("OK");
  checkIdentity(run);
  readItems(run);
  finishExport(run);
  if (run.interactive) failRun(run, "Finished. Press any key to exit.");
}

}  // namespace

std::string bannerLine() {
  return std::string("Quennit   ") + VENDOR_NOTICE + "         Rev " + kRevision;
}

void failRun(ProxyRun& run, const std::string& message) {
  if (!message.empty()) run.console.line(message);
  run.console.bell();
  common::endRunAfterKey(run.console);
}

int runProxyReader(common::Console& console, const std::vector<std::string>& args) {
  // Created outside the try block, so the state outlives the handlers and the socket is closed on
  // return, whichever path is taken.
  auto run = std::make_unique<ProxyRun>(console);
  try {
    readProxy(*run, args);
    console.out().flush();
    return 0;
  } catch (const common::RunEnded& ended) {
    // Each exit path flushes, so that the last messages are out before the status is returned.
    console.out().flush();
    return ended.status;
  } catch (const common::FatalError& error) {
    console.line(error.report());
    console.out().flush();
    return common::kFatalStatus;
  }
}

int reportNetLibraryFailure(common::Console& console) {
  console.line("error: WSAStartup!");
  console.bell();
  console.waitKey();
  return -1;
}

}  // namespace quennit
