/*
 * Checks the table that turns a data type's name into a row with its size in bytes and its word
 * alignment. Row 0 doubles as the answer for an unknown name, so real types start at row 1. A
 * lookup can also grow the table, since a string type with a length gets its row on first request.
 */
#include "trevanta/model/type_table.h"

#include <gtest/gtest.h>

#include "common/fatal.h"

namespace trevanta {
namespace {

class TypeTableTest : public ::testing::Test {
 protected:
  TypeTable table_;
};

TEST_F(TypeTableTest, StartRows) {
  EXPECT_EQ(table_.used, 16);
  EXPECT_EQ(findType(table_, "BOOL"), 1);
  EXPECT_EQ(findType(table_, "INT"), 8);
  EXPECT_EQ(findType(table_, "WORD"), 15);
  EXPECT_EQ(findType(table_, "STRING"), 10);
  EXPECT_EQ(table_.rows[10].size, 17);
  EXPECT_EQ(findType(table_, ""), 0);  // row 0 is never found
  EXPECT_EQ(findType(table_, "int"), 0);
  EXPECT_EQ(findType(table_, "MOTOR_T"), 0);
}

TEST_F(TypeTableTest, StringsOfAGivenLengthAreAddedOnce) {
  EXPECT_EQ(findType(table_, "STRING[30]"), 16);
  EXPECT_EQ(table_.rows[16].size, 30);
  EXPECT_FALSE(table_.rows[16].wordAligned);
  EXPECT_EQ(findType(table_, "STRING[30]"), 16);
  EXPECT_EQ(table_.used, 17);
}

TEST_F(TypeTableTest, MemberSizesRoundOddSizesOfAlignedTypesOnly) {
  // The value returned is one above the new row's index.
  const int32_t odd = addType(table_, "ODD_ALIGNED", 3, true) - 1;
  const int32_t oddLoose = addType(table_, "ODD_LOOSE", 3, false) - 1;
  EXPECT_EQ(memberSize(table_, odd), 4);
  EXPECT_EQ(memberSize(table_, oddLoose), 3);
  EXPECT_EQ(memberSize(table_, findType(table_, "INT")), 2);
  EXPECT_EQ(memberSize(table_, findType(table_, "BOOL")), 1);
  EXPECT_EQ(memberSize(table_, 0), 0);
}

TEST_F(TypeTableTest, MoreThanTwoHundredAndOneRowsIsFatal) {
  while (table_.used < 201) addType(table_, "T" + std::to_string(table_.used), 2, true);
  // Rows 0 to 200 are in use here, so the table is full.
  EXPECT_THROW(addType(table_, "ONE_TOO_MANY", 2, true), common::FatalError);
}

}  // namespace
}  // namespace trevanta
