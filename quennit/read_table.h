// The read table: every register item that is read from the proxy, in read
// order, with the rule that decodes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/fixed_table.h"

namespace quennit {

/// One row of the read table.
struct RegisterItem {
  std::string name;     // label in the console and log lines; selects special handling
  int32_t address = 0;  // first holding register
  int32_t count = 0;    // registers read
  std::string kind;     // "Byte", "Offset", "Health", "Peer" or "Word"
  int32_t startByte = 0;
  int32_t byteCount = 0;
  std::string format;           // "hex" or "dec": how the registers go to the register dump
  std::vector<int32_t> values;  // the registers read, in order
};

/// Rows 0 to kMaxItem.
inline constexpr int kMaxItem = 1000;
using ReadTable = common::FixedTable<RegisterItem, kMaxItem>;

/// The label prefixes that select the handling of a row.
inline constexpr const char* kNodeRow = "Modbus Plus Node";
inline constexpr const char* kRoutingPrefix = "Routing Entry[";
inline constexpr const char* kGlobalOutputRow = "Global Data Output";
inline constexpr const char* kGlobalInputPrefix = "   Global Data Input Node[";
inline constexpr const char* kSpecificOutputPrefix = "Specific Data Output Node[";
inline constexpr const char* kSpecificInputPrefix = " Specific Data Input Node[";

/// Fills `table` from row 0 on and returns the number of rows.
int32_t buildReadTable(ReadTable& table);

/// Whether `name` begins with `prefix`.
bool startsWith(const std::string& name, const char* prefix);

}  // namespace quennit
