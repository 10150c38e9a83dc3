/*
 * Builds the full table of registers to read and checks its size, sample rows and name layout. The
 * samples take the first and last row of the repeated groups, so a wrong step between addresses
 * shows up at the far end.
 */
#include "quennit/read_table.h"

#include <gtest/gtest.h>

#include <memory>

namespace quennit {
namespace {

TEST(ReadTableTest, RowsInReadOrder) {
  auto table = std::make_unique<ReadTable>("item");
  // The count is asserted, not just expected: 455 rows make 454 the last index, which the cases
  // below use.
  const int32_t rows = buildReadTable(*table);
  // 10 single rows, 250 routing entries, 2 health rows, the global output,
  // 3 x 64 Peer rows.
  ASSERT_EQ(rows, 10 + 250 + 2 + 1 + 192);

  struct Case {
    int row;
    const char* name;
    int32_t address;
    int32_t count;
    const char* kind;
    int32_t startByte;
    int32_t byteCount;
    const char* format;
  };
  // Routing entries are packed 5 bytes apart from 22008 on. Entry 2 starts at byte 5, the second
  // byte of register 22010, and entry 250 at byte 1245, the second byte of 22630; three registers
  // cover an entry from either start. The global input rows step by 16 registers, so node 64 is at
  // 22646 + 63 * 16 = 23654, and the specific rows step by 2.
  const Case cases[] = {
      {0, "Modbus Plus Node", 24816, 1, "Byte", 3, 0, "hex"},
      {1, "Ethernet Framing", 22006, 1, "Byte", 2, 0, "dec"},
      {5, "Target IP Address", 22002, 2, "Byte", 0, 4, "hex"},
      {6, "Legacy Offset", 22006, 1, "Offset", 0, 2, "dec"},
      {9, "Peer Cop Health Start", 22007, 1, "Offset", 0, 2, "dec"},
      {10, "Routing Entry[  1]", 22008, 3, "Byte", 0, 5, "hex"},
      {11, "Routing Entry[  2]", 22010, 3, "Byte", 1, 5, "hex"},
      {12, "Routing Entry[  3]", 22013, 3, "Byte", 0, 5, "hex"},
      {13, "Routing Entry[  4]", 22015, 3, "Byte", 1, 5, "hex"},
      {14, "Routing Entry[  5]", 22018, 3, "Byte", 0, 5, "hex"},
      {259, "Routing Entry[250]", 22630, 3, "Byte", 1, 5, "hex"},
      {260, "Peer Cop Health Timeout", 22643, 1, "Health", 0, 2, "dec"},
      {261, "Peer Cop Maintain Last Value", 22643, 1, "Health", 1, 2, "dec"},
      {262, "Global Data Output", 22644, 2, "Peer", 0, 0, "dec"},
      {263, "   Global Data Input Node[ 1]", 22646, 16, "Peer", 1, 0, "hex"},
      {326, "   Global Data Input Node[64]", 23654, 16, "Peer", 1, 0, "hex"},
      {327, "Specific Data Output Node[ 1]", 23670, 2, "Peer", 0, 0, "hex"},
      {390, "Specific Data Output Node[64]", 23796, 2, "Peer", 0, 0, "hex"},
      {391, " Specific Data Input Node[ 1]", 23798, 2, "Peer", 0, 0, "hex"},
      {454, " Specific Data Input Node[64]", 23924, 2, "Peer", 0, 0, "hex"},
  };
  for (const Case& c : cases) {
    const RegisterItem& item = (*table)[c.row];
    EXPECT_EQ(item.name, c.name) << c.row;
    EXPECT_EQ(item.address, c.address) << c.row;
    EXPECT_EQ(item.count, c.count) << c.row;
    EXPECT_EQ(item.kind, c.kind) << c.row;
    EXPECT_EQ(item.startByte, c.startByte) << c.row;
    EXPECT_EQ(item.byteCount, c.byteCount) << c.row;
    EXPECT_EQ(item.format, c.format) << c.row;
  }
  // The node number of every Peer row stands in characters 27 and 28.
  for (int row = 263; row < rows; ++row) {
    const std::string& name = (*table)[row].name;
    ASSERT_EQ(name.size(), 29u) << name;
    EXPECT_EQ(name[28], ']') << name;
  }
}

}  // namespace
}  // namespace quennit
