#include "trevanta/registers/register_map.h"

#include <gtest/gtest.h>

#include "trevanta/conversion_fixture.h"

namespace trevanta {
namespace {

using testing::crlf;

class RegisterMapTest : public testing::ConversionFixture {
 protected:
  int32_t ownerOf(int32_t reg) { return run().regUsed[reg]; }
  std::string listText() {
    common::StringSink sink;
    PRINT_MWREGLIST(run(), sink);
    return sink.text();
  }
};

TEST_F(RegisterMapTest, ReservationIsAllOrNothing) {
  UPDATE_REGUSED(run(), "A", 10, 2);
  EXPECT_EQ(run().regUsedCount, 1);
  EXPECT_EQ(run().regUsedName[1], "A");
  EXPECT_EQ(ownerOf(9), 0);
  EXPECT_EQ(ownerOf(10), 1);
  EXPECT_EQ(ownerOf(11), 1);
  EXPECT_EQ(ownerOf(12), 0);

  UPDATE_REGUSED(run(), "B", 11, 3);  // overlaps register 11: dropped
  EXPECT_EQ(run().regUsedCount, 1);
  EXPECT_EQ(ownerOf(11), 1);
  EXPECT_EQ(ownerOf(12), 0);
  EXPECT_EQ(consoleText(), "");

  UPDATE_REGUSED(run(), "A", 12, 1);  // same name, new owner
  EXPECT_EQ(run().regUsedCount, 2);
  EXPECT_EQ(ownerOf(12), 2);
}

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
    UPDATE_REGUSED(run(), "X", c.first, c.count);
    if (c.entered) ++owners;
    EXPECT_EQ(run().regUsedCount, owners) << c.first << " " << c.count;
  }
  EXPECT_EQ(ownerOf(65535), 1);
  EXPECT_EQ(ownerOf(1), 2);
  EXPECT_EQ(ownerOf(0), 0);
  EXPECT_EQ(run().regUsedName.size(), static_cast<size_t>(owners) + 1);
}

TEST_F(RegisterMapTest, CheckForMwReservesEveryReference) {
  EXPECT_EQ(CHECKFORMW(run(), "x := %mw25 + %MW30;", "Program Section: main", 1), 30);
  EXPECT_EQ(run().regUsedCount, 2);
  EXPECT_EQ(ownerOf(25), 1);
  EXPECT_EQ(ownerOf(30), 2);
  EXPECT_EQ(run().regUsedName[1], "Program Section: main");
  EXPECT_EQ(run().regUsedName[2], "Program Section: main");

  EXPECT_EQ(CHECKFORMW(run(), "no reference here", "N", 1), 0);
  EXPECT_EQ(run().regUsedCount, 2);

  EXPECT_EQ(CHECKFORMW(run(), "a := %MW12", "End", 1), 12);  // ends the text
  EXPECT_EQ(ownerOf(12), 3);

  EXPECT_EQ(CHECKFORMW(run(), "b := %MW100.3;", "Bit", 2), 100);
  EXPECT_EQ(ownerOf(100), 4);
  EXPECT_EQ(ownerOf(101), 4);
  EXPECT_EQ(ownerOf(102), 0);

  EXPECT_EQ(CHECKFORMW(run(), "%MW200:=%MW7", "Two", 1), 7);
  EXPECT_EQ(ownerOf(200), 5);
  EXPECT_EQ(ownerOf(7), 6);

  // No digit after the letters: register 0, outside the map.
  EXPECT_EQ(CHECKFORMW(run(), "%MW%mw40", "Zero", 1), 40);
  EXPECT_EQ(run().regUsedCount, 7);
  EXPECT_EQ(ownerOf(40), 7);
}

TEST_F(RegisterMapTest, FindEmptyBlockOnAnEmptyMap) {
  plant().addressSpaces.totalNum4x = 1000;
  EXPECT_EQ(FINDEMPTYBLOCK(run(), 100), 901);
  EXPECT_EQ(consoleText(), "---- findemptyblock(100) = 901\r\n");
}

TEST_F(RegisterMapTest, FindEmptyBlockGoesBelowTakenRegisters) {
  plant().addressSpaces.totalNum4x = 1000;
  UPDATE_REGUSED(run(), "first", 1, 0);  // owner 1 holds nothing
  UPDATE_REGUSED(run(), "taken", 950, 10);
  EXPECT_EQ(FINDEMPTYBLOCK(run(), 100), 850);
  EXPECT_EQ(consoleText(), crlf({"  used = 2", "---- findemptyblock(100) = 850"}));

  UPDATE_REGUSED(run(), "also", 850, 1);
  EXPECT_EQ(FINDEMPTYBLOCK(run(), 100), 750);
  EXPECT_EQ(consoleText(), crlf({"  used = 2", "---- findemptyblock(100) = 850", "  used = 2",
                                 "  used = 3", "---- findemptyblock(100) = 750"}));
}

TEST_F(RegisterMapTest, FindEmptyBlockWithoutRoom) {
  plant().addressSpaces.totalNum4x = 1000;
  EXPECT_EQ(FINDEMPTYBLOCK(run(), 1001), 0);
  UPDATE_REGUSED(run(), "middle", 500, 1);
  EXPECT_EQ(FINDEMPTYBLOCK(run(), 600), 0);
  EXPECT_EQ(consoleText(),
            crlf({"---- findemptyblock(1001) = 0", "  used = 1", "---- findemptyblock(600) = 0"}));
}

TEST_F(RegisterMapTest, TopAbove65535IsUsedAs65535) {
  plant().addressSpaces.totalNum4x = 65536 + 4000;
  EXPECT_EQ(topRegister(run()), 65535);
  EXPECT_EQ(FINDEMPTYBLOCK(run(), 100), 65436);
  UPDATE_REGUSED(run(), "top", 65535, 1);
  EXPECT_EQ(listText(), crlf({" ", " 65535  top  (1)"}));
}

TEST_F(RegisterMapTest, ListOfTwoOwners) {
  plant().addressSpaces.totalNum4x = 100;
  UPDATE_REGUSED(run(), "A", 10, 2);
  UPDATE_REGUSED(run(), "B", 12, 1);
  EXPECT_EQ(listText(), " \r\n    10  A  (1)\r\n    11  A  (2)\r\n \r\n    12  B  (1)\r\n");
}

TEST_F(RegisterMapTest, ListGroupsAdjacentOwnersOfOneNameAndCountsAcrossGaps) {
  plant().addressSpaces.totalNum4x = 200;
  UPDATE_REGUSED(run(), "A", 10, 2);
  UPDATE_REGUSED(run(), "A", 12, 1);
  UPDATE_REGUSED(run(), "A", 20, 1);
  UPDATE_REGUSED(run(), "above", 201, 1);  // above the top: not listed
  EXPECT_EQ(listText(), crlf({" ", "    10  A  (1)", "    11  A  (2)", "    12  A  (3)", " ",
                              "    20  A  (4)"}));
}

}  // namespace
}  // namespace trevanta
