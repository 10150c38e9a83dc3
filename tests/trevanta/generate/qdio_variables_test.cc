// The variables of the heads and racks: names, types, located addresses and
// initial values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trevanta/generate/generate_support.h"
#include "trevanta/generate/qdio_ddts.h"

namespace trevanta {
namespace {

using testing::linesOf;
using Lines = std::vector<std::string>;

// Holds one head as the shared input of the tests. head() fills it and hands back a reference, a
// test changes it through that reference, and variables() then generates from the same object, so
// a later call sees the changes made so far.
class HeadVariablesTest : public ::testing::Test {
 protected:
  // The head of the worked example: a NOM in slot 3 replaced by the device
  // on node 12, its health block at 1000.
  NomHead& head() {
    // Sets only these fields. The starts and counts of the data blocks keep what the head already
    // has, so a test adds just the blocks it wants. Slot 3 and node 12 come back in the variable
    // names as Hs3 and Hn12.
    NomHead& head = head_;
    head.position = 3;
    head.hvx6Drop = 12;
    head.hvx6Ip = "192.168.1.30";
    head.maintainInputs = 1;
    head.healthBlockStart = 1000;
    return head;
  }
  // Collects the generator's output as one element per line, so that tests can compare by index.
  // The lambda reads the head and the offset when it runs, so a change to either works from the
  // next call on.
  Lines variables() {
    return linesOf([&](common::LineSink& out) { writeHeadVariables(out, head_, locatedOffset_); });
  }

  // Moves the located %MW addresses, not the array bounds. With 1, the block at 1013 is located at
  // %MW1014 but is still typed ARRAY[1013..1022].
  int32_t locatedOffset_ = 0;

 private:
  NomHead head_;
};

// Watchdog, settings (17 lines) and health: what every head gets.
const Lines kHeadWithoutBlocks = {
    "\t\t<variables name=\"HVX6_Hs3_Hn12_Watchdog\" typeName=\"HVX6_Watchdog\"></variables>",
    "\t\t<variables name=\"HVX6_Hs3_Hn12_Config\" typeName=\"HVX6_Config\">",
    "\t\t\t<instanceElementDesc name=\"HVX6_IPaddress\">",
    "\t\t\t\t<value>192.168.1.30</value>",
    "\t\t\t</instanceElementDesc>",
    "\t\t\t<instanceElementDesc name=\"OutboundRoute\">",
    "\t\t\t\t<value>0.0.3</value>",
    "\t\t\t</instanceElementDesc>",
    "\t\t\t<instanceElementDesc name=\"MaintainInputs\">",
    "\t\t\t\t<value>1</value>",
    "\t\t\t</instanceElementDesc>",
    "\t\t\t<instanceElementDesc name=\"Orig_Slot\">",
    "\t\t\t\t<value>3</value>",
    "\t\t\t</instanceElementDesc>",
    "\t\t\t<instanceElementDesc name=\"Clear_Stats\">",
    "\t\t\t\t<value>0</value>",
    "\t\t\t</instanceElementDesc>",
    "\t\t</variables>",
    "\t\t<variables name=\"HVX6_Hs3_Hn12_Health\" typeName=\"HVX6_Health\" "
    "topologicalAddress=\"%MW1000\"></variables>",
};

TEST_F(HeadVariablesTest, AHeadWithoutDataBlocksGetsThreeVariables) {
  // Needed although the result is not used: without it variables() would work on a head whose
  // slot, node and address were never set.
  head();
  EXPECT_EQ(variables(), kHeadWithoutBlocks);
}

TEST_F(HeadVariablesTest, TheWorkedExampleWithAndWithoutTheOffset) {
  NomHead& h = head();
  h.specificInBlockStart = 1013;
  // The upper bound of the array is start + count - 1, so 10 registers from 1013 give 1013..1022.
  h.specificInBlockCount = 10;
  Lines expected = kHeadWithoutBlocks;
  expected.push_back(
      "\t\t<variables name=\"HVX6_Hs3_Hn12_SpecificInputs\" typeName=\"ARRAY[1013..1022] OF INT\" "
      "topologicalAddress=\"%MW1013\"></variables>");
  EXPECT_EQ(variables(), expected);

  locatedOffset_ = 1;
  // One watchdog line, 17 settings lines and one health line come first, so index 18 is the health
  // variable and index 19 the first data block. With the offset, health moves from %MW1000 to
  // %MW1001.
  expected[18] =
      "\t\t<variables name=\"HVX6_Hs3_Hn12_Health\" typeName=\"HVX6_Health\" "
      "topologicalAddress=\"%MW1001\"></variables>";
  expected[19] =
      "\t\t<variables name=\"HVX6_Hs3_Hn12_SpecificInputs\" typeName=\"ARRAY[1013..1022] OF INT\" "
      "topologicalAddress=\"%MW1014\"></variables>";
  EXPECT_EQ(variables(), expected);
}

TEST_F(HeadVariablesTest, EveryDataBlockInItsOrder) {
  NomHead& h = head();
  h.specificInBlockStart = 1013;
  h.specificInBlockCount = 2;
  h.globalInBlockStart = 1015;
  h.globalInBlockCount = 1;  // a one-register block
  h.dioInBlockStart = 1016;
  h.dioInBlockCount = 6;
  h.specificOutBlockStart = 1022;
  h.specificOutBlockCount = 0;  // no block
  // Starts at the same 1022 as the specific outputs, since a block with count 0 takes up no
  // registers.
  h.globalOutBlockStart = 1022;
  h.globalOutBlockCount = 4;
  h.dioOutBlockStart = 1026;
  h.dioOutBlockCount = 3;
  const Lines all = variables();
  // The 19 lines that every head gets, plus one for each of the 5 blocks whose count is above 0.
  // This must be an ASSERT, because the slice below starts at begin() + 19 and would run out of a
  // shorter list.
  ASSERT_EQ(all.size(), 24u);
  const std::string p = "\t\t<variables name=\"HVX6_Hs3_Hn12_";
  EXPECT_EQ(Lines(all.begin() + 19, all.end()),
            (Lines{
                p + "SpecificInputs\" typeName=\"ARRAY[1013..1014] OF INT\" "
                    "topologicalAddress=\"%MW1013\"></variables>",
                p + "GlobalInputs\" typeName=\"ARRAY[1015..1015] OF INT\" "
                    "topologicalAddress=\"%MW1015\"></variables>",
                p + "DioInputs\" typeName=\"ARRAY[1016..1021] OF INT\" "
                    "topologicalAddress=\"%MW1016\"></variables>",
                p + "GlobalOutputs\" typeName=\"ARRAY[1022..1025] OF INT\" "
                    "topologicalAddress=\"%MW1022\"></variables>",
                p + "DioOutputs\" typeName=\"ARRAY[1026..1028] OF INT\" "
                    "topologicalAddress=\"%MW1026\"></variables>",
            }));
}

// Slot 3, node 12 and drop 5 make the name part Hs3_Hn12_Rn5. The hold-up and the maintain value
// differ on purpose from what the output must show, so a generator that copied them would fail the
// comparison.
NodeConfig rackAtNode5() {
  NodeConfig rack;
  rack.headSlotLocation = 3;
  rack.hvx6Drop = 12;
  rack.targetDrop = 5;
  rack.holdup = 300;        // never written: the hold-up is always 3
  rack.maintainInputs = 1;  // never written: always 0
  return rack;
}

// The frame of every rack's variables around the members of its slots.
Lines rackVariables(const Lines& slots) {
  // The list ends inside the open Slot element. The given lines go in there unchanged, so they
  // must be whole elements with their own tabs. The two lines added after them close Slot and then
  // the Config variable.
  Lines lines = {
      "\t\t<variables name=\"QDIO_Hs3_Hn12_Rn5_Config_Health\" "
      "typeName=\"QDIO_Config_Health\"></variables>",
      "\t\t<variables name=\"QDIO_Hs3_Hn12_Rn5_Control\" typeName=\"QDIO_Control\"></variables>",
      "\t\t<variables name=\"QDIO_Hs3_Hn12_Rn5_Config\" typeName=\"QDIO_Config\">",
      "\t\t\t<instanceElementDesc name=\"TargetDrop\">",
      "\t\t\t\t<value>5</value>",
      "\t\t\t</instanceElementDesc>",
      "\t\t\t<instanceElementDesc name=\"HoldUp\">",
      "\t\t\t\t<value>3</value>",
      "\t\t\t</instanceElementDesc>",
      "\t\t\t<instanceElementDesc name=\"MaintainInputs\">",
      "\t\t\t\t<value>0</value>",
      "\t\t\t</instanceElementDesc>",
      "\t\t\t<instanceElementDesc name=\"Slot\">",
  };
  lines.insert(lines.end(), slots.begin(), slots.end());
  lines.push_back("\t\t\t</instanceElementDesc>");
  lines.push_back("\t\t</variables>");
  return lines;
}

Lines rackLines(const NodeConfig& rack) {
  return linesOf([&](common::LineSink& out) { writeRackVariables(out, rack); });
}

// A slot is written only when it has both a module identifier and data bytes. Each of the two
// slots here has just one of these, so both are left out, and Slot is closed directly after it is
// opened.
TEST(RackVariablesTest, ARackWithoutWrittenSlotsKeepsAnEmptySlotMember) {
  NodeConfig rack = rackAtNode5();
  rack.slot[1].inByteCount = 4;  // bytes, but no module identifier
  rack.slot[2].moduleID = 27;    // a module without data
  EXPECT_EQ(rackLines(rack), rackVariables({}));
}

// Slots 2 and 4 are expected in slot order, each with the same 12 plain members, also where the
// value is 0. ConfigINT appears only in slot 4, whose count is not 0.
TEST(RackVariablesTest, WrittenSlotsWithTheirMembersAndConfigurationWords) {
  NodeConfig rack = rackAtNode5();
  rack.slot[1].moduleID = 0;  // never written, even with bytes
  rack.slot[1].inByteCount = 4;
  QdioSlot& bits = rack.slot[2];
  bits.partNumber = "140DAI34000";
  bits.description = "AC IN 24V 16x1";
  bits.moduleID = 27;
  bits.inByteCount = 2;
  bits.inFlags = 160;
  bits.inStart = 17;
  QdioSlot& analog = rack.slot[4];
  analog.partNumber = "140ACO02000";
  analog.description = "AN OUT 4CH CURR";
  analog.moduleID = 259;
  analog.outByteCount = 8;
  analog.outStart = 200;
  // The words are taken from index 1 up to this count and written as four hex digits in 16-bit
  // two's complement: 42 gives 002A, -1 gives FFFF, and -32767 gives 65536 - 32767 = 32769, which
  // is 8001.
  analog.configCount = 3;
  analog.configInt[1] = 42;
  analog.configInt[2] = -1;
  analog.configInt[3] = -32767;
  analog.configInt[4] = 99;     // beyond the count
  analog.dioOutBlockStart = 4;  // not a member of the type

  auto member = [](const std::string& name, const std::string& value) {
    return Lines{"\t\t\t\t\t<instanceElementDesc name=\"" + name + "\">",
                 "\t\t\t\t\t\t<value>" + value + "</value>", "\t\t\t\t\t</instanceElementDesc>"};
  };
  // Builds the whole element of slot s. The configuration words go in directly after ConfigCount,
  // because ConfigINT is expected there, before InBpStart; an empty list adds nothing.
  auto slot = [&](int s, const std::vector<std::pair<std::string, std::string>>& members,
                  const Lines& configWords) {
    Lines lines = {"\t\t\t\t<instanceElementDesc name=\"[" + std::to_string(s) + "]\">"};
    for (const auto& [name, value] : members) {
      const Lines m = member(name, value);
      lines.insert(lines.end(), m.begin(), m.end());
      if (name == "ConfigCount") lines.insert(lines.end(), configWords.begin(), configWords.end());
    }
    lines.push_back("\t\t\t\t</instanceElementDesc>");
    return lines;
  };
  Lines slots = slot(2,
                     {{"PartNumber", "140DAI34000"},
                      {"Description", "AC IN 24V 16x1"},
                      {"ModuleID", "27"},
                      {"InByteCount", "2"},
                      {"OutByteCount", "0"},
                      {"InFlags", "160"},
                      {"OutFlags", "0"},
                      {"InStart", "17"},
                      {"OutStart", "0"},
                      {"ConfigCount", "0"},
                      {"InBpStart", "0"},
                      {"OutBpStart", "0"}},
                     {});
  const Lines fourth = slot(4,
                            {{"PartNumber", "140ACO02000"},
                             {"Description", "AN OUT 4CH CURR"},
                             {"ModuleID", "259"},
                             {"InByteCount", "0"},
                             {"OutByteCount", "8"},
                             {"InFlags", "0"},
                             {"OutFlags", "0"},
                             {"InStart", "0"},
                             {"OutStart", "200"},
                             {"ConfigCount", "3"},
                             {"InBpStart", "0"},
                             {"OutBpStart", "0"}},
                            {
                                "\t\t\t\t\t<instanceElementDesc name=\"ConfigINT\">",
                                "\t\t\t\t\t\t<instanceElementDesc name=\"[1]\">",
                                "\t\t\t\t\t\t\t<value>16#002A</value>",
                                "\t\t\t\t\t\t</instanceElementDesc>",
                                "\t\t\t\t\t\t<instanceElementDesc name=\"[2]\">",
                                "\t\t\t\t\t\t\t<value>16#FFFF</value>",
                                "\t\t\t\t\t\t</instanceElementDesc>",
                                "\t\t\t\t\t\t<instanceElementDesc name=\"[3]\">",
                                "\t\t\t\t\t\t\t<value>16#8001</value>",
                                "\t\t\t\t\t\t</instanceElementDesc>",
                                "\t\t\t\t\t</instanceElementDesc>",
                            });
  slots.insert(slots.end(), fourth.begin(), fourth.end());
  EXPECT_EQ(rackLines(rack), rackVariables(slots));
}

// The configuration words of the analog module with 4 inputs and 2
// outputs: words 3 to 6 follow the low byte of word 2; words 1, 2 and 7
// stay.
TEST(RackVariablesTest, TheAnalogInOutModuleRearrangesWordsThreeToSix) {
  struct Case {
    int32_t moduleId;
    int32_t word2;
    const char* word2Text;
    Lines words3to6;
  };
  const Lines unchanged = {"16#0033", "16#0044", "16#0055", "16#0066"};
  // Words that are dropped let the later ones move up, and zeros fill the places left at the end,
  // so the number of words stays 7. Here words 5 and 6 move to places 3 and 4.
  const Lines fiveSix = {"16#0055", "16#0066", "16#0000", "16#0000"};
  const Lines threeFiveSix = {"16#0033", "16#0055", "16#0066", "16#0000"};
  const Lines fourFiveSix = {"16#0044", "16#0055", "16#0066", "16#0000"};
  // In these cases the two hex digits of the low byte decide. With only 0 and 5, words 3 and 4
  // both go. A as the lower digit keeps word 3, and A as the upper digit keeps word 4: 5A gives
  // words 3, 5, 6 and a zero.
  const Case cases[] = {
      {277, 0x00, "16#0000", fiveSix},
      {277, 0x05, "16#0005", fiveSix},
      {277, 0x50, "16#0050", fiveSix},
      {277, 0x55, "16#0055", fiveSix},
      {277, 0x0A, "16#000A", threeFiveSix},
      {277, 0x5A, "16#005A", threeFiveSix},
      {277, 0xA0, "16#00A0", fourFiveSix},
      {277, 0xA5, "16#00A5", fourFiveSix},
      {277, 0x0F, "16#000F", unchanged},
      {277, 0x1205, "16#1205", fiveSix},  // only the low byte counts
      {276, 0x00, "16#0000", unchanged},  // another module
  };
  for (const Case& c : cases) {
    NodeConfig rack = rackAtNode5();
    QdioSlot& slot = rack.slot[3];
    slot.moduleID = c.moduleId;
    slot.inByteCount = 10;
    slot.configCount = 7;
    // Apart from the second, each word shows its own number twice, such as 0x33 for word 3, so a
    // moved word is known by its value. This array counts from 0 and configInt from 1, hence k -
    // 1.
    const int32_t words[] = {0x11, c.word2, 0x33, 0x44, 0x55, 0x66, 0x77};
    for (int32_t k = 1; k <= 7; ++k) slot.configInt[k] = words[k - 1];
    Lines values;
    for (const std::string& line : rackLines(rack)) {
      // Only the ConfigINT values stand behind seven tabs; the slot's plain members have six and
      // are passed over. Seven tabs and the 7 characters of the opening tag make offset 14, and a
      // word such as 16#0033 is 7 characters long.
      if (line.starts_with("\t\t\t\t\t\t\t<value>")) values.push_back(line.substr(14, 7));
    }
    Lines expected = {"16#0011", c.word2Text};
    expected.insert(expected.end(), c.words3to6.begin(), c.words3to6.end());
    expected.push_back("16#0077");
    EXPECT_EQ(values, expected) << c.moduleId << " " << c.word2;
  }
}

}  // namespace
}  // namespace trevanta
