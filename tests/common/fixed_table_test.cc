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

// Entries are added one after the other from 1, each counted; one beyond
// the bound is the fatal report naming the table, as any index beyond it.
TEST(FixedTableTest, CountedEntriesFromOneToTheBound) {
  CountedTable<int, 3> modules("module");
  EXPECT_EQ(modules.count(), 0);
  modules.add() = 10;
  modules.add() = 20;
  EXPECT_EQ(modules.count(), 2);
  EXPECT_EQ(modules[1], 10);
  EXPECT_EQ(modules[2], 20);
  EXPECT_EQ(modules[3], 0);  // within the bound, not yet added
  modules.add();
  try {
    modules.add();
    ADD_FAILURE() << "a fourth entry in a table of three";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.report(), "FATAL: out of bounds array access: module(4)");
  }
}

// Entries are made when first written; an entry not made reads as empty,
// and the bounds hold as in FixedTable.
TEST(FixedTableTest, SparseEntriesReadEmptyUntilWritten) {
  struct Drop {
    std::string name;
    FixedTable<int, 3> words{"words"};
  };
  SparseTable<Drop, 64> drops("drop");
  const auto& reading = drops;
  EXPECT_EQ(reading[7].name, "");
  EXPECT_EQ(reading[7].words[3], 0);
  drops[7].name = "D7";
  drops[7].words[3] = 12;
  EXPECT_EQ(reading[7].name, "D7");
  EXPECT_EQ(reading[7].words[3], 12);
  EXPECT_EQ(reading[8].name, "");  // the empty entry was not changed

  SparseTable<Drop, 64> copy = drops;  // a copy owns its own entries
  copy[7].name = "changed";
  EXPECT_EQ(reading[7].name, "D7");
  EXPECT_EQ(copy[7].words[3], 12);

  for (long index : {-1L, 65L}) {
    EXPECT_THROW(drops[index], FatalError) << index;
    EXPECT_THROW(reading[index], FatalError) << index;
  }
}

}  // namespace
}  // namespace common
