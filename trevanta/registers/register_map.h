// The %MW register map: which named owner has reserved each register. The
// passes reserve what the project already uses, the block layout then
// places the new blocks in a free run. Register r is %MWr; the usable space
// is 1 to the CPU's configured number of %MW registers (`totalNum4x`, used
// as 65535 when it is higher). Owners are numbered 1, 2, 3, ... in the order
// of reservation; every reservation makes a new owner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/fixed_table.h"
#include "common/line_sink.h"
#include "trevanta/model/plant.h"

namespace trevanta {

/// Highest register of the map: the whole 16-bit %MW range.
constexpr int kMaxRegister = 65535;

/// The top register of the map for the CPU's address spaces: `totalNum4x`,
/// at most 65535.
int32_t topRegister(const AddressSpaces& spaces);

/// Registers that a search must treat as taken although the map does not
/// yet give them an owner: entry r for register r (0 .. 65535).
using RegisterSet = std::vector<bool>;

class RegisterMap {
 public:
  /// Reserves registers first .. first + count - 1 for a new owner `name`,
  /// all or nothing and silently: when one of them already has an owner or
  /// lies outside 1..65535, nothing changes. A count of 0 or less reserves
  /// no register but still makes a new owner.
  void reserve(std::string_view name, int64_t first, int64_t count);

  /// Reserves for a new owner `name` every register of first .. first +
  /// count - 1 that lies in 1..65535 and has no owner yet; the others keep
  /// theirs. When none of them is free, nothing changes; a count of 0 or
  /// less reserves no register but still makes a new owner, as `reserve`
  /// does. Returns the registers reserved.
  int64_t reserveFree(std::string_view name, int64_t first, int64_t count);

  /// Reserves `count` registers from the number of every "%MW" reference in
  /// `text` (any case), each reference as its own owner `name`, all or
  /// nothing. A table of words "%MWi:L" (L digits after the colon) reserves
  /// the free registers of i .. i + L - 1, at least `count` of them from i,
  /// as `reserveFree` does. Returns the number of the last reference, 0 when
  /// there is none.
  int32_t reserveReferences(std::string_view text, std::string_view name, int32_t count);

  /// The first register of the highest free run of `count` registers ending
  /// at or below `top`, or 0 when there is none. A register counts as taken
  /// when it has an owner or is in `alsoTaken`. Prints a "  used = " line to
  /// `console` for every taken register met on the way down (its owner
  /// number, 0 for one that has none) and the result line.
  int64_t findFreeRun(common::LineSink& console, int64_t count, int32_t top,
                      const RegisterSet& alsoTaken = {}) const;

  /// Writes the reserved registers from 1 to `top`, grouped by owner, to
  /// `file`.
  void writeList(common::LineSink& file, int32_t top) const;

  /// The owner of register `r` (1 .. 65535); 0 when it is free.
  int32_t ownerOf(int64_t r) const { return owner_[r]; }
  /// The name of owner `owner`; empty for 0.
  const std::string& ownerName(int32_t owner) const {
    return names_[static_cast<size_t>(nameOf_[static_cast<size_t>(owner)])];
  }
  /// The owners made so far.
  int32_t ownerCount() const { return static_cast<int32_t>(nameOf_.size()) - 1; }

 private:
  int32_t newOwner(std::string_view name);  // its number

  common::FixedTable<int32_t, kMaxRegister> owner_{"regUsed"};  // 0 = free
  // The owners' names, a name that follows itself kept once (the references
  // of one program section): by owner number, the entry of its name.
  std::vector<std::string> names_{std::string()};
  std::vector<int32_t> nameOf_{0};  // entry 0 unused
};

}  // namespace trevanta
