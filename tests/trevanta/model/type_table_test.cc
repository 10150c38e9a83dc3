/*
 * Checks the table of data types and the byte arithmetic built on it: how a name finds its row,
 * how the text of a type becomes a size, and how a size becomes %MW words. A TypeSize carries
 * bytes, known and wordAligned together; StructureSize adds such sizes member by member, and
 * locatedWords turns the sum into registers of two bytes. The lookups take the table itself,
 * because a STRING[n] met for the first time adds a row to it.
 */
#include "trevanta/model/type_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "common/fatal.h"

namespace trevanta {
namespace {

class TypeTableTest : public ::testing::Test {
 protected:
  TypeTable table_;
};

// findType answers 0 for a name it does not find, so row 0 cannot stand for a type. It compares
// the exact spelling: int fails here, while typeSize below accepts it.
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
  // addType returns one more than the index of the new row, hence the subtraction.
  const int32_t odd = addType(table_, "ODD_ALIGNED", 3, true) - 1;
  const int32_t oddLoose = addType(table_, "ODD_LOOSE", 3, false) - 1;
  EXPECT_EQ(memberSize(table_, odd), 4);
  EXPECT_EQ(memberSize(table_, oddLoose), 3);
  EXPECT_EQ(memberSize(table_, findType(table_, "INT")), 2);
  EXPECT_EQ(memberSize(table_, findType(table_, "BOOL")), 1);
  EXPECT_EQ(memberSize(table_, 0), 0);
}

struct TypeCase {
  const char* type;
  int64_t bytes;
  bool known;
  bool wordAligned;
};

TEST_F(TypeTableTest, SizesOfTypeTexts) {
  addType(table_, "PAIR_T", 4, true);          // a structure of BYTE and INT
  addType(table_, "VALVE_T", 2, true, false);  // holds a function block
  addType(table_, "ARRAYED_T", 6, false);
  // The dimensions multiply: 4 x 10 elements of 2 bytes are 80. Bounds that cannot be read give 0
  // bytes and an unknown size, but the array still takes the alignment of its element. VALVE_T has
  // a size that is marked unknown, so two of them give 4 bytes, still unknown.
  const TypeCase cases[] = {
      {"INT", 2, true, true},
      {"int", 2, true, true},
      {"  Pair_T ", 4, true, true},
      {"EBOOL", 1, true, false},
      {"STRING", 17, true, false},
      {"STRING[5]", 6, true, false},
      {"string [ 5 ]", 6, true, false},
      {"ARRAYED_T", 6, true, false},
      {"ARRAY[1..4,1..10] OF INT", 80, true, true},
      {"array [ 0 .. 9 ] of int", 20, true, true},
      {"ARRAY[-2..2] OF DINT", 20, true, true},
      {"ARRAY[1..3] OF STRING[5]", 18, true, false},
      {"ARRAY[0..2] OF BYTE", 3, true, false},
      {"ARRAY[1..2] OF ARRAY[1..3] OF INT", 12, true, true},
      {"ARRAY [1..2 , 1..2] Of array[0..1] OF BOOL", 8, true, false},
      {"ARRAY[1..3] OF PAIR_T", 12, true, true},
      {"ARRAY[0..70000] OF INT", 140002, true, true},
      {"ARRAY[1..2] OF VALVE_T", 4, false, true},
      {"MOTOR_FB", 0, false, false},
      {"ARRAY[1..3] OF MOTOR_FB", 0, false, false},
      {"ARRAY[1..N] OF INT", 0, false, true},
      {"ARRAY[1..4, 1..N] OF INT", 0, false, true},
      {"ARRAY[5..1] OF INT", 0, false, true},
      {"ARRAY[1..3] INT", 0, false, false},
      {"ARRAY[1..3 OF INT", 0, false, false},
      {"STRING[N]", 0, false, false},
      {"", 0, false, false},
  };
  const int32_t rows = table_.used;
  for (const TypeCase& c : cases) {
    const TypeSize size = typeSize(table_, c.type);
    EXPECT_EQ(size.bytes, c.bytes) << c.type;
    EXPECT_EQ(size.known, c.known) << c.type;
    EXPECT_EQ(size.wordAligned, c.wordAligned) << c.type;
  }
  EXPECT_EQ(table_.used, rows + 1);  // STRING[5], however written
}

TEST_F(TypeTableTest, HugeArraysStayBeyondTheRegisterSpace) {
  // Both upper bounds exceed 64 bits. The size must stay large, since a wrapped one could come out
  // small and reserve too few words.
  const TypeSize size =
      typeSize(table_, "ARRAY[0..99999999999999999999, 0..99999999999999999999] OF DT");
  EXPECT_TRUE(size.known);
  EXPECT_GT(locatedWords(size), 65535);
}

TEST_F(TypeTableTest, StructureSizes) {
  const TypeSize byte{1, true, false};
  const TypeSize integer{2, true, true};
  const TypeSize block{0, false, false};  // a function block
  struct Case {
    std::vector<TypeSize> members;
    TypeSize expected;
  };
  StructureSize pair;  // BYTE, INT
  pair.addMember(byte);
  pair.addMember(integer);
  // In BYTE, STRING[5], INT the string lies on bytes 1 to 6, and the INT moves from 7 to 8, which
  // makes 10. One aligned member makes the whole structure aligned and its total even. An unknown
  // member adds no bytes but leaves the total unknown.
  const Case cases[] = {
      {{}, {0, true, true}},
      {{byte, integer}, {4, true, true}},
      {{integer, byte}, {4, true, true}},
      {{byte, integer, byte}, {6, true, true}},
      {{byte, {1, true, false}, byte}, {3, true, false}},
      {{byte, pair.size()}, {6, true, true}},
      {{byte, {6, true, false}, integer}, {10, true, true}},  // BYTE, STRING[5], INT
      {{integer, block, byte}, {4, false, true}},
  };
  for (const Case& c : cases) {
    StructureSize structure;
    for (const TypeSize& member : c.members) structure.addMember(member);
    const TypeSize size = structure.size();
    EXPECT_EQ(size.bytes, c.expected.bytes) << c.members.size() << " members";
    EXPECT_EQ(size.known, c.expected.known) << c.members.size() << " members";
    EXPECT_EQ(size.wordAligned, c.expected.wordAligned) << c.members.size() << " members";
  }
}

TEST_F(TypeTableTest, LocatedWordsRoundUpAndKeepTheFirstWordOfAnUnknownSize) {
  const struct {
    TypeSize size;
    int64_t words;
  } cases[] = {
      {{17, true, false}, 9}, {{1, true, false}, 1},  {{2, true, true}, 1},  {{80, true, true}, 40},
      {{0, true, true}, 0},   {{0, false, false}, 1}, {{5, false, true}, 3},
  };
  for (const auto& c : cases) EXPECT_EQ(locatedWords(c.size), c.words) << c.size.bytes;
}

TEST_F(TypeTableTest, FirstWordOfALocatedAddress) {
  const struct {
    const char* address;
    std::optional<int64_t> first;
  } cases[] = {
      {"%MW100", 100}, {"%mw1980.7", 1980}, {"%MW  12", 12}, {"%MW", 0},
      {"%MW0", 0},     {"%M100", {}},       {"%IW3.2", {}},  {"MW5", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(locatedFirstWord(c.address), c.first) << c.address;
  // The value_or(0) makes an empty result fail too: a number too long to hold must still read as
  // one beyond the map.
  EXPECT_GT(locatedFirstWord("%MW99999999999999999999999").value_or(0), 65535);
}

TEST_F(TypeTableTest, MoreThanTwoHundredAndOneRowsIsFatal) {
  while (table_.used < 201) addType(table_, "T" + std::to_string(table_.used), 2, true);
  // The rows are counted with row 0, so the last usable index is 200.
  EXPECT_THROW(addType(table_, "ONE_TOO_MANY", 2, true), common::FatalError);
}

}  // namespace
}  // namespace trevanta
