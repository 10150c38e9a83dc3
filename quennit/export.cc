/*
 * Writes the log, the register dump and the configuration file of a run while the registers are
 * still being read. Log and dump lines that come before openExportFiles are held in run.files and
 * written, in order, once the files are open. The table writers append straight to the
 * configuration file, so the order of the calls is the order of its tables. Flags in run.files let
 * rows that share a table write its head once, and finishExport adds the closing tables and closes
 * the three files.
 */
#include "quennit/export.h"

#include <cerrno>
#include <ctime>

#include "common/number.h"
#include "common/text.h"

namespace quennit {
namespace {

using common::LineSink;

// Together these bits are 0x801F; with kMaintainFlag added the value becomes 0x809F.
constexpr int32_t kAlwaysFlags = 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x8000;
constexpr int32_t kMaintainFlag = 0x0080;

std::string twoDigits(int value) { return common::zeroPadded(std::to_string(value), 2); }

// "# Extract Date MM-DD-YYYY  at HH:MM:SS" for the local time now.
std::string extractDateLine() {
  const std::time_t now = std::time(nullptr);
  // localtime returns a pointer to storage that a later call may overwrite, so the result is
  // copied.
  const std::tm local = *std::localtime(&now);
  // tm_mon counts from 0 and tm_year from 1900: a month of 0 prints as 01, a year of 124 as 2024.
  return "# Extract Date " + twoDigits(local.tm_mon + 1) + "-" + twoDigits(local.tm_mday) + "-" +
         std::to_string(local.tm_year + 1900) + "  at " + twoDigits(local.tm_hour) + ":" +
         twoDigits(local.tm_min) + ":" + twoDigits(local.tm_sec);
}

std::string programText() {
  return std::string("Quennit.exe  ") + VENDOR_NOTICE + "    Rev " + kRevision;
}

// H2 to H5 of the file headers.
void writeExtractLines(ProxyRun& run, LineSink& file, const std::string& dateLine) {
  file.line(dateLine);
  file.line("#   Vendor Name: " + run.objectString[0]);
  file.line("#  Product Code: " + run.objectString[1]);
  file.line("#       Version: " + run.objectString[2]);
}

void openOne(ProxyRun& run, common::OutFile& file, const std::string& name) {
  if (file.open(name)) {
    // Goes to the console alone and not through showLine, so the messages about the files stay out
    // of the log.
    run.console.line("  Log file '" + name + "' open successful...");
    return;
  }
  // Copied before the console output, which may itself change errno.
  const int error = errno;
  run.console.line("  ERROR: Log file '" + name + "' open FAIL... Err = " + std::to_string(error));
  run.files.log.close();
  common::endRunAfterKey(run.console);
}

// An empty line and the head of `table`.
void startTable(ProxyRun& run, const common::DevTable& table) {
  run.files.conf.line("");
  common::writeTableHead(run.files.conf, table);
}

// The head of a table that a group of rows writes once: the first row that
// is decoded writes it.
void startTableOnce(ProxyRun& run, bool& written, const common::DevTable& table) {
  if (written) return;
  startTable(run, table);
  written = true;
}

}  // namespace

void showLine(ProxyRun& run, const std::string& text) {
  run.console.line(text);
  if (run.files.log.isOpen()) {
    run.files.log.line(text);
  } else {
    run.files.heldLog.push_back(text);
  }
}

void dumpLine(ProxyRun& run, const std::string& text) {
  if (run.files.dump.isOpen()) {
    run.files.dump.line(text);
  } else {
    run.files.heldDump.push_back(text);
  }
}

void openExportFiles(ProxyRun& run) {
  ExportFiles& files = run.files;
  const std::string base =
      "Proxy_" + common::underscoredIp(run.targetIp) + "_Node_" + run.values.nodeText;
  // Taken once, so the three headers carry the same time even when the clock moves on between the
  // openings.
  const std::string dateLine = extractDateLine();

  openOne(run, files.log, base + ".txt");
  files.log.line("# " + programText());
  writeExtractLines(run, files.log, dateLine);
  files.log.line("# ");
  // The held lines go in after the header and before any new line, which keeps the log in the
  // order in which the lines were shown.
  for (const std::string& line : files.heldLog) files.log.line(line);
  files.heldLog.clear();

  openOne(run, files.dump, base + ".reg");
  files.dump.line("# " + programText());
  writeExtractLines(run, files.dump, dateLine);
  common::writeRegisterDumpHead(files.dump);
  for (const std::string& line : files.heldDump) files.dump.line(line);
  files.heldDump.clear();

  openOne(run, files.conf, base + "_Partial_Restore.hvx6");
  common::writeFileHeader(files.conf);
  files.conf.line("# Using " + programText());
  writeExtractLines(run, files.conf, dateLine);
  files.conf.line("");
  files.conf.line("");
  common::writeEtherConfig(files.conf);
  startTable(run, common::kEtherMbOffsets);
  files.conf.line("");
  common::writeEtherTcpSettings(files.conf);
}

// The addresses and the node must already be decoded in run.values: they are written out here and
// not revised later.
void writeAddressTables(ProxyRun& run) {
  common::OutFile& conf = run.files.conf;
  const ProxyValues& v = run.values;
  conf.line("");
  common::writeEtherIpTable(conf, v.ipAddress, v.subnetMask, v.defaultGate);
  startTable(run, common::kEtherIoScanner);
  for (int port = 1; port <= 2; ++port) {
    conf.line("");
    common::writePortConfig(conf, port);
    conf.line("");
    common::writePortMbRouting(conf, port, v.node);
    startTable(run, port == 1 ? common::kPort1MbOffsets : common::kPort2MbOffsets);
    startTable(run, port == 1 ? common::kPort1Autoscan : common::kPort2Autoscan);
  }
  conf.line("");
  common::writeBackplaneConfig(conf);
}

void writeTcpRoutingTable(ProxyRun& run) {
  run.files.conf.line("");
  common::writeEtherTcpRouting(run.files.conf, run.values.ipAddress, run.values.targetIp);
}

// The head is started before the path is looked at, so a first entry with an empty path still
// produces it. The index n goes straight into routingPath and must lie within it.
void writeRoutingEntry(ProxyRun& run, int32_t n) {
  startTableOnce(run, run.files.etherMbRoutingHead, common::kEtherMbRouting);
  common::writeEtherMbRoutingEntries(run.files.conf, n, run.values.node, run.values.routingPath[n]);
}

void writeProxyTables(ProxyRun& run) {
  common::OutFile& conf = run.files.conf;
  const ProxyValues& v = run.values;
  conf.line("");
  common::writeMbPlusConfig(conf, v.node, true);
  startTable(run, common::kMbPlusGlobalData);

  common::ProxyConfiguration config;
  config.target = v.targetIp;
  config.node = 255;
  // Only the bits above the low byte decide: a register of 0x0100 sets the flag, 0x00FF leaves it
  // clear.
  config.flags = kAlwaysFlags | ((v.maintainRegister >> 8) != 0 ? kMaintainFlag : 0);
  config.healthStart = v.healthStart;
  config.hasTimings = true;
  config.timings = {v.healthTimeout, v.legacyOffset, v.offset1x, v.offset3x};
  conf.line("");
  common::writeProxyConfiguration(conf, config);

  // Only the head is written here. The global entries follow it as their rows are decoded, so no
  // other table may be started in between.
  startTableOnce(run, run.files.globalDataHead, common::kProxyGlobalData);
}

// Unlike the other entry writers this one starts no table, so writeProxyTables must have run
// before it for the entry to stand under its head.
void writeGlobalOutput(ProxyRun& run, const common::PeerEntry& entry) {
  common::writeGlobalOutputEntries(run.files.conf, entry);
}

void writeGlobalInput(ProxyRun& run, int32_t node, int32_t subfield,
                      const common::PeerEntry& entry) {
  // Normally written with the global output; when that row was refused, the
  // first global input writes it so its entries stay in their own table.
  startTableOnce(run, run.files.globalDataHead, common::kProxyGlobalData);
  common::writeGlobalInputEntries(run.files.conf, node, subfield, entry);
}

// The first entry brings the head with it, so a run that writes no specific output leaves this
// table out. Inputs have a flag of their own and work the same way.
void writeSpecificOutput(ProxyRun& run, int32_t node, const common::PeerEntry& entry) {
  startTableOnce(run, run.files.specificOutsHead, common::kProxySpecificOuts);
  common::writeSpecificEntries(run.files.conf, node, entry);
}

void writeSpecificInput(ProxyRun& run, int32_t node, const common::PeerEntry& entry) {
  startTableOnce(run, run.files.specificInsHead, common::kProxySpecificIns);
  common::writeSpecificEntries(run.files.conf, node, entry);
}

void finishExport(ProxyRun& run) {
  common::OutFile& conf = run.files.conf;
  conf.line("");
  common::writeEnetAccessControl(conf, run.values.ipAddress, run.values.subnetMask);
  conf.line("");
  common::writeUserLabel(conf, common::readNumber(run.values.nodeText));
  // The end mark closes the configuration, so nothing may be appended to it after this call.
  common::writeEnd(conf);
  run.files.log.close();
  run.files.dump.close();
  conf.close();
}

}  // namespace quennit
