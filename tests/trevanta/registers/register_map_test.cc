/*
 * Checks how a RegisterMap hands registers 1 to 65535 to owners, searches for free runs and lists
 * what is taken. Owners are numbered from 1 in the order they enter, and 0 marks a register that
 * nobody holds, so the expected numbers depend on the order of the calls before them. The tests
 * reserve by exact range, by whatever is free in a range, or by the %MW references in a piece of
 * text, then read back owners and counts. Searches and lists also need an upper limit, which is
 * set through the fixture first, and their text output is compared to the byte.
 */
#include "trevanta/registers/register_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "trevanta/program_support.h"

namespace trevanta {
namespace {

using testing_support::crlf;

// Each test gets a new fixture, and so an empty map, an empty console and owner numbers that start
// at 1 again.
class RegisterMapTest : public ::testing::Test {
 protected:
  RegisterMap& registers() { return *map_; }
  int32_t ownerOf(int64_t reg) { return map_->ownerOf(reg); }
  int64_t findFreeRun(int64_t count) { return map_->findFreeRun(console_, count, top_); }
  std::string listText() {
    common::StringSink sink;
    map_->writeList(sink, top_);
    return sink.text();
  }
  std::string consoleText() const { return console_.text(); }
  // The CPU's %MW registers.
  void setWords(int32_t totalNum4x) { top_ = topRegister(AddressSpaces{.totalNum4x = totalNum4x}); }

 private:
  std::unique_ptr<RegisterMap> map_ = std::make_unique<RegisterMap>();
  // Gathers the output of every search in a test and is not emptied between them, so a later
  // expectation repeats the earlier lines.
  common::StringSink console_;
  // Stays 0 until setWords is called; a test that searches or lists has to call that first.
  int32_t top_ = 0;
};

TEST_F(RegisterMapTest, ReservationIsAllOrNothing) {
  registers().reserve("A", 10, 2);
  EXPECT_EQ(registers().ownerCount(), 1);
  EXPECT_EQ(registers().ownerName(1), "A");
  EXPECT_EQ(ownerOf(9), 0);
  EXPECT_EQ(ownerOf(10), 1);
  EXPECT_EQ(ownerOf(11), 1);
  EXPECT_EQ(ownerOf(12), 0);

  registers().reserve("B", 11, 3);  // overlaps register 11: dropped
  EXPECT_EQ(registers().ownerCount(), 1);
  EXPECT_EQ(ownerOf(11), 1);
  EXPECT_EQ(ownerOf(12), 0);
  EXPECT_EQ(consoleText(), "");

  registers().reserve("A", 12, 1);  // same name, new owner
  EXPECT_EQ(registers().ownerCount(), 2);
  EXPECT_EQ(ownerOf(12), 2);
}

// An owner enters only if its whole range lies within 1 to 65535, but a count of zero or less
// enters wherever it starts, since it takes no register. The last case starts at the largest
// int32_t, where first + count would overflow 32 bits.
TEST_F(RegisterMapTest, RangesOutsideTheMapAreDroppedAndEmptyOnesAlwaysEnter) {
  const struct {
    int32_t first;
    int32_t count;
    bool entered;
  } cases[] = {
      {0, 1, false}, {0, 2, false}, {-5, 10, false},  {65535, 2, false}, {65535, 1, true},
      {1, 1, true},  {0, 0, true},  {70000, 0, true}, {-3, -2, true},    {2147483647, 5, false},
  };
  int32_t owners = 0;
  for (const auto& c : cases) {
    registers().reserve("X", c.first, c.count);
    if (c.entered) ++owners;
    EXPECT_EQ(registers().ownerCount(), owners) << c.first << " " << c.count;
  }
  // The first case to enter was {65535, 1} and the second {1, 1}, hence owners 1 and 2.
  EXPECT_EQ(ownerOf(65535), 1);
  EXPECT_EQ(ownerOf(1), 2);
  EXPECT_EQ(ownerOf(0), 0);
  EXPECT_EQ(registers().ownerCount(), owners);
}

TEST_F(RegisterMapTest, PartialReservationTakesOnlyFreeRegisters) {
  registers().reserve("A", 10, 2);  // owner 1 on 10, 11
  const struct {
    int64_t first;
    int64_t count;
    int64_t reserved;  // by a new owner, when any
    int64_t low;       // its lowest and highest register
    int64_t high;
  } cases[] = {
      {8, 6, 4, 8, 13},                 // around owner 1: 8, 9, 12, 13
      {9, 6, 1, 14, 14},                // of 9 .. 14 only 14 is still free
      {10, 2, 0, 0, 0},                 // nothing free: no owner
      {65530, 10, 6, 65530, 65535},     // past the top of the map: up to 65535
      {-2, 5, 2, 1, 2},                 // below the map: from 1
      {65536, 3, 0, 0, 0},              // wholly outside
      {3, INT64_MAX, 65520, 3, 65529},  // to the end, no overflow: 3..7, 15..65529
      {20, 0, 0, 0, 0},                 // an empty range: an owner without registers
  };
  // Owner 1 is already in the map. The cases share that map, so each row counts on the registers
  // taken by the rows above it and their order matters.
  int32_t owners = 1;
  for (const auto& c : cases) {
    EXPECT_EQ(registers().reserveFree("P", c.first, c.count), c.reserved) << c.first;
    // A row that finds nothing free adds no owner, while an empty range adds one although it also
    // reserves 0 registers.
    if (c.reserved > 0 || c.count == 0) ++owners;
    EXPECT_EQ(registers().ownerCount(), owners) << c.first;
    if (c.reserved > 0) {
      EXPECT_EQ(ownerOf(c.low), owners) << c.first;
      EXPECT_EQ(ownerOf(c.high), owners) << c.first;
    }
  }
  EXPECT_EQ(ownerOf(10), 1);  // words already taken keep their owner
  EXPECT_EQ(ownerOf(11), 1);
  EXPECT_EQ(ownerOf(12), 2);
  EXPECT_EQ(ownerOf(14), 3);
  EXPECT_EQ(ownerOf(8), 2);
  EXPECT_EQ(ownerOf(15), 6);  // taken by the range to the end
  EXPECT_EQ(ownerOf(65529), 6);
  EXPECT_EQ(ownerOf(65530), 4);
}

TEST_F(RegisterMapTest, TablesOfWordsReserveTheirFreeWords) {
  registers().reserve("A", 1967, 1);
  // Ten words from 1965 around 1967; %MW100:= assigns, it is no table.
  EXPECT_EQ(
      registers().reserveReferences("WRITE_VAR(x, 'x', 0, 0, %MW1965:10, g); %MW100:=3;", "S", 1),
      100);
  for (int32_t r = 1965; r <= 1974; ++r) EXPECT_EQ(ownerOf(r), r == 1967 ? 1 : 2) << r;
  EXPECT_EQ(ownerOf(1975), 0);
  EXPECT_EQ(ownerOf(100), 3);
  EXPECT_EQ(ownerOf(101), 0);
  // At least the count asked for; a table past the top ends at 65535.
  registers().reserveReferences("%mw300:1 %MW65534:9 %MW400:", "T", 3);
  EXPECT_EQ(ownerOf(302), 4);
  EXPECT_EQ(ownerOf(303), 0);
  EXPECT_EQ(ownerOf(65534), 5);
  EXPECT_EQ(ownerOf(65535), 5);
  EXPECT_EQ(ownerOf(402), 6);  // a colon without digits: the count asked for
  EXPECT_EQ(registers().ownerCount(), 6);
}

TEST_F(RegisterMapTest, CheckForMwReservesEveryReference) {
  EXPECT_EQ(registers().reserveReferences("x := %mw25 + %MW30;", "Program Section: main", 1), 30);
  EXPECT_EQ(registers().ownerCount(), 2);
  EXPECT_EQ(ownerOf(25), 1);
  EXPECT_EQ(ownerOf(30), 2);
  EXPECT_EQ(registers().ownerName(1), "Program Section: main");
  EXPECT_EQ(registers().ownerName(2), "Program Section: main");

  EXPECT_EQ(registers().reserveReferences("no reference here", "N", 1), 0);
  EXPECT_EQ(registers().ownerCount(), 2);

  EXPECT_EQ(registers().reserveReferences("a := %MW12", "End", 1), 12);  // ends the text
  EXPECT_EQ(ownerOf(12), 3);

  EXPECT_EQ(registers().reserveReferences("b := %MW100.3;", "Bit", 2), 100);
  EXPECT_EQ(ownerOf(100), 4);
  EXPECT_EQ(ownerOf(101), 4);
  EXPECT_EQ(ownerOf(102), 0);

  // The result is the number in the last reference of the text, not the highest: 7, though 200
  // came before it.
  EXPECT_EQ(registers().reserveReferences("%MW200:=%MW7", "Two", 1), 7);
  EXPECT_EQ(ownerOf(200), 5);
  EXPECT_EQ(ownerOf(7), 6);

  // No digit after the letters: register 0, outside the map.
  EXPECT_EQ(registers().reserveReferences("%MW%mw40", "Zero", 1), 40);
  EXPECT_EQ(registers().ownerCount(), 7);
  EXPECT_EQ(ownerOf(40), 7);
}

TEST_F(RegisterMapTest, FindEmptyBlockOnAnEmptyMap) {
  setWords(1000);
  // The search starts at the top: the highest run of 100 registers ending at 1000 begins at 1000 -
  // 100 + 1 = 901.
  EXPECT_EQ(findFreeRun(100), 901);
  EXPECT_EQ(consoleText(), "---- findemptyblock(100) = 901\r\n");
}

TEST_F(RegisterMapTest, FindEmptyBlockGoesBelowTakenRegisters) {
  setWords(1000);
  // It still uses up number 1, so the next owner is 2 and the "used" lines below show an owner's
  // number, not a count.
  registers().reserve("first", 1, 0);  // owner 1 holds nothing
  registers().reserve("taken", 950, 10);
  // The run 901 to 1000 meets owner 2, whose lowest register is 950, so the next try ends at 949
  // and begins at 850.
  EXPECT_EQ(findFreeRun(100), 850);
  EXPECT_EQ(consoleText(), crlf({"  used = 2", "---- findemptyblock(100) = 850"}));

  registers().reserve("also", 850, 1);
  // Now 850 to 949 is blocked at its lowest register by owner 3, and the search moves on to 750 to
  // 849. Each blocked try prints one line.
  EXPECT_EQ(findFreeRun(100), 750);
  EXPECT_EQ(consoleText(), crlf({"  used = 2", "---- findemptyblock(100) = 850", "  used = 2",
                                 "  used = 3", "---- findemptyblock(100) = 750"}));
}

TEST_F(RegisterMapTest, FindEmptyBlockWithoutRoom) {
  setWords(1000);
  // More registers than the limit allows: the result is 0 without any owner being met, so no
  // "used" line appears.
  EXPECT_EQ(findFreeRun(1001), 0);
  registers().reserve("middle", 500, 1);
  // The run 401 to 1000 meets register 500, and the 499 registers below it cannot hold 600.
  EXPECT_EQ(findFreeRun(600), 0);
  EXPECT_EQ(consoleText(),
            crlf({"---- findemptyblock(1001) = 0", "  used = 1", "---- findemptyblock(600) = 0"}));
}

TEST_F(RegisterMapTest, TopAbove65535IsUsedAs65535) {
  setWords(65536 + 4000);
  EXPECT_EQ(topRegister(AddressSpaces{.totalNum4x = 65536 + 4000}), 65535);
  // Counted from the capped top: 65535 - 100 + 1 = 65436.
  EXPECT_EQ(findFreeRun(100), 65436);
  registers().reserve("top", 65535, 1);
  EXPECT_EQ(listText(), crlf({" ", " 65535  top  (1)"}));
}

TEST_F(RegisterMapTest, ListOfTwoOwners) {
  setWords(100);
  registers().reserve("A", 10, 2);
  registers().reserve("B", 12, 1);
  // A line with a single blank comes before each group, register numbers are padded to six places,
  // and the number in brackets starts again at 1 for a new name.
  EXPECT_EQ(listText(), " \r\n    10  A  (1)\r\n    11  A  (2)\r\n \r\n    12  B  (1)\r\n");
}

TEST_F(RegisterMapTest, ListGroupsAdjacentOwnersOfOneNameAndCountsAcrossGaps) {
  setWords(200);
  registers().reserve("A", 10, 2);
  registers().reserve("A", 12, 1);
  registers().reserve("A", 20, 1);
  registers().reserve("above", 201, 1);  // above the top: not listed
  // Register 12 belongs to a second owner but continues the group, as the name is the same and no
  // register is skipped. The gap before 20 opens a new group, yet the count runs on to 4.
  EXPECT_EQ(listText(), crlf({" ", "    10  A  (1)", "    11  A  (2)", "    12  A  (3)", " ",
                              "    20  A  (4)"}));
}

}  // namespace
}  // namespace trevanta
