#include "trevanta/model/type_table.h"

#include "common/number.h"

namespace trevanta {

// Row 0 stands for an unknown type; the elementary types follow.
TypeTable::TypeTable() {
  struct Start {
    const char* name;
    int64_t size;
    uint8_t aligned;
  };
  static constexpr Start kStart[] = {
      {"", 0, 0},     {"BOOL", 1, 0},  {"BYTE", 1, 0},    {"DATE", 4, 1},
      {"DINT", 4, 1}, {"DT", 8, 1},    {"DWORD", 4, 1},   {"EBOOL", 1, 0},
      {"INT", 2, 1},  {"REAL", 4, 1},  {"STRING", 17, 0}, {"TIME", 4, 1},
      {"TOD", 4, 1},  {"UDINT", 4, 1}, {"UINT", 2, 1},    {"WORD", 2, 1},
  };
  for (const Start& row : kStart) addType(*this, row.name, row.size, row.aligned);
}

int32_t addType(TypeTable& table, std::string_view name, int64_t size, uint8_t aligned) {
  TypeRow& row = table.rows[table.used];
  row.name = std::string(name);
  row.size = size;
  row.aligned = aligned;
  return ++table.used;
}

int32_t findType(TypeTable& table, std::string_view name) {
  for (int32_t i = 1; i < table.used; ++i) {
    if (table.rows[i].name == name) return i;
  }
  constexpr std::string_view kString = "STRING[";
  if (name.substr(0, kString.size()) == kString) {
    const std::string_view length = name.substr(kString.size(), name.size() - kString.size() - 1);
    addType(table, name, common::readNumber(length), 0);
    return table.used - 1;
  }
  return 0;
}

int64_t memberSize(const TypeTable& table, int32_t row) {
  const TypeRow& type = table.rows[row];
  return common::saturatingAdd(type.size, ((type.aligned & 1) != 0 && type.size % 2 != 0) ? 1 : 0);
}

}  // namespace trevanta
