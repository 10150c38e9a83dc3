/*
 * Feeds lines of project XML to the second pass and checks what it leaves behind: Peer Cop tables
 * in the notes and in the heads, data types in the type table, owners in the register map, and
 * remarks about sizes it could not tell. One SecondPass carries its state from line to line, so
 * the order of the lines matters: a data type counts for a variable only once its definition has
 * been read. Several tests then run layOutHeadBlocks on the same plant and register map, which
 * must come after the feeding, because the layout looks for words that the pass has left without
 * an owner.
 */
#include "trevanta/passes/second_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "trevanta/registers/block_layout.h"
#include "trevanta/shared_samples.h"
#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

using testing_support::crlf;

class SecondPassTest : public testing::StepFixture {
 protected:
  void SetUp() override {
    // The end of the 4x range, which tests of the layout replace with a value of their own before
    // they feed lines.
    plant().addressSpaces.totalNum4x = 4000;
    openNotes();
  }

  // The state stays in pass_ between calls, so a test may feed a project in one call or line by
  // line with the same result. The lines carry no line end.
  void feed(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) readSecondPassLine(pass_, line);
  }
  // Sets just what the matching and the heading of the notes need. nomCount is left to the test:
  // it is the index of the last head, so 1 for two heads, and a test with head 0 alone does not
  // set it.
  void head(int h, const std::string& topoAddress, int32_t position) {
    plant().heads[h].topoAddress = topoAddress;
    plant().heads[h].position = position;
  }

  // Declared before pass_, because members are initialised in the order of their declaration and
  // pass_ is initialised from it.
  Remarks remarks_;
  SecondPass pass_{.console = console(),
                   .notes = files().notes,
                   .heads = plant().heads,
                   .types = types(),
                   .registers = registers(),
                   .remarks = remarks_};
};

// The link is the topological address of the serving module followed by \MBP. A head belongs to
// the network when its own address occurs in that link.
std::string modbus(const std::string& name, const std::string& link) {
  return "\t\t<modbus name=\"" + name +
         "\" timeValue=\"40\" inputFallBackMode=\"1\" "
         "networkFamily=\"NetworkFamily_ModbusPlus_Quantum\" version=\"1\" link=\"" +
         link + "\">";
}

// Serves the elements that share these attributes: sqLineInput, sqLineOutput and gqOutput. A bcd
// of 0 is printed as BIN and 1 as BCD.
std::string entry(const char* kind, int bcd, int words, const std::string& reference) {
  return std::string("\t\t\t\t<") + kind + " binBcd=\"" + std::to_string(bcd) + "\" words=\"" +
         std::to_string(words) + "\" reference=\"" + reference + "\"></" + kind + ">";
}

// The index counts from 0 within the node's data, and the notes print it one higher: 10 appears as
// 11.
std::string subField(int words, int index, const std::string& reference) {
  return "\t\t\t\t\t<gqLineInput binBcd=\"0\" words=\"" + std::to_string(words) + "\" index=\"" +
         std::to_string(index) + "\" reference=\"" + reference + "\"></gqLineInput>";
}

// A network with the cases that move a number: a specific input of 0 words between two real ones,
// a gap between the sub-fields of the first global input node, and a second node that has to start
// after that gap.
const std::vector<std::string> kNetwork = {
    "\t<comm>",
    modbus("NetA", "\\1.1\\1.3\\MBP"),
    "\t\t\t<comment text=\"press\"></comment>",
    "\t\t\t<sqArrayInput>",
    entry("sqLineInput", 0, 6, "%MW400"),
    entry("sqLineInput", 0, 0, "%MW500"),
    entry("sqLineInput", 1, 2, "%M200"),
    "\t\t\t</sqArrayInput>",
    "\t\t\t<sqArrayOutput>",
    entry("sqLineOutput", 0, 3, "%MW600"),
    entry("sqLineOutput", 0, 5, "%MW610"),
    "\t\t\t</sqArrayOutput>",
    "\t\t\t<globalQuantum>",
    "\t\t\t\t<gqArrayInput>",
    subField(4, 0, "%MW700"),
    subField(2, 10, "%MW710"),
    "\t\t\t\t</gqArrayInput>",
    "\t\t\t\t<gqArrayInput>",
    subField(1, 0, "%MW720"),
    "\t\t\t\t</gqArrayInput>",
    entry("gqOutput", 0, 8, "%MW800"),
    "\t\t\t</globalQuantum>",
    "\t\t</modbus>",
    "\t</comm>",
};

TEST_F(SecondPassTest, PeerCopTablesOfTheMatchedHead) {
  // The link \1.1\1.3\MBP holds the address of head 1 but not that of head 0, so the tables go to
  // head 1 alone.
  head(0, "\\1.1\\1.2", 2);
  head(1, "\\1.1\\1.3", 3);
  plant().heads.nomCount = 1;
  feed(kNetwork);
  // The entry of 0 words prints no row but still uses up its node number, so the BCD entry is node
  // 3. It also takes no room: node 3 starts at 6, right after the 6 words of node 1. In the global
  // table the block start is the node's start plus the index, 0 + 10 for the second sub-field.
  EXPECT_EQ(notesText(), crlf({
                             "--------------  Peer Cop  for Head(1) Slot 3 --------------",
                             "               Name = 'NetA'",
                             "          TimeValue = 40",
                             "  InputFallBackMode = 1",
                             "            Comment = 'press'",
                             "",
                             " +++++++++++  Specific Inputs Table  +++++++++++",
                             " Node  BIN/BCD   Words    Reference   BlockStart",
                             " ----  -------   -----   -----------  ----------",
                             "   1     BIN        6     %MW   400       0",
                             "   3     BCD        2      %M   200       6",
                             "",
                             " +++++++++++  Specific Outputs Table  ++++++++++",
                             " Node  BIN/BCD   Words    Reference   BlockStart",
                             " ----  -------   -----   -----------  ----------",
                             "   1     BIN        3     %MW   600       0",
                             "   2     BIN        5     %MW   610       3",
                             "",
                             " ++++++++++++++++++  Global Data Inputs Table  ++++++++++++++++++",
                             " Node  SubField  Index  BIN/BCD   Words    Reference   BlockStart",
                             " ----  --------  -----  -------   -----   -----------  ----------",
                             "   1      1        1     BIN        4      %MW   700         0",
                             "   1      2       11     BIN        2      %MW   710        10",
                             "   2      1        1     BIN        1      %MW   720        12",
                             "",
                             " +++++++++  Global Data Output Table  +++++++++++",
                             "   BIN/BCD   Words    Reference    BlockStart",
                             "   -------   -----   -----------   ----------",
                             "     BIN        8     %MW   800       8",
                             "",
                         }));
  const NomHead& h = plant().heads[1];
  EXPECT_EQ(h.name, "NetA");
  EXPECT_EQ(h.comment, "press");
  EXPECT_EQ(h.timeValue, 40);
  EXPECT_EQ(h.inputFallBackMode, 1);
  EXPECT_EQ(h.maintainInputs, 1);
  EXPECT_EQ(h.specificIn[1].reference, "%MW");
  EXPECT_EQ(h.specificIn[3].reference, " %M");     // padded in place when printed
  EXPECT_EQ(h.specificIn[2].registerNumber, 500);  // stored, but not counted
  EXPECT_EQ(h.specificIn[2].blockStart, 0);
  // 6 + 0 + 2 words; the outputs below come to 3 + 5.
  EXPECT_EQ(h.specificInBlockCount, 8);
  EXPECT_EQ(h.specificOutBlockCount, 8);
  // The extent of the node, not the sum of its sub-fields: the second one starts at index 10 and
  // has 2 words, so the node reaches 12 although just 6 words are used. The next node therefore
  // starts at 12, and its single word brings the block to 13.
  EXPECT_EQ(h.globalIn[1].words, 12);
  EXPECT_EQ(h.globalIn[2].blockStart, 12);
  EXPECT_EQ(h.globalIn[1].subField[2].blockStart, 10);
  EXPECT_EQ(h.globalInBlockCount, 13);
  // The global output follows the specific outputs in the same block, so it starts at their count,
  // 3 + 5 = 8.
  EXPECT_EQ(h.globalOut.blockStart, 8);
  EXPECT_EQ(h.globalOutBlockCount, 8);
  EXPECT_EQ(plant().heads[0].name, "");
  // The closing comm tag has to bring the pass back outside, or the lines after it would still be
  // read as parts of a network.
  EXPECT_EQ(pass_.region, SecondPassRegion::Outside);
}

TEST_F(SecondPassTest, EveryMatchingHeadTakesTheNetworkAndTheLastTakesTheTables) {
  // The shorter address \1.1 also occurs in the link \1.1\1.3\MBP, so heads 0 and 1 both match and
  // both get the heading and the name.
  head(0, "\\1.1", 2);
  head(1, "\\1.1\\1.3", 3);
  head(2, "", 4);  // never matched
  plant().heads.nomCount = 2;
  // After one real input come an output array without lines, a node without sub-fields and a
  // global output of 0 words. Each of these tables still prints its column heads, followed by the
  // line that says it has no entries.
  feed({"<comm>", modbus("NetB", "\\1.1\\1.3\\MBP"), "<sqArrayInput>",
        entry("sqLineInput", 0, 2, "%MW10"), "<sqArrayOutput>", "<globalQuantum>",
        "<gqArrayInput></gqArrayInput>", entry("gqOutput", 0, 0, "%MW0"), "</comm>"});
  EXPECT_EQ(notesText(), crlf({
                             "--------------  Peer Cop  for Head(0) Slot 2 --------------",
                             "               Name = 'NetB'",
                             "          TimeValue = 40",
                             "  InputFallBackMode = 1",
                             "--------------  Peer Cop  for Head(1) Slot 3 --------------",
                             "               Name = 'NetB'",
                             "          TimeValue = 40",
                             "  InputFallBackMode = 1",
                             "",
                             " +++++++++++  Specific Inputs Table  +++++++++++",
                             " Node  BIN/BCD   Words    Reference   BlockStart",
                             " ----  -------   -----   -----------  ----------",
                             "   1     BIN        2     %MW    10       0",
                             "",
                             " +++++++++++  Specific Outputs Table  ++++++++++",
                             " Node  BIN/BCD   Words    Reference   BlockStart",
                             " ----  -------   -----   -----------  ----------",
                             " ------- No Specific Data Output Entries -------",
                             "",
                             " ++++++++++++++++++  Global Data Inputs Table  ++++++++++++++++++",
                             " Node  SubField  Index  BIN/BCD   Words    Reference   BlockStart",
                             " ----  --------  -----  -------   -----   -----------  ----------",
                             " ----------------- No GLobal Data Input Entries -----------------",
                             "",
                             " +++++++++  Global Data Output Table  +++++++++++",
                             "   BIN/BCD   Words    Reference    BlockStart",
                             "   -------   -----   -----------   ----------",
                             " ------  No GLobal Data Output Entries ------",
                             "",
                         }));
  EXPECT_EQ(plant().heads[0].name, "NetB");
  // The entries are stored once, in the last head that matched, so the earlier head keeps a count
  // of 0 and would get no Peer Cop words from them.
  EXPECT_EQ(plant().heads[0].specificInBlockCount, 0);
  EXPECT_EQ(plant().heads[1].specificInBlockCount, 2);
}

TEST_F(SecondPassTest, ANetworkOfNoHeadLeavesItsLinesUnattributed) {
  head(0, "\\1.1\\1.2", 2);
  // With no head matched, the table lines have no owner to go to. They must neither print a table
  // nor land in head 0.
  feed({"<comm>", modbus("NetC", "\\9.9\\MBP"), "<sqArrayInput>",
        entry("sqLineInput", 0, 2, "%MW10"), "</comm>"});
  EXPECT_EQ(notesText(), "");
  EXPECT_EQ(plant().heads[0].specificInBlockCount, 0);
}

TEST_F(SecondPassTest, GlobalOutputReferenceIsCutAfterThreeCharacters) {
  head(0, "\\1", 2);
  // Three characters hold %MW whole, but of %M100 they keep %M1 and leave 00, which is the number
  // 0. The 4 words are then not counted.
  feed({"<comm>", modbus("NetD", "\\1\\MBP"), "<globalQuantum>", entry("gqOutput", 0, 4, "%M100")});
  const PeerCopEntry& out = plant().heads[0].globalOut;
  EXPECT_EQ(out.reference, "%M1");
  EXPECT_EQ(out.registerNumber, 0);
  EXPECT_EQ(plant().heads[0].globalOutBlockCount, 0);
}

TEST_F(SecondPassTest, EthernetScannerLinesOfQuantumNetworksOnly) {
  // Of the three scanner lines just the first stands inside a network of the Quantum kind. The
  // second comes after the closing ethernet tag, and the third belongs to a network with another
  // key.
  feed({
      "<comm>",
      "<ethernet name=\"Plant\" networkCatKey=\"Network_Ethernet_Quantum\">",
      "<IOSLine RDMaster=\"%MW1500\" RDCount=\"0\" WRMaster=\"%MW1510\" WRCount=\"4\"></IOSLine>",
      "</ethernet>",
      "<IOSLine RDMaster=\"%MW1700\" RDCount=\"2\" WRMaster=\"%MW1710\" WRCount=\"2\"></IOSLine>",
      "<ethernet name=\"Other\" networkCatKey=\"Network_Ethernet_M580\">",
      "<IOSLine RDMaster=\"%MW1600\" RDCount=\"2\" WRMaster=\"%MW1610\" WRCount=\"2\"></IOSLine>",
      "</ethernet>",
      "</comm>",
  });
  // A count of 0 reserves nothing, not even the first register. The write side of the same line
  // takes 4 words, 1510 to 1513, under the name of its network.
  EXPECT_EQ(owner(1500), "");
  for (int r = 1510; r <= 1513; ++r) EXPECT_EQ(owner(r), "Plant I/O Scanner Write") << r;
  EXPECT_EQ(owner(1514), "");
  EXPECT_EQ(owner(1600), "");
  EXPECT_EQ(owner(1610), "");
  EXPECT_EQ(owner(1700), "");
}

TEST_F(SecondPassTest, DataTypeSizes) {
  // The types build on each other: Text_T can use the 4 bytes of Tight_T because Tight_T is
  // defined above it. Member b of Loose_T has its comment on a line of its own, which must not
  // make it count twice or get lost.
  feed({
      "<DDTSource DDTName=\"Arr_T\" version=\"0.01\">",
      "<array>ARRAY[1..10] OF INT</array>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Bytes_T\">",
      "<array>ARRAY[0..3] OF BYTE</array>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Loose_T\">",
      "<structure>",
      "<variables name=\"a\" typeName=\"BYTE\"></variables>",
      "<variables name=\"b\" typeName=\"INT\">",
      "<comment>written over three lines</comment>",
      "</variables>",
      "<variables name=\"c\" typeName=\"BOOL\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Tight_T\">",
      "<structure>",
      "<variables name=\"a\" typeName=\"INT\"></variables>",
      "<variables name=\"b\" typeName=\"BYTE\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Text_T\">",
      "<structure>",
      "<variables name=\"a\" typeName=\"STRING[30]\"></variables>",
      "<variables name=\"b\" typeName=\"STRING\"></variables>",
      "<variables name=\"c\" typeName=\"ARRAY[1..2] OF Tight_T\"></variables>",
      "<variables name=\"d\" typeName=\"Unknown_T\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Empty_T\">",
      "<structure>",
      "</structure>",
      "</DDTSource>",
  });
  struct Expected {
    const char* name;
    int32_t size;
    bool wordAligned;
    bool sizeKnown;
  };
  // The names are in upper case because the pass stores them so and findType compares the exact
  // spelling.
  const Expected expected[] = {
      {"ARR_T", 20, true, true},
      {"BYTES_T", 4, false, true},
      // BYTE at 0, INT at 2, BOOL at 4, rounded up to even
      {"LOOSE_T", 6, true, true},
      {"TIGHT_T", 4, true, true},
      // 31 + 17 + 2 x 4 from offset 48 + an unknown type
      {"TEXT_T", 56, true, false},
      {"EMPTY_T", 0, true, true},
  };
  // The this-> is needed: within its own initializer the plain name types already means the new
  // local variable, not the fixture's method.
  TypeTable& types = this->types();
  for (const Expected& e : expected) {
    const int32_t row = findType(types, e.name);
    // Rows 0 to 15 are there from the start, and 0 means not found, so a row from 16 on proves
    // that the pass added the type.
    ASSERT_GE(row, 16) << e.name;
    EXPECT_EQ(types.rows[row].size, e.size) << e.name;
    EXPECT_EQ(types.rows[row].wordAligned, e.wordAligned) << e.name;
    EXPECT_EQ(types.rows[row].sizeKnown, e.sizeKnown) << e.name;
  }
  EXPECT_EQ(types.rows[findType(types, "STRING[30]")].size, 31);
}

TEST_F(SecondPassTest, LocatedVariablesReserveTheirWords) {
  // Motor_T is read before the dataBlock and Later_T after it. Since the pass goes through the
  // lines once, E gets its full size, 2 + 4 bytes in 3 words, while F has to be reserved without a
  // known size.
  feed({
      "<DDTSource DDTName=\"Motor_T\">",
      "<structure>",
      "<variables name=\"Speed\" typeName=\"INT\"></variables>",
      "<variables name=\"Hours\" typeName=\"DINT\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<dataBlock>",
      "<variables name=\"A\" typeName=\"INT\" topologicalAddress=\"%MW100\"></variables>",
      "<variables name=\"B\" typeName=\"DINT\" topologicalAddress=\"%mw200\">",
      "<comment>written over three lines</comment>",
      "</variables>",
      "<variables name=\"C\" typeName=\"ARRAY[1..5] OF REAL\" topologicalAddress=\"%MW300\">"
      "</variables>",
      "<variables name=\"D\" typeName=\"STRING\" topologicalAddress=\"%MW400\"></variables>",
      "<variables name=\"E\" typeName=\"Motor_T\" topologicalAddress=\"%MW500\"></variables>",
      "<variables name=\"F\" typeName=\"Later_T\" topologicalAddress=\"%MW600\"></variables>",
      "<variables name=\"G\" typeName=\"INT\" topologicalAddress=\"%M700\"></variables>",
      "<variables name=\"H\" typeName=\"INT\" topologicalAddress=\"%IW800\"></variables>",
      "</dataBlock>",
      "<DDTSource DDTName=\"Later_T\">",
      "<structure>",
      "<variables name=\"x\" typeName=\"INT\"></variables>",
      "</structure>",
      "</DDTSource>",
  });
  struct Range {
    int32_t first;
    int32_t last;
    const char* owner;
  };
  const Range reserved[] = {
      {100, 100, "Located variable: A"},
      {200, 201, "Located variable: B"},
      {300, 309, "Located variable: C"},
      {400, 408, "Located variable: D"},
      {500, 502, "Located variable: E"},
      // a data type defined later: its first word, and the review is told
      {600, 600, "Located variable: F"},
  };
  // The word on either side of a range is checked as well, so a size that comes out one word too
  // large fails like one that is too small.
  for (const Range& range : reserved) {
    EXPECT_EQ(owner(range.first - 1), "") << range.owner;
    for (int32_t r = range.first; r <= range.last; ++r) EXPECT_EQ(owner(r), range.owner) << r;
    EXPECT_EQ(owner(range.last + 1), "") << range.owner;
  }
  // %M and %IW addresses are not holding registers, so G and H reserve nothing in this map.
  EXPECT_EQ(owner(700), "");
  EXPECT_EQ(owner(800), "");
  ASSERT_EQ(remarks_.size(), 1u);
  EXPECT_EQ(remarks_[0].place, "F");
  // The pass counts the lines it is fed from 1, and the three lines of B count as three, which
  // puts F on 15.
  EXPECT_EQ(remarks_[0].line, 15);
  EXPECT_EQ(remarks_[0].text, "Later_T at %MW600");
  EXPECT_EQ(remarks_[0].why, "size unknown: the words after %MW600 may be the project's");
}

// Located variables of every shape that a reading of their types can
// under-count, packed with one free word between them at the top of the map,
// where head 0's 13 health words and 2 spare ones would go: each reserves
// the words its type takes, and the layout goes below all of them.
TEST_F(SecondPassTest, LocatedVariablesKeepTheBlocksOffTheirWords) {
  // The whole map is open to the layout, so its search reaches the words around the variables at
  // the very top.
  plant().addressSpaces.totalNum4x = 65535;
  head(0, "\\1.1\\1.3", 2);
  plant().heads[0].hvx6Drop = 1;
  struct Variable {
    const char* name;
    const char* type;
    const char* address;
    int32_t first;  // the words its type takes
    int32_t last;
  };
  // The ranges are worked out by hand from the types and not with the code under test. Grid, for
  // example, has 4 x 10 INTs, so 40 words from 65489 to 65528, and leaves 65529 free below Tail.
  const Variable variables[] = {
      {"Tail", "ARRAY[1..20] OF INT", "%MW65530", 65530, 65535},  // past 65535: up to it
      {"Grid", "ARRAY[1..4,1..10] OF INT", "%MW65489", 65489, 65528},
      {"Lower", "array [ 0 .. 9 ] of int", "%MW65478", 65478, 65487},
      {"Name5", "STRING[5]", "%MW65474", 65474, 65476},  // 5 characters and the end mark
      {"Name", "STRING", "%MW65464", 65464, 65472},      // 17 bytes
      {"Names", "ARRAY[1..3] OF STRING[5]", "%MW65454", 65454, 65462},  // 18 bytes
      {"Odd", "ARRAY[0..4] OF BYTE", "%MW65450", 65450, 65452},         // 5 bytes
      {"Nested", "Outer_T", "%MW65446", 65446, 65448},  // BYTE, then BYTE and INT at 2: 6 bytes
      {"Bit", "BOOL", "%MW65444.3", 65444, 65444},
      {"Byte", "BYTE", "%MW65442", 65442, 65442},
      {"Flag", "EBOOL", "%MW65440", 65440, 65440},
      {"Drive", "Motor_FB", "%MW65438", 65438, 65438},            // size unknown: its first word
      {"Alias", "ARRAY[0..5] OF INT", "%MW65433", 65433, 65438},  // its last word is Drive's
  };
  std::vector<std::string> lines = {
      "<DDTSource DDTName=\"Pair_T\">",
      "<structure>",
      "<variables name=\"b\" typeName=\"BYTE\"></variables>",
      "<variables name=\"i\" typeName=\"INT\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Outer_T\">",
      "<structure>",
      "<variables name=\"a\" typeName=\"BYTE\"></variables>",
      "<variables name=\"p\" typeName=\"Pair_T\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<dataBlock>",
  };
  for (const Variable& v : variables) {
    lines.push_back(std::string("<variables name=\"") + v.name + "\" typeName=\"" + v.type +
                    "\" topologicalAddress=\"" + v.address + "\"></variables>");
  }
  lines.push_back("</dataBlock>");
  feed(lines);

  // Indexed by register number, which is why it has 65536 places: 65535 must be a valid index, and
  // place 0 is not used.
  std::vector<bool> ruled(65536, false);  // the words the rules reserve
  for (const Variable& v : variables) {
    for (int32_t r = v.first; r <= v.last; ++r) {
      ruled[static_cast<size_t>(r)] = true;
      // Drive and Alias both claim 65438. A word keeps its first owner, and Drive is read first,
      // so Alias gets the other five words of its range.
      const std::string expected =
          std::string("Located variable: ") + (r == 65438 ? "Drive" : v.name);
      EXPECT_EQ(owner(r), expected) << v.name << " " << r;
    }
  }
  // The single free words between the variables must stay without an owner. 65433 is the lowest
  // word that a variable here takes.
  for (int32_t r = 65433; r <= 65535; ++r) {
    if (!ruled[static_cast<size_t>(r)]) {
      EXPECT_EQ(owner(r), "") << r;
    }
  }
  // Drive is the one type whose size is unknown. Tail, which runs past the end of the map, has a
  // known size and is cut at 65535 without a remark.
  ASSERT_EQ(remarks_.size(), 1u);
  EXPECT_EQ(remarks_[0].place, "Drive");
  EXPECT_EQ(remarks_[0].line, 25);  // 13 lines before the first variable
  EXPECT_EQ(remarks_[0].text, "Motor_FB at %MW65438");
  EXPECT_EQ(remarks_[0].why, "size unknown: the words after %MW65438 may be the project's");

  layOutHeadBlocks(plant(), registers(), console(), files().notes);
  // The highest free run of 15 words lies just below Alias.
  EXPECT_EQ(plant().heads[0].healthBlockStart, 65418);
  int32_t blockWords = 0;
  for (int32_t r = 1; r <= 65535; ++r) {
    if (owner(r).starts_with("HVX6_")) {
      ++blockWords;
      EXPECT_FALSE(ruled[static_cast<size_t>(r)]) << r;
    }
  }
  // The run is 15 words long, but its 2 spare words carry no owner beginning with HVX6_, so 13 are
  // counted.
  EXPECT_EQ(blockWords, 13);
}

// A program that reads a table of ten words just below the top, under the
// place of the 15 words: the blocks avoid all ten.
TEST_F(SecondPassTest, ProgramTablesKeepTheBlocksOffTheirWords) {
  plant().addressSpaces.totalNum4x = 1980;
  head(0, "\\1.1\\1.3", 2);
  feed({
      "<program>",
      "<identProgram name=\"Link\" type=\"section\" task=\"MAST\"></identProgram>",
      "<STSource>WRITE_VAR(ADDM('1.2.3'), '%MW', 100, 10, %MW1965:10, Report);",
      "</STSource>",
      "</program>",
  });
  // The text %MW1965:10 means 10 words from 1965 on, so the last one is 1974. Reserving just the
  // register that is written out would leave the other nine open to the layout.
  for (int32_t r = 1965; r <= 1974; ++r) EXPECT_EQ(owner(r), "Program Section: ") << r;
  EXPECT_EQ(owner(1975), "");
  layOutHeadBlocks(plant(), registers(), console(), files().notes);
  // Below 1965: with the table's first word alone they would lie on 1966 to 1980.
  EXPECT_EQ(plant().heads[0].healthBlockStart, 1950);
}

TEST_F(SecondPassTest, ProgramSections) {
  // The three sections differ in task and in order number, and the last line stands after the
  // closing program tag, where a register is no longer part of a program.
  feed({
      "<program>",
      "<identProgram name=\"Press_Control\" type=\"section\" task=\"MAST\" SectionOrder=\"12\">"
      "</identProgram>",
      "<STSource>%MW10 := %MW11;",
      "</STSource>",
      "</program>",
      "<program>",
      "<identProgram name=\"Fast_Loop\" type=\"section\" task=\"FAST\" SectionOrder=\"1\">"
      "</identProgram>",
      "<STSource>(* fast *) %MW20 := 0;</STSource>",
      "</program>",
      "<program>",
      "<identProgram name=\"Main\" type=\"section\" task=\"MAST\" SectionOrder=\"1234567890\">"
      "</identProgram>",
      "</program>",
      "%MW30 := 1;",
  });
  // The FAST section is not listed, although its registers are reserved below. An order of ten
  // digits is printed whole and pushes the name to the right instead of being cut.
  EXPECT_EQ(consoleText(), crlf({"  Found Section:  12        Press_Control",
                                 "  Found Section:  1234567890              Main"}));
  EXPECT_EQ(owner(10), "Program Section: ");
  EXPECT_EQ(owner(11), "Program Section: ");
  EXPECT_EQ(owner(20), "Program Section: ");
  EXPECT_EQ(owner(30), "");
}

// A real exported project, kept outside the repository: its located
// variables carry comments and attributes over several lines, and its data
// types' members too.
TEST_F(SecondPassTest, LocatedVariablesOfARealExport) {
  const std::filesystem::path sample =
      std::filesystem::path(SHARED_SAMPLES_DIR) / "pupenasan_PACFramework_pacexample.xef";
  // The sample is optional, so a checkout without it skips the test instead of failing.
  if (!testing_support::sampleIsThere(sample)) GTEST_SKIP() << "no sample projects here";
  common::LineReader reader;
  ASSERT_TRUE(reader.open(sample));
  std::string line;
  while (reader.next(line)) feed({line});
  EXPECT_EQ(owner(214), "Located variable: smHEA_Z1");
  EXPECT_EQ(owner(215), "Located variable: smHEA_Z1");
  // Word 216 may well belong to another variable of the export, so the check is just that smHEA_Z1
  // ends at its second word.
  EXPECT_NE(owner(216), "Located variable: smHEA_Z1");
  EXPECT_EQ(owner(50), "Located variable: PLC");
  EXPECT_EQ(owner(51), "Located variable: PLC");
  EXPECT_EQ(owner(140), "Located variable: PARASTOHMI");
  EXPECT_EQ(consoleText(), "");  // no section of this export names its order
}

// Peer Cop numbers at the top of the 32-bit range.
struct PeerCopCase {
  // Becomes the last part of the test's name, where googletest accepts letters, digits and
  // underscores but no spaces.
  const char* what;
  std::vector<std::string> lines;
  const char* notesRow;  // the row whose offset or index is a sum
  // The console lines of the layout up to its search for room. The test adds the error that
  // follows and puts total into it.
  std::vector<std::string> report;
  const char* total;
};

const char* const kNoOutputs = "       OUTStartReg = 0    (No Output words to HVX6.)";

// Each case has one attribute of 2147483647, the largest signed 32-bit value, and a little more to
// add to it, so a sum kept in 32 bits would overflow. Both ranges in the report count from 0,
// because no place was found: inputs of 2147483665 words run to 2147483664, and outputs start
// right after the inputs, at 13 when these are just the health words.
const PeerCopCase kPeerCopCases[] = {
    {"SpecificInputWords",
     {"<sqArrayInput>", entry("sqLineInput", 0, 2147483647, "%MW400"),
      entry("sqLineInput", 1, 2, "%IW20"), entry("sqLineInput", 0, 3, "%MW500")},
     // block start 2147483647 + 2
     "   3     BIN        3     %MW   500    2147483649",
     // 13 health words + 2147483647 + 2 + 3
     {"       InBlockCount = 2147483665", "      OutBlockCount = 0",
      "    TotalWordCount = 2147483665", "        INStartReg = %MW 0 - %MW 2147483664", kNoOutputs},
     "2147483665"},
    {"GlobalInputIndex",
     {"<globalQuantum>", "<gqArrayInput>", subField(2, 2147483647, "%MW700"), "</gqArrayInput>"},
     // index column 2147483647 + 1, block start 2147483647 + 0
     "   1      1       2147483648     BIN        2      %MW   700      2147483647",
     // 13 + (2147483647 + 2)
     {"       InBlockCount = 2147483662", "      OutBlockCount = 0",
      "    TotalWordCount = 2147483662", "        INStartReg = %MW 0 - %MW 2147483661", kNoOutputs},
     "2147483662"},
    {"GlobalOutputWords",
     {"<sqArrayOutput>", entry("sqLineOutput", 0, 4, "%MW420"), "<globalQuantum>",
      entry("gqOutput", 0, 2147483647, "%MW460")},
     "     BIN       2147483647     %MW   460       4",
     // outputs 4 + 2147483647
     {"       InBlockCount = 13", "      OutBlockCount = 2147483651",
      "    TotalWordCount = 2147483664", "        INStartReg = %MW 0 - %MW 12",
      "       OUTStartReg = %MW 13 - %MW 2147483663"},
     "2147483664"},
    {"GlobalInputWords",
     {"<globalQuantum>", "<gqArrayInput>", subField(2147483647, 0, "%MW440"),
      subField(2, 10, "%MW450"), "</gqArrayInput>"},
     "   1      1        1     BIN       2147483647      %MW   440         0",
     // 13 + the node's extent max(0 + 2147483647, 10 + 2)
     {"       InBlockCount = 2147483660", "      OutBlockCount = 0",
      "    TotalWordCount = 2147483660", "        INStartReg = %MW 0 - %MW 2147483659", kNoOutputs},
     "2147483660"},
};

// SecondPassTest is already a googletest fixture, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class PeerCopSumsTest : public SecondPassTest, public ::testing::WithParamInterface<PeerCopCase> {};

// One Modbus Plus network served by head 0, then the layout. Every case
// asks for more words than the map holds: the layout reports the exact sums
// and ends with the no-room error.
TEST_P(PeerCopSumsTest, AreExactAndTooLargeBlocksFindNoRoom) {
  const PeerCopCase& c = GetParam();
  head(0, "\\1.1\\1.3", 3);
  // The closing tags are left out on purpose of the check: a row is written when its own line is
  // read, and the layout works from the sums reached so far.
  std::vector<std::string> lines = {"\t<comm>", modbus("Net", "\\1.1\\1.3\\MBP")};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  feed(lines);
  // The line end is part of the search, so a block start with further digits after the expected
  // ones does not pass.
  EXPECT_NE(notesText().find(c.notesRow + std::string("\r\n")), std::string::npos);

  // What the layout notes goes to a file of its own, after the rows of the pass have been checked.
  ASSERT_TRUE(files().notes.open(folder() / "layout.txt"));
  // Leaves just the layout's own lines in the console text that is compared below.
  clearConsole();
  try {
    layOutHeadBlocks(plant(), registers(), console(), files().notes);
    // Reached only if the layout returns. The try block is used because the status inside the
    // exception matters as well, not just its type.
    ADD_FAILURE() << "the layout should end the run";
  } catch (const common::RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  std::vector<std::string> expected = c.report;
  expected.insert(expected.end(), {"---- fixautoregs ---- ", "",
                                   std::string("ERROR: Unable to find a block of ") + c.total +
                                       " unused %MW registers."});
  // The lines are searched as one piece, so nothing may be printed between the report and the
  // error.
  EXPECT_NE(consoleText().find(crlf(expected)), std::string::npos) << consoleText();
  // The failed layout must not leave part of a block in the map. The zero also shows that the %MW
  // references of a Peer Cop entry do not make owners by themselves.
  EXPECT_EQ(registers().ownerCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(TopOfTheRange, PeerCopSumsTest, ::testing::ValuesIn(kPeerCopCases),
                         [](const ::testing::TestParamInfo<PeerCopCase>& test) {
                           return std::string(test.param.what);
                         });

// Array bounds at both ends of the range: 4294967296 elements. Sizes are
// exact while they fit in 64 bits and stay at the top beyond; a located
// variable of such a type reserves the free words of its range up to 65535.
TEST_F(SecondPassTest, HugeArraysHaveExactSizesAndReserveUpToTheTop) {
  // Text_T holds 2147483646 characters and the end mark, 2147483647 bytes. Strings are not word
  // aligned, so this odd size is not rounded up inside the array, and Texts_T comes to 2^32 x
  // (2^31 - 1) = 2^63 - 2^32 bytes, which just fits. Nested_T is 2^32 times that and stays at 2^63
  // - 1.
  feed({
      "<DDTSource DDTName=\"Wide_T\">",
      "<structure>",
      "<variables name=\"a\" typeName=\"ARRAY[-2147483648..2147483647] OF INT\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Text_T\">",
      "<structure>",
      "<variables name=\"a\" typeName=\"STRING[2147483646]\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Texts_T\">",
      "<array>ARRAY[-2147483648..2147483647] OF Text_T</array>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Nested_T\">",
      "<array>ARRAY[-2147483648..2147483647] OF Texts_T</array>",
      "</DDTSource>",
      "<dataBlock>",
      "<variables name=\"D\" typeName=\"ARRAY[1..2] OF INT\" topologicalAddress=\"%MW400\">"
      "</variables>",
      "<variables name=\"A\" typeName=\"ARRAY[-2147483648..2147483647] OF INT\" "
      "topologicalAddress=\"%MW65000\"></variables>",
      "<variables name=\"B\" typeName=\"Wide_T\" topologicalAddress=\"%MW200\"></variables>",
      "<variables name=\"C\" typeName=\"Nested_T\" topologicalAddress=\"%MW300\"></variables>",
      "</dataBlock>",
  });
  TypeTable& types = this->types();
  // 4294967296 x 2; 4294967296 x 2147483647; beyond 2^63 - 1
  EXPECT_EQ(types.rows[findType(types, "WIDE_T")].size, 8589934592);
  EXPECT_EQ(types.rows[findType(types, "TEXTS_T")].size, 9223372032559808512);
  EXPECT_EQ(types.rows[findType(types, "NESTED_T")].size, 9223372036854775807);
  // D on 400, 401; A from 65000 to the top; B on every word between them
  // and below; C finds no free word and makes no owner.
  EXPECT_EQ(registers().ownerCount(), 3);
  for (int32_t r : {400, 401}) EXPECT_EQ(owner(r), "Located variable: D") << r;
  for (int32_t r : {65000, 65535}) EXPECT_EQ(owner(r), "Located variable: A") << r;
  // Word 300 is the address of C itself, but B was read first and already holds it. 399 and 402
  // show that B goes around D and carries on behind it.
  for (int32_t r : {200, 300, 399, 402, 64999}) EXPECT_EQ(owner(r), "Located variable: B") << r;
  EXPECT_EQ(owner(199), "");
  // A size held at the top still counts as known, so it brings no remark, and neither does C,
  // which gets no word at all.
  EXPECT_TRUE(remarks_.empty());
}

}  // namespace
}  // namespace trevanta
