/*
 * Keeps type names with their sizes in a table that grows at its end, where `used` is both the
 * number of rows and the next free index. Lookups scan it by name and may themselves add a row for
 * a sized string, so findType needs a table it can change.
 */
#include "trevanta/model/type_table.h"

#include "common/number.h"

namespace trevanta {

// Row 0 stands for an unknown type; the elementary types follow.
TypeTable::TypeTable() {
  struct Start {
    const char* name;
    int64_t size;
    bool wordAligned;
  };
  static constexpr Start kStart[] = {
      {"", 0, false},    {"BOOL", 1, false}, {"BYTE", 1, false},    {"DATE", 4, true},
      {"DINT", 4, true}, {"DT", 8, true},    {"DWORD", 4, true},    {"EBOOL", 1, false},
      {"INT", 2, true},  {"REAL", 4, true},  {"STRING", 17, false}, {"TIME", 4, true},
      {"TOD", 4, true},  {"UDINT", 4, true}, {"UINT", 2, true},     {"WORD", 2, true},
  };
  for (const Start& row : kStart) addType(*this, row.name, row.size, row.wordAligned);
}

int32_t addType(TypeTable& table, std::string_view name, int64_t size, bool wordAligned) {
  TypeRow& row = table.rows[table.used];
  row.name = std::string(name);
  row.size = size;
  row.wordAligned = wordAligned;
  // The new row's index is one less than this result.
  return ++table.used;
}

int32_t findType(TypeTable& table, std::string_view name) {
  for (int32_t i = 1; i < table.used; ++i) {
    if (table.rows[i].name == name) return i;
  }
  constexpr std::string_view kString = "STRING[";
  if (name.substr(0, kString.size()) == kString) {
    // For "STRING[20]" this skips 7 characters and takes 10 - 7 - 1 = 2, leaving "20".
    const std::string_view length = name.substr(kString.size(), name.size() - kString.size() - 1);
    // Stored under its full name, so the loop above finds it next time.
    addType(table, name, common::readNumber(length), false);
    return table.used - 1;
  }
  return 0;
}

int64_t memberSize(const TypeTable& table, int32_t row) {
  const TypeRow& type = table.rows[row];
  // A word-aligned size of 5 becomes 6. The largest 64-bit value is odd too, so the addition must
  // saturate instead of overflowing.
  return common::saturatingAdd(type.size, (type.wordAligned && type.size % 2 != 0) ? 1 : 0);
}

}  // namespace trevanta
