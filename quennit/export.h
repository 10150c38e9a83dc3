// The proxy reader's three output files: the log of every decoded value,
// the register dump and the HVX6 configuration file, written while the
// items are read.
#pragma once

#include <cstdint>
#include <string>

#include "common/devconf.h"
#include "quennit/run.h"

namespace quennit {

/// The console line `text`, also written to the log (held until the log
/// exists).
void showLine(ProxyRun& run, const std::string& text);

/// A line of the register dump (held until the dump exists).
void dumpLine(ProxyRun& run, const std::string& text);

/// Creates the log, the register dump and the configuration file, named
/// after the target address and the node, and writes their headers and the
/// held lines. A file that cannot be created ends the run with status 1.
void openExportFiles(ProxyRun& run);

/// At the second register of "Default Gate": tables 22005 to 22201.
void writeAddressTables(ProxyRun& run);

/// At the second register of "Target IP Address": table 22004.
void writeTcpRoutingTable(ProxyRun& run);

/// For a listed routing entry `n`: the header of table 22002 the first time,
/// then the entry's lines when its path is not empty.
void writeRoutingEntry(ProxyRun& run, int32_t n);

/// At the second register of "Global Data Output": tables 22301, 22302,
/// 23303 and the header of 23304.
void writeProxyTables(ProxyRun& run);

/// The Peer Cop entries of the configuration file.
void writeGlobalOutput(ProxyRun& run, const common::PeerEntry& entry);
void writeGlobalInput(ProxyRun& run, int32_t node, int32_t subfield,
                      const common::PeerEntry& entry);
void writeSpecificOutput(ProxyRun& run, int32_t node, const common::PeerEntry& entry);
void writeSpecificInput(ProxyRun& run, int32_t node, const common::PeerEntry& entry);

/// After the last row: tables 12302 and 3000, "[End]", and the files closed.
void finishExport(ProxyRun& run);

}  // namespace quennit
