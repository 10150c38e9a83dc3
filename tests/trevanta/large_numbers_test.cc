// Numbers from the project at the ends of the 32-bit range: what is summed
// or multiplied from them is exact, and the bounds downstream (the free run
// of the layout, the register map) decide as they do for any other value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fatal.h"
#include "trevanta/conversion.h"
#include "trevanta/conversion_fixture.h"
#include "trevanta/model/nodeconfig.h"
#include "trevanta/passes/second_pass.h"
#include "trevanta/registers/fixautoregs.h"
#include "trevanta/registers/head_mapping.h"

namespace trevanta {
namespace {

using testing_support::crlf;

class LargeNumbersTest : public testing::ConversionFixture {
 protected:
  void SetUp() override {
    run().totalNum4x = 4000;
    openNotes();
  }
  void feed(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      EXTRACTLINE(run().scan, line);
      PEERCOP_LINE(run(), pass_, line);
      VARIABLES_LINE(run(), pass_, line);
    }
  }

  SecondPassState pass_;
};

std::string peerEntry(const char* kind, int bcd, const char* words, const char* reference) {
  return std::string("<") + kind + " binBcd=\"" + std::to_string(bcd) + "\" words=\"" + words +
         "\" reference=\"" + reference + "\"></" + kind + ">";
}

std::string subField(const char* words, const char* index, const char* reference) {
  return std::string("<gqLineInput binBcd=\"0\" words=\"") + words + "\" index=\"" + index +
         "\" reference=\"" + reference + "\"></gqLineInput>";
}

struct PeerCopCase {
  const char* what;
  std::vector<std::string> lines;
  const char* notesRow;  // the row whose offset or index is a sum
  std::vector<std::string> report;
  const char* total;
};

const char* const kNoOutputs = "       OUTStartReg = 0    (No Output words to HVX6.)";

const PeerCopCase kPeerCopCases[] = {
    {"SpecificInputWords",
     {"<sqArrayInput>", peerEntry("sqLineInput", 0, "2147483647", "%MW400"),
      peerEntry("sqLineInput", 1, "2", "%IW20"), peerEntry("sqLineInput", 0, "3", "%MW500")},
     // block start 2147483647 + 2
     "   3     BIN        3     %MW   500    2147483649",
     // 13 health words + 2147483647 + 2 + 3
     {"       InBlockCount = 2147483665", "      OutBlockCount = 0",
      "    TotalWordCount = 2147483665", "        INStartReg = %MW 0 - %MW 2147483664", kNoOutputs},
     "2147483665"},
    {"GlobalInputIndex",
     {"<globalQuantum>", "<gqArrayInput>", subField("2", "2147483647", "%MW700"),
      "</gqArrayInput>"},
     // index column 2147483647 + 1, block start 2147483647 + 0
     "   1      1       2147483648     BIN        2      %MW   700      2147483647",
     // 13 + (2147483647 + 2)
     {"       InBlockCount = 2147483662", "      OutBlockCount = 0",
      "    TotalWordCount = 2147483662", "        INStartReg = %MW 0 - %MW 2147483661", kNoOutputs},
     "2147483662"},
    {"GlobalOutputWords",
     {"<sqArrayOutput>", peerEntry("sqLineOutput", 0, "4", "%MW420"), "<globalQuantum>",
      peerEntry("gqOutput", 0, "2147483647", "%MW460")},
     "     BIN       2147483647     %MW   460       4",
     // outputs 4 + 2147483647
     {"       InBlockCount = 13", "      OutBlockCount = 2147483651",
      "    TotalWordCount = 2147483664", "        INStartReg = %MW 0 - %MW 12",
      "       OUTStartReg = %MW 13 - %MW 2147483663"},
     "2147483664"},
    {"GlobalInputWords",
     {"<globalQuantum>", "<gqArrayInput>", subField("2147483647", "0", "%MW440"),
      subField("2", "10", "%MW450"), "</gqArrayInput>"},
     "   1      1        1     BIN       2147483647      %MW   440         0",
     // 13 + the node's extent max(0 + 2147483647, 10 + 2)
     {"       InBlockCount = 2147483660", "      OutBlockCount = 0",
      "    TotalWordCount = 2147483660", "        INStartReg = %MW 0 - %MW 2147483659", kNoOutputs},
     "2147483660"},
};

class PeerCopSumsTest : public LargeNumbersTest,
                        public ::testing::WithParamInterface<PeerCopCase> {};

// One Modbus Plus network served by head 0, then the layout. Every case
// asks for more words than the map holds: the layout reports the exact sums
// and ends with the no-room error.
TEST_P(PeerCopSumsTest, AreExactAndTooLargeBlocksFindNoRoom) {
  const PeerCopCase& c = GetParam();
  run().NOMhead[0].topoaddress = "\\1.1\\1.3";
  run().NOMhead[0].position = 3;
  std::vector<std::string> lines = {"<comm>",
                                    "<modbus name=\"Net\" timeValue=\"40\" inputFallBackMode=\"1\" "
                                    "networkFamily=\"NetworkFamily_ModbusPlus_Quantum\" "
                                    "version=\"1\" link=\"\\1.1\\1.3\\MBP\">"};
  lines.insert(lines.end(), c.lines.begin(), c.lines.end());
  feed(lines);
  EXPECT_NE(notesText().find(c.notesRow + std::string("\r\n")), std::string::npos);

  ASSERT_TRUE(run().notes.open(folder() / "layout.txt"));
  clearConsole();
  try {
    FIXAUTOREGS(run());
    ADD_FAILURE() << "the layout should end the run";
  } catch (const common::RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  std::vector<std::string> expected = c.report;
  expected.insert(expected.end(), {"---- fixautoregs ---- ", "",
                                   std::string("ERROR: Unable to find a block of ") + c.total +
                                       " unused %MW registers."});
  EXPECT_NE(consoleText().find(crlf(expected)), std::string::npos) << consoleText();
  EXPECT_EQ(run().regUsedCount, 0);
}

INSTANTIATE_TEST_SUITE_P(LargeNumbers, PeerCopSumsTest, ::testing::ValuesIn(kPeerCopCases),
                         [](const ::testing::TestParamInfo<PeerCopCase>& test) {
                           return std::string(test.param.what);
                         });

TEST_F(LargeNumbersTest, FlagWordsOfHugeFormatValuesAreExact) {
  Conversion& run = this->run();
  run.DIOdropCount = 1;
  run.DIOdrop[1].dropnumber = 5;
  Module& m = run.module[++run.moduleCount];
  m.DIOdropnum = 5;
  m.position = 2;
  m.inputNumber = 2;
  m.inputisregister = 2147483647;
  m.inputFormatSimple = 1;
  m.outputisregister = 2147483647;
  m.outputFormatDPM = 1;
  NodeConfig& rack = run.racks[0].nodeconfig[1];
  LOADNODECONFIG(run, rack, 1);
  PRINTNODECONFIG(run.notes, rack, 1);
  const std::string notes = notesText();
  // 128 x 2147483647 + 32 and 128 x 2147483647 + 8
  EXPECT_NE(notes.find("     nodeconfig(1).Slot(2).InFlags = '274877906848'\r\n"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("     nodeconfig(1).Slot(2).OutFlags = '274877906824'\r\n"),
            std::string::npos)
      << notes;
}

// A device node given as -CPUHVX6DROP2147483647: its Modbus Plus entry is
// the node + 256.
TEST_F(LargeNumbersTest, NodeEntryOfAHugeNodeIsExact) {
  NomHead& head = run().NOMhead[0];
  head.partnumber = "140CPU43412A";
  head.HeadIP = "10.0.0.1";
  head.HVX6_IP = "10.0.0.2";
  head.HVX6_Drop = 2147483647;
  MAPHEAD(run(), 0);
  const std::string restore = readFile(folder() / "HVX6_10_0_0_2_Partial_Restore.hvx6");
  EXPECT_NE(restore.find(crlf({"[6x:255:22301]", "0=2147483903"})), std::string::npos) << restore;
}

// Array bounds at both ends of the range: 4294967296 elements. Sizes are
// exact while they fit in 64 bits and stay at the top beyond; a located
// variable of such a type asks for more than 65535 registers and reserves
// nothing, not even an owner, as any reservation beyond the map.
TEST_F(LargeNumbersTest, HugeArraysHaveExactSizesAndReserveNothing) {
  feed({
      "<DDTSource DDTName=\"Wide_T\">",
      "<structure>",
      "<variables name=\"a\" typeName=\"ARRAY[-2147483648..2147483647] OF INT\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Text_T\">",
      "<structure>",
      "<variables name=\"a\" typeName=\"STRING[2147483647]\"></variables>",
      "</structure>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Texts_T\">",
      "<array>ARRAY[-2147483648..2147483647] OF Text_T</array>",
      "</DDTSource>",
      "<DDTSource DDTName=\"Nested_T\">",
      "<array>ARRAY[-2147483648..2147483647] OF Texts_T</array>",
      "</DDTSource>",
      "<dataBlock>",
      "<variables name=\"A\" typeName=\"ARRAY[-2147483648..2147483647] OF INT\" "
      "topologicalAddress=\"%MW100\"></variables>",
      "<variables name=\"B\" typeName=\"Wide_T\" topologicalAddress=\"%MW200\"></variables>",
      "<variables name=\"C\" typeName=\"Nested_T\" topologicalAddress=\"%MW300\"></variables>",
      "<variables name=\"D\" typeName=\"ARRAY[1..2] OF INT\" topologicalAddress=\"%MW400\">"
      "</variables>",
      "</dataBlock>",
  });
  TypeTable& types = run().types;
  // 4294967296 x 2; 4294967296 x 2147483647; beyond 2^63 - 1
  EXPECT_EQ(types.rows[FINDVARSNUM(types, "WIDE_T")].size, 8589934592);
  EXPECT_EQ(types.rows[FINDVARSNUM(types, "TEXTS_T")].size, 9223372032559808512);
  EXPECT_EQ(types.rows[FINDVARSNUM(types, "NESTED_T")].size, 9223372036854775807);
  // Only D reserves: 400 and 401.
  EXPECT_EQ(run().regUsedCount, 1);
  EXPECT_EQ(owner(400), "Located variable: D");
  EXPECT_EQ(owner(401), "Located variable: D");
  for (int32_t r : {100, 200, 300, 402}) EXPECT_EQ(owner(r), "") << r;
}

}  // namespace
}  // namespace trevanta
