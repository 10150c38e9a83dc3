// One run of the proxy reader: the state that passes between the query,
// the decoding and the export, owned by the run and handed on by reference.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/devconf.h"
#include "common/fixed_table.h"
#include "common/textfile.h"
#include "quennit/netwin.h"
#include "quennit/read_table.h"

namespace quennit {

/// The revision text of the proxy reader.
inline constexpr const char* kRevision = "24FEB2025";

/// Identity objects 0 to kMaxObject are kept.
inline constexpr int kMaxObject = 10;
/// Routing entries 1 to kMaxRoute.
inline constexpr int kMaxRoute = 250;

/// The values kept while the items are decoded, for the export.
struct ProxyValues {
  int32_t node = 0;      // the device's Modbus Plus node
  std::string nodeText;  // its decimal text, in the file names
  common::Octets ipAddress{};
  common::Octets subnetMask{};
  common::Octets defaultGate{};
  common::Octets targetIp{};  // the Ethernet target that the proxy serves
  int32_t legacyOffset = 0;
  int32_t offset1x = 0;
  int32_t offset3x = 0;
  int32_t healthStart = 0;
  int32_t healthTimeout = 0;
  int32_t maintainRegister = 0;  // register 22643 whole
  common::FixedTable<std::array<int32_t, 5>, kMaxRoute> routingPath{"routingPath"};
};

/// The three output files and what is held for them until they exist.
struct ExportFiles {
  common::OutFile log;
  common::OutFile dump;
  common::OutFile conf;
  std::vector<std::string> heldLog;   // lines shown before the log exists
  std::vector<std::string> heldDump;  // dump lines of the rows before the dump exists
  bool etherMbRoutingHead = false;    // table 22002's header is written
  bool globalDataHead = false;        // table 23304's
  bool specificOutsHead = false;      // table 23307's
  bool specificInsHead = false;       // table 23306's
};

struct ProxyRun {
  explicit ProxyRun(common::Console& out) : console(out) {}
  ~ProxyRun() { closeSocket(socket); }
  ProxyRun(const ProxyRun&) = delete;
  ProxyRun& operator=(const ProxyRun&) = delete;

  common::Console& console;

  std::string targetIp;
  int32_t targetPort = 502;
  int32_t targetSlave = 255;
  uint16_t transaction = 0;
  bool verbose = false;
  bool fullListing = false;
  bool interactive = false;

  NetSocket socket = kNoSocket;

  ReadTable item{"item"};
  int32_t itemCount = 0;

  common::FixedTable<std::string, kMaxObject> objectString{"objectString"};
  int32_t objectCount = 0;

  ProxyValues values;
  ExportFiles files;
};

/// "Quennit   " + vendor notice + "         Rev " + revision.
std::string bannerLine();

/// Ends the run with status 1 after `message` (when not empty), the bell
/// and the key wait.
[[noreturn]] void failRun(ProxyRun& run, const std::string& message);

/// Runs the proxy reader with the command line `args` (without the program
/// name) and returns the exit status. The socket library must be started
/// (NetLibrary).
int runProxyReader(common::Console& console, const std::vector<std::string>& args);

/// What main does when the socket library cannot be started: the message,
/// the bell, the key wait; returns the exit status.
int reportNetLibraryFailure(common::Console& console);

}  // namespace quennit
