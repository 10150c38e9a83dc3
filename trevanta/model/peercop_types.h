// The Peer Cop data of a Modbus Plus network, as its head keeps it. Values
// read from the project are 32-bit; offsets and extents summed from them
// are 64-bit.
#pragma once

#include <cstdint>
#include <string>

#include "common/fixed_table.h"

namespace trevanta {

/// Nodes of a Modbus Plus network and sub-fields of one node's global data.
constexpr int kMaxNode = 64;
constexpr int kMaxSubField = 8;

/// A specific input or output entry, or the head's global output.
struct PeerCopEntry {
  int32_t binBcd = 0;  // 0 BIN, 1 BCD
  int32_t words = 0;
  std::string reference;  // "%MW", "%IW", "%M"...; padded to three characters once printed
  int32_t registerNumber = 0;
  int64_t blockStart = 0;  // offset inside its block; absolute %MW once laid out
};

/// One sub-field of the global data received from a node.
struct GlobalInputField {
  int32_t binBcd = 0;
  int32_t words = 0;
  int32_t index = 0;  // offset inside the node's global data, from 0
  std::string reference;
  int32_t registerNumber = 0;
  int64_t blockStart = 0;  // Index + the node's BlockStart
};

/// The global data received from one node.
struct GlobalInputNode {
  int64_t words = 0;  // largest Index + Words over the valid sub-fields
  int64_t blockStart = 0;
  common::FixedTable<GlobalInputField, kMaxSubField> subField{"SubField"};
};

/// The BIN/BCD label of a data format; a value other than 0 or 1 has none.
inline std::string binBcdLabel(int32_t value) {
  if (value == 0) return "BIN";
  if (value == 1) return "BCD";
  return "";
}

/// Used words at a used location: what the tables list and the layout places.
inline bool isValid(const PeerCopEntry& entry) {
  return entry.registerNumber >= 1 && entry.words >= 1;
}
inline bool isValid(const GlobalInputField& field) {
  return field.registerNumber >= 1 && field.words >= 1;
}

}  // namespace trevanta
