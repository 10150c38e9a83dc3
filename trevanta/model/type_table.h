// The sizes of the data types that located variables and structure members
// may have: the elementary types, the strings met so far and the project's
// own data types, learnt from their definitions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fixed_table.h"

namespace trevanta {

struct TypeRow {
  std::string name;          // upper case
  int64_t size = 0;          // bytes; sizes of types built from huge arrays stay at the 64-bit end
  bool wordAligned = false;  // odd sizes rounded up inside structures
};

struct TypeTable {
  static constexpr int kLastRow = 200;

  /// A table holding the start rows.
  TypeTable();

  common::FixedTable<TypeRow, kLastRow> rows{"vars"};
  int32_t used = 0;  // rows filled so far, from row 0 on
};

/// Stores a row at the next free index; returns the number of rows used.
int32_t addType(TypeTable& table, std::string_view name, int64_t size, bool wordAligned);

/// The first row from 1 on named `name`. A "STRING[n]" not yet known is
/// added with n bytes. 0 when the type is unknown.
int32_t findType(TypeTable& table, std::string_view name);

/// The bytes a row takes as an array element or structure member.
int64_t memberSize(const TypeTable& table, int32_t row);

}  // namespace trevanta
