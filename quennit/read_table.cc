/*
 * Lays out the register reads that drive the whole query, pairing each address range with the kind
 * and start byte that choose its decoding. TableBuilder appends rows from 0, and their order is
 * the order in which the registers are read. Decoding depends on it: the node row comes first, and
 * Legacy Offset precedes the rows that add it. The table has 455 rows, within the limit of
 * kMaxItem.
 */
#include "quennit/read_table.h"

#include <string_view>

#include "common/text.h"

namespace quennit {
namespace {

constexpr int32_t kRoutingEntries = 250;
constexpr int32_t kNodes = 64;

class TableBuilder {
 public:
  explicit TableBuilder(ReadTable& table) : table_(table) {}

  void add(std::string name, int32_t address, int32_t count, const char* kind, int32_t startByte,
           int32_t byteCount, const char* format) {
    RegisterItem& item = table_[rows_++];
    item = RegisterItem{std::move(name), address, count, kind, startByte, byteCount, format, {}};
  }
  int32_t rows() const { return rows_; }

 private:
  ReadTable& table_;
  int32_t rows_ = 0;
};

// Padding keeps the digits at a fixed place, where routeNumber and decodePeer cut them out: route
// 7 becomes "Routing Entry[  7]".
std::string numbered(std::string_view prefix, int32_t number, int32_t width) {
  return std::string(prefix) + common::spacePadded(std::to_string(number), width) + "]";
}

}  // namespace

bool startsWith(const std::string& name, const char* prefix) {
  // A name shorter than the prefix is compared whole and does not match.
  return std::string_view(name).substr(0, std::string_view(prefix).size()) == prefix;
}

int32_t buildReadTable(ReadTable& table) {
  TableBuilder b(table);
  b.add(kNodeRow, 24816, 1, "Byte", 3, 0, "hex");
  b.add("Ethernet Framing", 22006, 1, "Byte", 2, 0, "dec");
  b.add("IP Address", 24007, 2, "Byte", 0, 4, "hex");
  b.add("Subnet Mask", 24009, 2, "Byte", 0, 4, "hex");
  b.add("Default Gate", 24011, 2, "Byte", 0, 4, "hex");
  b.add("Target IP Address", 22002, 2, "Byte", 0, 4, "hex");
  b.add("Legacy Offset", 22006, 1, "Offset", 0, 2, "dec");
  b.add("1x Offset", 22004, 1, "Offset", 0, 2, "dec");
  b.add("3x Offset", 22005, 1, "Offset", 0, 2, "dec");
  b.add("Peer Cop Health Start", 22007, 1, "Offset", 0, 2, "dec");
  // Two routing entries share five registers: the first starts at a high
  // byte, the second at the low byte of the other's last register.
  int32_t address = 22008;
  for (int32_t i = 0; i < kRoutingEntries; ++i) {
    b.add(numbered(kRoutingPrefix, i + 1, 3), address, 3, "Byte", i % 2, 5, "hex");
    // Entry 1 starts at 22008, entry 2 at 22010 and entry 3 at 22013.
    address += i % 2 == 0 ? 2 : 3;
  }
  b.add("Peer Cop Health Timeout", 22643, 1, "Health", 0, 2, "dec");
  b.add("Peer Cop Maintain Last Value", 22643, 1, "Health", 1, 2, "dec");
  b.add(kGlobalOutputRow, 22644, 2, "Peer", 0, 0, "dec");
  for (int32_t n = 1; n <= kNodes; ++n) {
    // Each node has eight subfields of two registers. Node 64 ends at 23669, directly before the
    // specific outputs.
    b.add(numbered(kGlobalInputPrefix, n, 2), 22646 + 16 * (n - 1), 16, "Peer", 1, 0, "hex");
  }
  for (int32_t n = 1; n <= kNodes; ++n) {
    b.add(numbered(kSpecificOutputPrefix, n, 2), 23670 + 2 * (n - 1), 2, "Peer", 0, 0, "hex");
  }
  for (int32_t n = 1; n <= kNodes; ++n) {
    b.add(numbered(kSpecificInputPrefix, n, 2), 23798 + 2 * (n - 1), 2, "Peer", 0, 0, "hex");
  }
  return b.rows();
}

}  // namespace quennit
