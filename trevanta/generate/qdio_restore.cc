/*
 * Writes the partial restore file of one head: comment lines about the device and the module it
 * replaces, then the proxy, Modbus Plus, table and label parts. The order of the calls is the
 * order of the file. The data files are read while the output is written, so the entries of the
 * head must already be complete in them.
 */
#include "trevanta/generate/qdio_restore.h"

#include <array>
#include <string>

#include "common/devconf.h"
#include "common/fatal.h"
#include "common/number.h"
#include "common/textfile.h"
#include "trevanta/generate/revision.h"

namespace trevanta {
namespace {

// Copies every line of a device data file.
void copyDataFile(common::LineSink& out, const common::NamedFile& file) {
  common::LineReader reader;
  common::openOrFail(reader, file);
  std::string line;
  while (reader.next(line)) out.line(line);
}

}  // namespace

int32_t ipOctet(std::string_view ip, int index) {
  std::array<int32_t, 5> octets{};
  size_t slot = 0;
  std::string part;
  // The added dot ends the last part too, so the loop stores it like the others.
  const std::string text = std::string(ip) + ".";
  for (char c : text) {
    if (c != '.') {
      part.push_back(c);
      continue;
    }
    octets[slot] = common::readNumber(part);
    // Stays at 4 once reached, so each further part overwrites the one before. Missing parts keep
    // 0: "10.1" gives 10, 1, 0, 0, 0.
    if (slot < 4) ++slot;
    part.clear();
  }
  // Index 4 is accepted as well, because the array has a fifth place for surplus parts.
  if (index < 0 || index > 4) {
    common::fatal(common::FatalKind::OutOfBounds, "octet(" + std::to_string(index) + ")");
  }
  return octets[static_cast<size_t>(index)];
}

void writePartialRestore(common::LineSink& out, const NomHead& head, const DeviceDataFiles& data) {
  const int32_t d = head.hvx6Drop;
  const std::string node = std::to_string(d);
  common::writeFileHeader(out);
  out.line(std::string("# Generated from Trevanta.exe  ") + VENDOR_NOTICE + "    Rev " + kRevision);
  out.line("");
  out.line("# This file is for a partial restore on the HVX6 at " + head.hvx6Ip +
           " with MB+ node of " + node + ".");
  out.line(
      "# The HVX6 is assumed to already be configured for proper IP Routing, Modbus Routing, "
      "ACL, ect.");
  out.line("# The HVX6 will be configured for as a replacement for the Quantum " + head.partNumber +
           " v" + head.version + " in Local Rack Slot " + std::to_string(head.position) + "    '" +
           head.name + "'");
  out.line("# The replacement M580 will be at IP Address " + head.headIp);
  out.line("");
  out.line("");

  common::ProxyConfiguration proxy;
  for (int i = 0; i < 4; ++i) proxy.target[static_cast<size_t>(i)] = ipOctet(head.headIp, i);
  proxy.node = d;
  proxy.flags = 0x8025;
  proxy.healthStart = head.healthBlockStart;
  common::writeProxyConfiguration(out, proxy);

  out.line("");
  // The node is passed with 256 added, so node 12 becomes 268.
  common::writeMbPlusConfig(out, int64_t{d} + 256, false);

  out.line("");
  common::writeTableHead(out, common::kProxySpecificIns);
  copyDataFile(out, data.specificIn);
  out.line("");
  common::writeTableHead(out, common::kProxySpecificOuts);
  copyDataFile(out, data.specificOut);
  out.line("");
  // Both global data files share this one table, outputs before inputs.
  common::writeTableHead(out, common::kProxyGlobalData);
  copyDataFile(out, data.globalOut);
  copyDataFile(out, data.globalIn);

  out.line("");
  common::writeUserLabel(out, d);
  out.line("");
  common::writeEnd(out);
}

}  // namespace trevanta
