/*
 * Checks how layOutHeadBlocks places the blocks of a plant's heads in one free run of %MW
 * registers, searched from the top down: 13 health words per head, then the inputs, then the
 * outputs, then 2 spare words. The FixAutoRegsTest cases fill the plant model by hand, call the
 * layout and read the starts back from the model and the owners from the register map. The block
 * counts have to be set before the call, since they size the run. The FixAutoRegsRunTest cases
 * pack a small project into an archive, run the whole converter on it and search its console,
 * notes and register list.
 */
#include "trevanta/registers/block_layout.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

using testing_support::crlf;

// Calls the layout directly on the fixture's plant, registers and console. The notes are opened
// before each test because the layout is also handed files().notes.
class FixAutoRegsTest : public testing::StepFixture {
 protected:
  void SetUp() override { openNotes(); }
  // Passes only if the block has exactly these bounds: the register on either side must have
  // another owner or none. A health block expected at 1987..1999 thus fails when it also takes
  // 1986 or 2000, which a check of the inner registers alone would let through.
  void expectOwner(int32_t first, int32_t last, const std::string& name) {
    EXPECT_NE(owner(first - 1), name);
    for (int32_t r = first; r <= last; ++r) EXPECT_EQ(owner(r), name) << r;
    EXPECT_NE(owner(last + 1), name);
  }
};

// One head at slot 3 serving drop 5 (an input module at word offset 2, an
// output module at offset 0) and two more drops without words.
TEST_F(FixAutoRegsTest, DioBlocksOfAHeadAndItsDrops) {
  plant().addressSpaces.totalNum4x = 2011;  // 23 words and 2 spare: the run starts at 1987
  NomHead& head = plant().heads[0];
  // Position and hvx6Drop end up in the block names: 3 and 7 give the Hs3_Hn7 in the owners
  // expected below.
  head.position = 3;
  head.hvx6Drop = 7;
  head.dioInBlockCount = 6;
  head.dioOutBlockCount = 4;
  QuantumBus& bus = plant().buses[2];
  bus.busType = "DIO bus";
  // The bus belongs to the head through this slot number, which equals head.position; its index 2
  // in the bus list plays no part in the match.
  bus.headSlotLocation = 3;
  QuantumRack& rack = bus.drop[5].rack[1];
  rack.partNumber = "140XBP01000";
  // A slot's start goes in as a word offset within its drop's block and comes out as a register:
  // offset 2 in the inputs at 2000 becomes 2002, and offset 0 in the outputs at 2006 stays 2006.
  rack.slot[2].blockInputCount = 2;
  rack.slot[2].blockInputStart = 2;
  rack.slot[3].blockOutputCount = 4;
  rack.slot[3].blockOutputStart = 0;
  testing::addEntries(plant().dioDrops, 4);
  // This array counts from 0 while the records filled here count from 1, hence the d - 1 below.
  const int32_t drops[] = {5, 9, 11, 12};
  for (int32_t d = 1; d <= 4; ++d) {
    plant().dioDrops[d].dropNumber = drops[d - 1];
    plant().dioDrops[d].headSlotLocation = d == 4 ? 6 : 3;  // record 4 belongs to no head here
  }
  // Record 1 carries the same counts as the head, as it is the one drop with words. With 13 health
  // words they make 13 + 6 + 4 = 23, and with the spares 25, so the run starts at 2011 - 25 + 1 =
  // 1987.
  plant().dioDrops[1].inBlockCount = 6;
  plant().dioDrops[1].outBlockCount = 4;

  layOutHeadBlocks(plant(), registers(), console(), files().notes);

  EXPECT_EQ(head.healthBlockStart, 1987);
  EXPECT_EQ(head.dioInBlockStart, 2000);
  EXPECT_EQ(head.dioOutBlockStart, 2006);
  EXPECT_EQ(bus.blockInputStart, 2000);
  EXPECT_EQ(bus.blockHealthStart, 1987);
  EXPECT_EQ(bus.blockOutputStart, 2006);
  EXPECT_EQ(bus.drop[5].blockInputStart, 2000);
  EXPECT_EQ(rack.slot[2].blockInputStart, 2002);
  EXPECT_EQ(rack.slot[3].blockOutputStart, 2006);
  const DioDrop& first = plant().dioDrops[1];
  EXPECT_EQ(first.healthBlockStart, 1987);
  EXPECT_EQ(first.hvx6Drop, 7);
  EXPECT_EQ(first.dioInBlockStart, 2000);
  EXPECT_EQ(first.dioOutBlockStart, 2006);
  // Records 2 and 3 have no words of their own but still get a row value, because their slot
  // number leads to the head. Record 4 names slot 6, where no head sits, and keeps 0.
  EXPECT_EQ(plant().dioDrops[1].rowValue, 11);
  EXPECT_EQ(plant().dioDrops[2].rowValue, 22);
  EXPECT_EQ(plant().dioDrops[3].rowValue, 34);
  EXPECT_EQ(plant().dioDrops[4].rowValue, 0);
  // The three blocks touch without a gap: 13 words, then 6, then 4. Registers 2010 and 2011 are
  // the spares, and the last check makes sure that 2010 does not go to the outputs.
  expectOwner(1987, 1999, "HVX6_Hs3_Hn7_Health");
  expectOwner(2000, 2005, "QDIO_Hs3_Hn7_Rn5_DIO_INPUTS");
  expectOwner(2006, 2009, "QDIO_Hs3_Hn7_Rn5_DIO_OUTPUTS");
}

TEST_F(FixAutoRegsTest, EveryHeadGetsAHealthBlockAndDropsWithoutOutputsKeepRowZero) {
  plant().addressSpaces.totalNum4x = 100;
  // nomCount leaves out head 0, so 1 means two heads, as the console's count of 2 confirms.
  plant().heads.nomCount = 1;
  plant().heads[0].position = 2;
  plant().heads[1].position = 5;
  plant().heads[1].dioInBlockCount = 4;
  testing::addEntries(plant().dioDrops, 1);
  plant().dioDrops[1].dropNumber = 3;
  plant().dioDrops[1].headSlotLocation = 5;
  plant().dioDrops[1].inBlockCount = 4;
  layOutHeadBlocks(plant(), registers(), console(), files().notes);
  // 30 words and 2 spare below register 100: 69 .. 100.
  EXPECT_EQ(plant().heads[0].healthBlockStart, 69);
  // The health blocks of both heads come before any input block: 69..81 for head 0, 82..94 for
  // head 1, then the inputs of head 1 at 95..98. Registers 99 and 100 stay spare.
  EXPECT_EQ(plant().heads[1].healthBlockStart, 82);
  EXPECT_EQ(plant().dioDrops[1].dioInBlockStart, 95);
  EXPECT_EQ(plant().dioDrops[1].rowValue, 0);
  // The report counts health words as inputs: 2 * 13 + 4 = 30. The search line asks for 32, but
  // the total and the %MW range leave out the 2 spares, so the range ends at 98 and not at 100.
  // Without outputs the start is a plain 0 with a remark instead of a range.
  EXPECT_EQ(consoleText(), crlf({
                               "---- findemptyblock(32) = 69",
                               "",
                               "---- fixautoregs ---- ",
                               "   CPU + NOM Count = 2",
                               "       InBlockCount = 30",
                               "      OutBlockCount = 0",
                               "    TotalWordCount = 30",
                               "        INStartReg = %MW 69 - %MW 98",
                               "       OUTStartReg = 0    (No Output words to HVX6.)",
                               "---- fixautoregs ---- ",
                               "",
                           }));
}

TEST_F(FixAutoRegsTest, NoFreeRunEndsTheRun) {
  // A head without any I/O still needs its 13 health words. With the 2 spares the search wants 15
  // registers, one more than there are.
  plant().addressSpaces.totalNum4x = 14;
  try {
    layOutHeadBlocks(plant(), registers(), console(), files().notes);
    // Reached only if the layout returns normally. An exception of another type is not caught here
    // and fails the test through gtest.
    FAIL() << "the layout should end the run";
  } catch (const common::RunEnded& ended) {
    EXPECT_EQ(ended.status, 1);
  }
  // The report is complete before the error comes, so a user can see the counts that did not fit.
  // The error names the 13 words needed, not the 15 searched for.
  EXPECT_TRUE(
      consoleText().ends_with("       OUTStartReg = 0    (No Output words to HVX6.)\r\n"
                              "---- fixautoregs ---- \r\n"
                              "\r\n"
                              "ERROR: Unable to find a block of 13 unused %MW registers.\r\n"))
      << consoleText();
  // The search fails before anything is reserved, so the map holds no partly placed blocks.
  EXPECT_EQ(registers().ownerCount(), 0);
}

// A project of head 0 alone (the CPU in slot 2) with `top` %MW registers,
// whose Modbus Plus network holds `peerCop` and which ends with `rest`.
std::string cpuProject(const std::string& top, const std::vector<std::string>& peerCop,
                       const std::vector<std::string>& rest) {
  // The network's link begins with the CPU module's topoAddress, \1.1\1.2, which is what ties the
  // Peer Cop lines to head 0. A change to one of the two strings has to be made in the other.
  std::vector<std::string> lines = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
      "<ZEFExchangeFile>",
      "\t<IOConf>",
      "\t\t<partItem family=\"Quantum\" partNumber=\"140CPU43412A\" vendorName=\"V\" "
      "version=\"02.30\"></partItem>",
      "\t\t<busQuantum busNumber=\"1\" busType=\"Local Quantum Bus\" headSlotLocation=\"2\">",
      "\t\t\t<dropQuantum dropNumber=\"1\" dropType=\"0\">",
      "\t\t\t\t<rackQuantum>",
      "\t\t\t\t\t<partItem family=\"Rack\" partNumber=\"140XBP01000\"></partItem>",
      "\t\t\t\t\t<equipInfo topoAddress=\"\\1.1\\1\" position=\"1\"></equipInfo>",
      "\t\t\t\t\t<moduleQuantum>",
      "\t\t\t\t\t\t<partItem family=\"Quantum\" partNumber=\"140CPU43412A\" "
      "vendorName=\"V\" version=\"02.30\"></partItem>",
      "\t\t\t\t\t\t<equipInfo topoAddress=\"\\1.1\\1.2\" position=\"2\"></equipInfo>",
      "\t\t\t\t\t\t<section1 totalNum0x=\"64\" totalNum1x=\"32\" totalNum3x=\"16\"></section1>",
      "\t\t\t\t\t\t<section2 totalNum4x=\"" + top + "\"></section2>",
      "\t\t\t\t\t</moduleQuantum>",
      "\t\t\t\t</rackQuantum>",
      "\t\t\t</dropQuantum>",
      "\t\t</busQuantum>",
      "\t</IOConf>",
      "\t<comm>",
      "\t\t<modbus name=\"Net\" timeValue=\"20\" inputFallBackMode=\"0\" "
      "networkFamily=\"NetworkFamily_ModbusPlus_Quantum\" v=\"1\" link=\"\\1.1\\1.2\\MBP\">",
  };
  // The Peer Cop lines go inside the still open modbus element, while `rest` comes after comm is
  // closed, as a direct child of the root. Callers have to pass elements that are complete in
  // themselves.
  lines.insert(lines.end(), peerCop.begin(), peerCop.end());
  lines.insert(lines.end(), {"\t\t</modbus>", "\t</comm>"});
  lines.insert(lines.end(), rest.begin(), rest.end());
  lines.push_back("</ZEFExchangeFile>");
  return crlf(lines);
}

// Head 0 alone, an empty map under register 1026: specific inputs of nodes
// 2 (4 words) and 5 (6 words) and a global output of 2 words.
TEST(FixAutoRegsRunTest, WorkedExampleThroughTheProgram) {
  // A line's place in sqArrayInput is its node number, so the lines with 0 words are needed to
  // keep the other two at nodes 2 and 5. The project's own registers, from 10 to 31, lie far below
  // the run and do not disturb the search.
  const std::string project = cpuProject(
      "1026",
      {
          "\t\t\t<sqArrayInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"0\" reference=\"\"></sqLineInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"4\" reference=\"%MW10\"></sqLineInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"0\" reference=\"\"></sqLineInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"0\" reference=\"\"></sqLineInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"6\" reference=\"%MW20\"></sqLineInput>",
          "\t\t\t</sqArrayInput>",
          "\t\t\t<globalQuantum>",
          "\t\t\t\t<gqOutput binBcd=\"0\" words=\"2\" reference=\"%MW30\"></gqOutput>",
          "\t\t\t</globalQuantum>",
      },
      {});
  testing_support::ScratchDir dir;
  testing_support::writeZip(dir.path() / "plant.zef", {{"unitpro.xef", project}});
  // The output folder is named after the archive, in capitals, and lies in the directory the
  // converter runs in, hence the PLANT in the paths below.
  const auto result = testing_support::runConverter(
      {"plant.zef", "-cpuip10.0.0.1", "-cpuhvx6ip10.0.0.2", "-cpuhvx6drop7"}, dir.path());
  // Inputs are 13 + 4 + 6 = 23 words and outputs 2. With the spares the run is 27 long and starts
  // at 1026 - 27 + 1 = 1000. The same lines are expected on the console and in the notes, so they
  // are built once.
  const std::string report = crlf({
      "   CPU + NOM Count = 1",
      "       InBlockCount = 23",
      "      OutBlockCount = 2",
      "    TotalWordCount = 25",
      "        INStartReg = %MW 1000 - %MW 1022",
      "       OUTStartReg = %MW 1023 - %MW 1024",
  });
  // The search result is followed directly by an empty line and the report.
  EXPECT_NE(result.out.find(crlf({"---- findemptyblock(27) = 1000", "", "---- fixautoregs ---- "}) +
                            report + crlf({"---- fixautoregs ---- ", ""})),
            std::string::npos)
      << result.out;
  const std::string notes = testing_support::readFile(dir.path() / "PLANT" / "convertnotes.txt");
  // The notes frame the report with lines of one blank where the console has empty lines, and add
  // the CPU's address spaces before it.
  EXPECT_NE(notes.find(crlf({" ", "---- fixautoregs ---- ",
                             "    CPU address spaces:  0x = 1-64   1x = 1-32   3x = 1-16   4x = "
                             "1-1026"}) +
                       report + crlf({"---- fixautoregs ---- ", " "})),
            std::string::npos)
      << notes;
  const std::string list = testing_support::readFile(dir.path() / "PLANT" / "MW_Register_List.txt");
  // These lines pin the block edges: health 1000..1012, node 2 at 1013..1016, node 5 at 1017..1022
  // and outputs 1023..1024. The number in brackets counts the words within the block.
  for (const char* line :
       {"  1000  HVX6_Hs2_Hn7_Health  (1)\r\n", "  1012  HVX6_Hs2_Hn7_Health  (13)\r\n",
        "  1013  QDIO_Hs2_Hn7_Node2_Specific_INPUTS  (1)\r\n",
        "  1017  QDIO_Hs2_Hn7_Node5_Specific_INPUTS  (1)\r\n",
        "  1022  QDIO_Hs2_Hn7_Node5_Specific_INPUTS  (6)\r\n",
        "  1023  QDIO_Hs2_Hn7_Global_OUTPUTS  (1)\r\n",
        "  1024  QDIO_Hs2_Hn7_Global_OUTPUTS  (2)\r\n"}) {
    EXPECT_NE(list.find(line), std::string::npos) << line;
  }
  // Register 1025 is the first spare; it is searched for but never reserved, so it must not be
  // listed.
  EXPECT_EQ(list.find("  1025  "), std::string::npos);
}

// The project's own Peer Cop registers lie at the top of a small %MW space:
// specific inputs at 80..85 and 90..93, a global input sub-field read into
// %IW70..72, a global output from %MW60..61, and a located variable at 35.
// The layout's run of 32 registers steps below each of them, never onto
// them, whatever reserves them later; the %M sub-field takes no register.
TEST(FixAutoRegsRunTest, NewBlocksStayOffTheProjectsPeerCopRegisters) {
  const std::string project = cpuProject(
      "100",
      {
          "\t\t\t<sqArrayInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"0\" reference=\"\"></sqLineInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"4\" reference=\"%MW90\"></sqLineInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"0\" reference=\"\"></sqLineInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"0\" reference=\"\"></sqLineInput>",
          "\t\t\t\t<sqLineInput binBcd=\"0\" words=\"6\" reference=\"%MW80\"></sqLineInput>",
          "\t\t\t</sqArrayInput>",
          "\t\t\t<globalQuantum>",
          "\t\t\t\t<gqArrayInput>",
          "\t\t\t\t\t<gqLineInput binBcd=\"0\" words=\"3\" index=\"0\" "
          "reference=\"%IW70\"></gqLineInput>",
          "\t\t\t\t</gqArrayInput>",
          "\t\t\t\t<gqArrayInput>",
          "\t\t\t\t\t<gqLineInput binBcd=\"0\" words=\"2\" index=\"0\" "
          "reference=\"%M40\"></gqLineInput>",
          "\t\t\t\t</gqArrayInput>",
          "\t\t\t\t<gqOutput binBcd=\"0\" words=\"2\" reference=\"%MW60\"></gqOutput>",
          "\t\t\t</globalQuantum>",
      },
      {
          "\t<dataBlock>",
          "\t\t<variables name=\"Level\" typeName=\"INT\" "
          "topologicalAddress=\"%MW35\"></variables>",
          "\t</dataBlock>",
      });
  testing_support::ScratchDir dir;
  testing_support::writeZip(dir.path() / "plant.zef", {{"unitpro.xef", project}});
  const auto result = testing_support::runConverter(
      {"plant.zef", "-cpuip10.0.0.1", "-cpuhvx6ip10.0.0.2", "-cpuhvx6drop7"}, dir.path());
  // A failed run would leave no useful files to read, so the test stops here and shows the console
  // text.
  ASSERT_EQ(result.status, 0) << result.out;
  // 13 + 10 + 5 + 2 = 30 words, a run of 32: 69..100 meets 70 (no owner
  // yet), 38..69 meets 60, 28..59 meets the variable at 35 (owner 2: the
  // CPU's module made owner 1 with its empty %MW outputs).
  EXPECT_NE(result.out.find(
                crlf({"  used = 0", "  used = 0", "  used = 2", "---- findemptyblock(32) = 3"})),
            std::string::npos)
      << result.out;
  const std::string list = testing_support::readFile(dir.path() / "PLANT" / "MW_Register_List.txt");
  // The new blocks fill 3..32, and 33 and 34 are the spares just below the variable at 35. Node
  // 1's global words are 26..28; the %M sub-field reserves nothing of its own but still needs 2
  // words in the new block, which is why the outputs are 31..32. The lines from 70 on show that
  // the project's own registers kept their places.
  for (const char* line :
       {"     3  HVX6_Hs2_Hn7_Health  (1)\r\n",
        "    16  QDIO_Hs2_Hn7_Node2_Specific_INPUTS  (1)\r\n",
        "    26  QDIO_Hs2_Hn7_Node1_Global_INPUTS  (1)\r\n",
        "    32  QDIO_Hs2_Hn7_Global_OUTPUTS  (2)\r\n", "    35  Located variable: Level  (1)\r\n",
        "    70  HVX6_7 GLOBAL INPUT from Node 1  (1)\r\n",
        "    80  HVX6_7 Specific INPUT from Node 5  (1)\r\n",
        "    90  HVX6_7 Specific INPUT from Node 2  (1)\r\n"}) {
    EXPECT_NE(list.find(line), std::string::npos) << line << list;
  }
}

}  // namespace
}  // namespace trevanta
