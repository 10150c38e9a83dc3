#include "common/fixed_table.h"

#include <gtest/gtest.h>

namespace common {
namespace {

TEST(FixedTableTest, IndexBeyondTheBoundIsTheFatalReport) {
  FixedTable<int, 64> drop("drop");
  drop[0] = 1;
  drop[64] = 2;
  EXPECT_EQ(drop[64], 2);
  // Indexes are 64-bit everywhere: one that only its high bits put out of
  // bounds must not be cut to a valid one.
  for (int64_t index : {int64_t{-1}, int64_t{65}, (int64_t{1} << 32) + 5}) {
    try {
      drop[index] = 3;
      ADD_FAILURE() << index;
    } catch (const FatalError& error) {
      EXPECT_EQ(error.kind(), FatalKind::OutOfBounds);
      EXPECT_EQ(error.report(),
                "FATAL: out of bounds array access: drop(" + std::to_string(index) + ")");
    }
  }
}

}  // namespace
}  // namespace common
