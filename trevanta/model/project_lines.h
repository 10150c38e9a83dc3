// The lines of the project that the merge rewrites, as the first pass finds
// them: where the CPU's and the NOM modules' items begin and where the
// CPU's first two parameter words stand. Lines are counted from 1; 0 is no
// line.
#pragma once

#include <cstdint>

#include "common/fixed_table.h"

namespace trevanta {

struct ProjectLines {
  // Entry 0 the line before the CPU's part item, entry k the line before
  // the k-th NOM part item, 0 after the last NOM.
  common::FixedTable<int32_t, 10> headItemLine{"headItemLine"};
  int32_t cpuParamLine1 = 0;
  int32_t cpuParamLine2 = 0;
};

}  // namespace trevanta
