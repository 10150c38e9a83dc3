// Writer of the HVX6 device configuration files and of the proxy reader's
// register dump, which uses the same line syntax.
//
// A configuration file is made of lines (each written through a LineSink,
// so each ends with CR LF):
//   # Configuration file for HVX6        file header, three lines
//   {ModuleName=HVX6}
//   {Version=2}
//   # <comment>                           free comments
//   # MB+ Config:                         title comment of the next table
//   [6x:255:22301]                        table header
//   0=263                                 entry with a decimal value
//   13=x8025                              entry with a word: "x" + 4 hex digits
//   [End]                                 end of the file
// The register dump has no file header and one table "[4x:255:0]" whose
// entry indexes are holding-register addresses.
//
// The caller writes the empty lines between tables itself (both programs
// put one empty line before every table except the first after the file's
// comments). Every table function below writes the title comment, the table
// header and the entries of its table, in rising index order.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/line_sink.h"

namespace common {

/// One configuration table of the device: its number and the title written
/// in the comment line before its header.
struct DevTable {
  int32_t number;
  const char* title;
};

inline constexpr DevTable kEtherConfig{22001, "Ether Config"};
inline constexpr DevTable kEtherMbOffsets{22007, "Ether MB Offsets"};
inline constexpr DevTable kEtherTcpSettings{22003, "Ether TCP Settings"};
inline constexpr DevTable kEtherIpTable{22005, "Ether IP Table"};
inline constexpr DevTable kEtherIoScanner{60000, "Ether I/O Scanner"};
inline constexpr DevTable kPort1Config{22101, "Port 1 Config"};
inline constexpr DevTable kPort1MbRouting{22102, "Port 1 MB Routing"};
inline constexpr DevTable kPort1MbOffsets{22107, "Port 1 MB Offsets"};
inline constexpr DevTable kPort1Autoscan{22103, "Port 1 Autoscan"};
inline constexpr DevTable kPort2Config{22111, "Port 2 Config"};
inline constexpr DevTable kPort2MbRouting{22112, "Port 2 MB Routing"};
inline constexpr DevTable kPort2MbOffsets{22117, "Port 2 MB Offsets"};
inline constexpr DevTable kPort2Autoscan{22113, "Port 2 Autoscan"};
inline constexpr DevTable kBackplaneConfig{22201, "Backplane Config"};
inline constexpr DevTable kEtherTcpRouting{22004, "Ether TCP Routing"};
inline constexpr DevTable kEtherMbRouting{22002, "Ether MB Routing"};
inline constexpr DevTable kMbPlusConfig{22301, "MB+ Config"};
inline constexpr DevTable kMbPlusGlobalData{22302, "MB+ Global Data"};
inline constexpr DevTable kProxyConfiguration{23303, "MB+ Proxy Configuration"};
inline constexpr DevTable kProxyGlobalData{23304, "MB+ Proxy Global Data"};
inline constexpr DevTable kProxySpecificIns{23306, "MB+ Proxy Specific Ins"};
inline constexpr DevTable kProxySpecificOuts{23307, "MB+ Proxy Specific Outs"};
inline constexpr DevTable kEnetAccessControl{12302, "Enet Access Control"};
inline constexpr DevTable kUserLabel{3000, "User Label"};

/// The four octets of an IPv4 address a.b.c.d, in that order. Octets are
/// taken as given; one outside 0..255 is written with as many hexadecimal
/// digits as it needs (see hex2).
using Octets = std::array<int32_t, 4>;

// ---------------------------------------------------------------------------
// Texts

/// `value` in upper-case hexadecimal, at least two digits ("0A", "C0",
/// "1F4"). A negative value is written as its 32-bit two's complement.
std::string hex2(int32_t value);

/// The word text "x" + four upper-case hexadecimal digits of the low 16 bits
/// of `word` ("x0065").
std::string hexWord(int32_t word);

/// The word made of two bytes: "x" + hex2(high) + hex2(low) ("x0A37").
std::string byteWord(int32_t high, int32_t low);

/// Entry line with a decimal value: "1=13".
std::string entryLine(int32_t index, int64_t value);

/// Entry line with a word: "0=x0065".
std::string hexEntryLine(int32_t index, int32_t word);

/// Entry line with a word made of two bytes: "39=x2030".
std::string byteEntryLine(int32_t index, int32_t high, int32_t low);

// ---------------------------------------------------------------------------
// Lines

/// The three lines that open a configuration file.
void writeFileHeader(LineSink& out);

/// "# " + title + ":" and "[6x:255:" + number + "]".
void writeTableHead(LineSink& out, const DevTable& table);

/// "[4x:255:0]", the header of the register dump.
void writeRegisterDumpHead(LineSink& out);

/// "[End]".
void writeEnd(LineSink& out);

void writeEntry(LineSink& out, int32_t index, int64_t value);
void writeHexEntry(LineSink& out, int32_t index, int32_t word);
void writeByteEntry(LineSink& out, int32_t index, int32_t high, int32_t low);

/// Decimal entries `first` to `last` with `value`.
void writeEntryRun(LineSink& out, int32_t first, int32_t last, int32_t value);
/// Word entries `first` to `last` with `word`.
void writeHexEntryRun(LineSink& out, int32_t first, int32_t last, int32_t word);

/// Decimal entries from `first` on, one per value.
void writeEntries(LineSink& out, int32_t first, std::span<const int32_t> values);
/// Fixed settings from `first` on, one entry per word: a word of 0 as the
/// decimal "0", any other as a word ("x000D").
void writeSettingWords(LineSink& out, int32_t first, std::span<const int32_t> words);

/// An IPv4 address as the two word entries `index` (a, b) and `index` + 1
/// (c, d): 192.168.10.55 gives xC0A8 and x0A37.
void writeAddressEntries(LineSink& out, int32_t index, const Octets& address);

/// `text` two characters per word from entry `index` on, the first character
/// in the high byte ("No" gives x4E6F); an odd last character is paired with
/// a blank. Returns the index after the last entry written.
int32_t writeTextEntries(LineSink& out, int32_t index, std::string_view text);

// ---------------------------------------------------------------------------
// Tables written by both programs

/// Table 22301. Entry 0 is `nodeEntry` as given: the proxy reader writes the
/// device's Modbus Plus node, the converter node + 256. With `withSettings`
/// (the proxy reader) the fixed settings 1 to 31 follow.
void writeMbPlusConfig(LineSink& out, int64_t nodeEntry, bool withSettings);

/// The proxy reader's part of table 23303 (entries 3 to 12 and 17 to 19).
struct ProxyTimings {
  int32_t healthTimeout = 0;  // entry 8
  int32_t legacyOffset = 0;   // entries 9 and 12
  int32_t offset1x = 0;       // entry 10
  int32_t offset3x = 0;       // entry 11
};

/// The values of table 23303 (MB+ Proxy Configuration).
struct ProxyConfiguration {
  Octets target{};          // entries 0, 1: the Ethernet target (converter: HeadIP)
  int32_t node = 0;         // entry 2: 255 (proxy reader) or the device's node (converter)
  int32_t flags = 0;        // entry 13, written as a word: x8025 from the converter
  int64_t healthStart = 0;  // entry 14: the Peer Cop health block start
  bool hasTimings = false;  // proxy reader: entries 3 to 12 and 17 to 19 are written
  ProxyTimings timings;
};

/// Table 23303. Entries 0, 1, 2, 13, 14, 15 = 0 and 16 = 100 always; with
/// `hasTimings` also 3 to 7 = 0, 8 to 12 from the timings, 17 = 50, 18 = 50
/// and 19 = 100.
void writeProxyConfiguration(LineSink& out, const ProxyConfiguration& config);

/// One Peer Cop entry of tables 23304, 23306 and 23307.
struct PeerEntry {
  bool bitReference = false;  // the PLC reference is %M rather than %MW
  bool bcd = false;           // BCD rather than binary
  int32_t firstRegister = 0;  // PLC register number of the data
  int32_t length = 0;         // words
  int32_t index = 0;          // global data sub-fields only: index in the node's data

  /// Bit 0 (1) for a bit reference, bit 1 (2) for BCD.
  int32_t flags() const { return (bitReference ? 1 : 0) | (bcd ? 2 : 0); }
};

/// The head's own global output in table 23304: entries 0 (flags),
/// 1 (first register) and 2 (length). Only the entries; the table head is
/// written by writeTableHead(out, kProxyGlobalData).
void writeGlobalOutputEntries(LineSink& out, const PeerEntry& entry);

/// Global data received from `node` (1 to 64), sub-field `subfield` (1 to 8),
/// in table 23304: entries 32(node-1) + 4(subfield-1) + 3 to + 6 (flags,
/// first register, index, length). Only the entries.
void writeGlobalInputEntries(LineSink& out, int32_t node, int32_t subfield, const PeerEntry& entry);

/// Specific data of `node` (1 to 64) in table 23306 (inputs) or 23307
/// (outputs): entries 3(node-1) to 3(node-1) + 2 (flags, first register,
/// length). Only the entries.
void writeSpecificEntries(LineSink& out, int32_t node, const PeerEntry& entry);

/// Table 3000: the label "Node", a blank, the two-digit node and blanks in
/// entries 37 to 46. The node digits are the characters 48 + node / 10 and
/// 48 + node % 10 (node 7 gives x2030, x3720).
void writeUserLabel(LineSink& out, int32_t node);

// ---------------------------------------------------------------------------
// Tables written by the proxy reader only

/// Table 22001 with its fixed settings.
void writeEtherConfig(LineSink& out);
/// Table 22003 with its fixed settings and the zero entries 6 to 390.
void writeEtherTcpSettings(LineSink& out);
/// Table 22005: the device's address, subnet mask and default gateway.
void writeEtherIpTable(LineSink& out, const Octets& address, const Octets& mask,
                       const Octets& gateway);
/// Table 22101 (`port` 1) or 22111 (`port` 2) with its fixed settings; table
/// 22111 has an empty line directly after its header.
void writePortConfig(LineSink& out, int port);
/// Table 22102 (`port` 1) or 22112 (`port` 2), routing every node to the
/// device's own Modbus Plus `node`.
void writePortMbRouting(LineSink& out, int port, int32_t node);
/// Table 22201.
void writeBackplaneConfig(LineSink& out);
/// Table 22004: routes for the first three octets of the device's own
/// `address`, then the Ethernet `target` at entries 796 and 797.
void writeEtherTcpRouting(LineSink& out, const Octets& address, const Octets& target);
/// The five entries 5n to 5n + 4 of table 22002 for Modbus routing entry `n`
/// with its five path bytes; only the entries. Nothing is written when the
/// first path byte is 0 (a path of length 0).
void writeEtherMbRoutingEntries(LineSink& out, int32_t n, int32_t node,
                                const std::array<int32_t, 5>& path);
/// Table 12302: access for the device's `address` and subnet `mask`.
void writeEnetAccessControl(LineSink& out, const Octets& address, const Octets& mask);

}  // namespace common
