/*
 * Turns settings into the lines of configuration tables. Small text functions format an index and
 * a value, the line writers pass that text to a LineSink, and the table functions are built on
 * those writers. No state is kept between calls, so the order of the calls is the order of the
 * output: a caller writes the table head before using a function that writes entries only, and the
 * end line last.
 */
#include "common/devconf.h"

namespace common {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Upper-case hexadecimal of the 32-bit pattern of `value`, at least `width`
// digits.
std::string hexDigits(uint32_t value, size_t width) {
  std::string digits;
  // Runs at least once, so 0 gives a digit and not an empty text.
  do {
    // The lowest digit comes first, so each new one goes in front: 0x1F4 grows as "4", "F4",
    // "1F4".
    digits.insert(digits.begin(), kHexDigits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

constexpr int32_t kBlank = 0x20;

}  // namespace

std::string hex2(int32_t value) { return hexDigits(static_cast<uint32_t>(value), 2); }

std::string hexWord(int32_t word) {
  // The mask keeps a negative word to four digits: -1 gives xFFFF, not xFFFFFFFF.
  return "x" + hexDigits(static_cast<uint32_t>(word) & 0xFFFFu, 4);
}

std::string byteWord(int32_t high, int32_t low) { return "x" + hex2(high) + hex2(low); }

std::string entryLine(int32_t index, int64_t value) {
  return std::to_string(index) + "=" + std::to_string(value);
}

std::string hexEntryLine(int32_t index, int32_t word) {
  return std::to_string(index) + "=" + hexWord(word);
}

std::string byteEntryLine(int32_t index, int32_t high, int32_t low) {
  return std::to_string(index) + "=" + byteWord(high, low);
}

void writeFileHeader(LineSink& out) {
  out.line("# Configuration file for HVX6");
  out.line("{ModuleName=HVX6}");
  out.line("{Version=2}");
}

void writeTableHead(LineSink& out, const DevTable& table) {
  out.line(std::string("# ") + table.title + ":");
  out.line("[6x:255:" + std::to_string(table.number) + "]");
}

void writeRegisterDumpHead(LineSink& out) { out.line("[4x:255:0]"); }

void writeEnd(LineSink& out) { out.line("[End]"); }

void writeEntry(LineSink& out, int32_t index, int64_t value) { out.line(entryLine(index, value)); }

void writeHexEntry(LineSink& out, int32_t index, int32_t word) {
  out.line(hexEntryLine(index, word));
}

void writeByteEntry(LineSink& out, int32_t index, int32_t high, int32_t low) {
  out.line(byteEntryLine(index, high, low));
}

void writeEntryRun(LineSink& out, int32_t first, int32_t last, int32_t value) {
  // Both ends are included: 3 to 7 writes five lines. Nothing is written when `last` is below
  // `first`.
  for (int32_t index = first; index <= last; ++index) writeEntry(out, index, value);
}

void writeHexEntryRun(LineSink& out, int32_t first, int32_t last, int32_t word) {
  for (int32_t index = first; index <= last; ++index) writeHexEntry(out, index, word);
}

void writeEntries(LineSink& out, int32_t first, std::span<const int32_t> values) {
  for (int32_t value : values) writeEntry(out, first++, value);
}

void writeSettingWords(LineSink& out, int32_t first, std::span<const int32_t> words) {
  for (int32_t word : words) {
    if (word == 0) {
      writeEntry(out, first++, 0);
    } else {
      writeHexEntry(out, first++, word);
    }
  }
}

void writeAddressEntries(LineSink& out, int32_t index, const Octets& address) {
  writeByteEntry(out, index, address[0], address[1]);
  writeByteEntry(out, index + 1, address[2], address[3]);
}

int32_t writeTextEntries(LineSink& out, int32_t index, std::string_view text) {
  // From index 5, "abc" gives 5=x6162 and 6=x6320 and returns 7; an empty text writes nothing and
  // returns `index` unchanged.
  for (size_t i = 0; i < text.size(); i += 2) {
    const int32_t high = static_cast<unsigned char>(text[i]);
    // The cast through unsigned char matters where char is signed: a byte such as 0xE9 would
    // otherwise turn negative and print as eight digits.
    const int32_t low = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : kBlank;
    writeByteEntry(out, index++, high, low);
  }
  return index;
}

// ---------------------------------------------------------------------------
// Tables written by both programs

void writeMbPlusConfig(LineSink& out, int64_t nodeEntry, bool withSettings) {
  constexpr int32_t kSettings[] = {
      13, 1,  100, 0, 2,  128, 1000, 100,  // entries 1 to 8
      0,  10, 0,   0, 0,  0,   0,    0,    // 9 to 16
      0,  0,  0,   4, 16, 16,  0,    0,    // 17 to 24
      0,  0,  0,   1, 0,  16,  0,          // 25 to 31
  };
  writeTableHead(out, kMbPlusConfig);
  writeEntry(out, 0, nodeEntry);
  // The array starts at entry 1, so its 31 values end at entry 31.
  if (withSettings) writeEntries(out, 1, kSettings);
}

void writeProxyConfiguration(LineSink& out, const ProxyConfiguration& config) {
  writeTableHead(out, kProxyConfiguration);
  writeAddressEntries(out, 0, config.target);
  writeEntry(out, 2, config.node);
  if (config.hasTimings) {
    const ProxyTimings& t = config.timings;
    writeEntryRun(out, 3, 7, 0);
    writeEntry(out, 8, t.healthTimeout);
    writeEntry(out, 9, t.legacyOffset);
    writeEntry(out, 10, t.offset1x);
    writeEntry(out, 11, t.offset3x);
    writeEntry(out, 12, t.legacyOffset);
  }
  writeHexEntry(out, 13, config.flags);
  writeEntry(out, 14, config.healthStart);
  writeEntry(out, 15, 0);
  writeEntry(out, 16, 100);
  // Tested a second time because entries 13 to 16, which are written in both cases, lie between
  // the two optional groups and the indexes must rise.
  if (config.hasTimings) {
    writeEntry(out, 17, 50);
    writeEntry(out, 18, 50);
    writeEntry(out, 19, 100);
  }
}

void writeGlobalOutputEntries(LineSink& out, const PeerEntry& entry) {
  writeEntry(out, 0, entry.flags());
  writeEntry(out, 1, entry.firstRegister);
  writeEntry(out, 2, entry.length);
}

void writeGlobalInputEntries(LineSink& out, int32_t node, int32_t subfield,
                             const PeerEntry& entry) {
  // Each node has a block of 32 entries, filled by eight sub-fields of four. Node 2, sub-field 3
  // gives base 32 + 8 = 40 and entries 43 to 46. The offset of 3 keeps node 1 clear of entries 0
  // to 2, which hold the global output.
  const int32_t base = 32 * (node - 1) + 4 * (subfield - 1);
  writeEntry(out, base + 3, entry.flags());
  writeEntry(out, base + 4, entry.firstRegister);
  writeEntry(out, base + 5, entry.index);
  writeEntry(out, base + 6, entry.length);
}

void writeSpecificEntries(LineSink& out, int32_t node, const PeerEntry& entry) {
  // Node 5 gives entries 12 to 14, node 64 gives 189 to 191. Nodes count from 1; 0 would give a
  // negative index.
  const int32_t base = 3 * (node - 1);
  writeEntry(out, base, entry.flags());
  writeEntry(out, base + 1, entry.firstRegister);
  writeEntry(out, base + 2, entry.length);
}

void writeUserLabel(LineSink& out, int32_t node) {
  constexpr int32_t kZero = '0';
  writeTableHead(out, kUserLabel);
  writeTextEntries(out, 37, "Node");
  // The tens digit shares a word with the blank before it, the units digit with the blank after:
  // node 64 gives x2036, x3420. This holds for nodes 0 to 99; 100 / 10 is no single digit.
  writeByteEntry(out, 39, kBlank, kZero + node / 10);
  writeByteEntry(out, 40, kZero + node % 10, kBlank);
  writeHexEntryRun(out, 41, 46, 0x2020);
}

// ---------------------------------------------------------------------------
// Tables written by the proxy reader only

void writeEtherConfig(LineSink& out) {
  constexpr int32_t kSettings[] = {
      90,  13, 1,  2,  0,    260, 128, 100,  // entries 0 to 7
      100, 0,  10, 0,  0,    0,   0,   0,    // 8 to 15
      0,   0,  0,  0,  1000, 16,  32,  0,    // 16 to 23
      0,   0,  0,  13, 0,    0,   0,   0,    // 24 to 31
  };
  writeTableHead(out, kEtherConfig);
  writeEntries(out, 0, kSettings);
}

void writeEtherTcpSettings(LineSink& out) {
  constexpr int32_t kSettings[] = {0x1770, 0x0064, 0x044C, 0x0258, 0x05AC, 0x0001};  // 0 to 5
  writeTableHead(out, kEtherTcpSettings);
  writeSettingWords(out, 0, kSettings);
  writeEntryRun(out, 6, 390, 0);
}

void writeEtherIpTable(LineSink& out, const Octets& address, const Octets& mask,
                       const Octets& gateway) {
  writeTableHead(out, kEtherIpTable);
  writeAddressEntries(out, 0, address);
  writeAddressEntries(out, 2, mask);
  // The two fill runs close the gaps around the gateway, so entries 0 to 95 are all present.
  writeHexEntryRun(out, 4, 7, 0xFFFF);
  writeAddressEntries(out, 8, gateway);
  writeHexEntryRun(out, 10, 95, 0xFFFF);
}

void writePortConfig(LineSink& out, int port) {
  // Entry 0 names the port.
  const int32_t settings[] = {
      port == 1 ? 0x0065 : 0x0066,
      0x000D,
      0x0001,
      0x0002,
      0,
      0x000E,
      0x0080,
      0x0064,  // 0 to 7
      0x0064,
      0,
      0x000A,
      0,
      0,
      0,
      0,
      0,  // 8 to 15
      0,
      0,
      0,
      0,
      0x0004,
      0x0010,
      0x0010,
      0,  // 16 to 23
      0,
      0,
      0,
      0,
      0x0001,
      0,
      0,
      0,  // 24 to 31
  };
  // A port other than 1 is handled as port 2, as in entry 0.
  writeTableHead(out, port == 1 ? kPort1Config : kPort2Config);
  if (port != 1) out.line("");
  writeSettingWords(out, 0, settings);
}

void writePortMbRouting(LineSink& out, int port, int32_t node) {
  constexpr int32_t kNodes = 64;
  constexpr int32_t kPortRoutes = 32;
  constexpr int32_t kPortRouteStart = 480;
  writeTableHead(out, port == 1 ? kPort1MbRouting : kPort2MbRouting);
  // Routes start five entries apart, and only the first two entries of each are written. With
  // `node` 5, i = 9 gives 45=x0102 and 46=x050A, the route for node 10.
  for (int32_t i = 0; i < kNodes; ++i) {
    writeHexEntry(out, 5 * i, 0x0102);
    writeByteEntry(out, 5 * i + 1, node, i + 1);
  }
  // Port 1 routes to the other port (x66..), port 2 to the first (x65..).
  const int32_t otherPort = port == 1 ? 0x66 : 0x65;
  // These routes keep the spacing of five but start at 480, well past the last node entry, 316.
  // For port 1 the last one is 635=x0102 and 636=x6620.
  for (int32_t i = 0; i < kPortRoutes; ++i) {
    writeHexEntry(out, kPortRouteStart + 5 * i, 0x0102);
    writeByteEntry(out, kPortRouteStart + 5 * i + 1, otherPort, i + 1);
  }
}

void writeBackplaneConfig(LineSink& out) {
  writeTableHead(out, kBackplaneConfig);
  // The zero run is split around entry 28, the one nonzero word, to keep the indexes rising.
  writeEntryRun(out, 0, 27, 0);
  writeHexEntry(out, 28, 0x0080);
  writeEntryRun(out, 29, 31, 0);
}

void writeEtherTcpRouting(LineSink& out, const Octets& address, const Octets& target) {
  constexpr int32_t kRoutes = 199;
  writeTableHead(out, kEtherTcpRouting);
  for (int32_t i = 0; i < kRoutes; ++i) {
    writeByteEntry(out, 4 * i, address[0], address[1]);
    writeByteEntry(out, 4 * i + 1, address[2], i);
  }
  writeAddressEntries(out, 796, target);
}

void writeEtherMbRoutingEntries(LineSink& out, int32_t n, int32_t node,
                                const std::array<int32_t, 5>& path) {
  int32_t length = 0;
  while (length < 5 && path[static_cast<size_t>(length)] != 0) ++length;
  if (length == 0) return;
  // The length byte counts the node as well as the path bytes before the first 0. Node 10 with
  // path 7, 3, 0, 0, 0 gives x0103, x0A07, x0300, x0000 and a final x0000.
  writeByteEntry(out, 5 * n, 0x01, length + 1);
  writeByteEntry(out, 5 * n + 1, node, path[0]);
  writeByteEntry(out, 5 * n + 2, path[1], path[2]);
  writeByteEntry(out, 5 * n + 3, path[3], path[4]);
  writeHexEntry(out, 5 * n + 4, 0);
}

void writeEnetAccessControl(LineSink& out, const Octets& address, const Octets& mask) {
  writeTableHead(out, kEnetAccessControl);
  writeHexEntry(out, 6, 0x01F6);
  writeHexEntry(out, 14, 0x0050);
  writeHexEntry(out, 22, 0x01F6);
  writeHexEntry(out, 30, 0x0050);
  // Entries 32 to 39 and 40 to 47 share one layout: address at +0, mask at +2, a word at +6 and
  // x0001 at +7. Only the word at +6 differs.
  writeAddressEntries(out, 32, address);
  writeAddressEntries(out, 34, mask);
  writeHexEntry(out, 38, 0x01F6);
  writeHexEntry(out, 39, 0x0001);
  writeAddressEntries(out, 40, address);
  writeAddressEntries(out, 42, mask);
  writeHexEntry(out, 46, 0x0050);
  writeHexEntry(out, 47, 0x0001);
  writeHexEntry(out, 2047, 0x8001);
}

}  // namespace common
