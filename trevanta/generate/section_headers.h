// The header lines of the generated program sections, which the merge
// writes into the MAST task's section list: one list each for the
// configuration, input and output sections, in the order the sections were
// generated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fixed_table.h"

namespace trevanta {

/// Most header lines one list holds.
constexpr int kMaxSectionHeaders = 200;

/// One list: lines 1 .. count(), line n the header of section n.
class SectionHeaderList {
 public:
  explicit SectionHeaderList(const char* name) : lines_(name) {}

  /// Stores the header line of the next section, named `name`, and returns
  /// its number. A full list ends the run with the fatal report.
  int32_t add(std::string_view name);

  int32_t count() const { return lines_.count(); }
  const std::string& operator[](int64_t n) const { return lines_[n]; }

 private:
  common::CountedTable<std::string, kMaxSectionHeaders> lines_;
};

struct SectionHeaders {
  SectionHeaderList config{"configSectionHeader"};
  SectionHeaderList input{"inputSectionHeader"};
  SectionHeaderList output{"outputSectionHeader"};
};

}  // namespace trevanta
