/*
 * Checks the exact text of two reports made from the plant model: the hardware summary in qbus.txt
 * and the head summaries sent to both console and notes. Each test fills in only the fields it
 * needs, leaves the others at their defaults, calls the writer and compares the whole text. Lines
 * that are left out are thus tested as strictly as lines that are printed. The writers print the
 * numbers as they find them, so the values here need not come from a real layout.
 */
#include "trevanta/reports.h"

#include <gtest/gtest.h>

#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

using testing::crlf;

// Opens the notes before each test, since the head summaries write to them.
class ReportsTest : public testing::StepFixture {
 protected:
  void SetUp() override { openNotes(); }
  // Writes the file anew from the plant as it is now and reads it back, so a test has to finish
  // filling the buses before it calls this.
  std::string qbusText() {
    writeHardwareSummary(files().folder, plant());
    return readFile(folder() / "qbus.txt");
  }
};

TEST_F(ReportsTest, ALocalRackOnlyProject) {
  // The index becomes the number in the report: buses[1], drop[1], rack[1] and slot[4] print as
  // Bus(1), Drop(1), Rack(1) and Slot(4).
  QuantumBus& bus = plant().buses[1];
  bus.busType = "Local Quantum Bus";
  bus.headSlotLocation = 2;
  bus.partNumber = "140CPU43412A";
  bus.version = "02.30";
  bus.topoAddress = "\\1.1\\1.2";
  bus.position = 2;
  bus.inputWordCount = 1;
  // The bus and the drop each print their own count. The drop's count is left at 0 here and prints
  // as 0, although the bus and slot 4 both say 1: nothing is added up.
  bus.blockInputWordCount = 1;
  QuantumRack& rack = bus.drop[1].rack[1];
  rack.partNumber = "140XBP01000";
  // With a part number but no inputs or outputs, this slot gets its part number line and nothing
  // more. Slots 1 and 3 have no part number and are left out altogether.
  rack.slot[2].partNumber = "140CPU43412A";
  QuantumSlot& inputs = rack.slot[4];
  inputs.partNumber = "140DAI34000";
  // Despite its name this field prints as InputBytes. Being above 0 it also brings in the other
  // input lines, while the output lines stay away because outputNumber is 0.
  inputs.inputNumber = 2;
  inputs.inputRefOffset = 1;
  inputs.inputIsRegister = 1;
  inputs.blockInputCount = 1;
  inputs.plcInputsStart = "%I000001";
  inputs.plcInputsStop = "%I000016";
  // The bus type alone does not get a bus listed, so the expected text ends with bus 1.
  plant().buses[2].busType = "RIO bus";  // no part number: not listed

  // Block starts of drops and slots carry a %MW prefix, while those of the bus are bare numbers.
  // An unset start prints as 0 and is not left out.
  EXPECT_EQ(qbusText(), crlf({
                            "Quantum Hardware...",
                            " ",
                            "  Bus(1)",
                            "    Bus Type = Local Quantum Bus",
                            "    Head Slot Location = 2",
                            "    Partnumber = 140CPU43412A",
                            "    Version = 02.30",
                            "    Topoaddress = \\1.1\\1.2",
                            "    Position = 2",
                            "    InputWordCount = 1",
                            "    OutputWordCount = 0",
                            "    BlockInputWordCount = 1",
                            "    BlockOutputWordCount = 0",
                            "    BlockHealthStart = 0",
                            "    BlockInputStart = 0",
                            "    BlockOutputStart = 0",
                            " ",
                            "    Drop(1)",
                            "       BlockInputWordCount = 0",
                            "       BlockInputStart = %MW0",
                            "       BlockOutputWordCount = 0",
                            "       BlockOutputStart = %MW0",
                            "       Rack(1) = 140XBP01000",
                            "         Slot(2)",
                            "           Partnumber = 140CPU43412A",
                            "         Slot(4)",
                            "           Partnumber = 140DAI34000",
                            "           InputBytes = 2",
                            "           InputRefOffset = 1",
                            "           InputIsRegister = 1",
                            "           BlockInputStart = %MW0",
                            "           BlockInputCount = 1",
                            "           PLC Inputs Start at %I000001",
                            "           PLC Inputs Stop at  %I000016",
                        }));
  // The hardware summary goes to its file only.
  EXPECT_EQ(consoleText(), "");
}

TEST_F(ReportsTest, ADioDropWithTwoRacks) {
  QuantumBus& bus = plant().buses[3];
  bus.busType = "DIO bus";
  bus.headSlotLocation = 3;
  bus.partNumber = "DIO Bus";
  bus.version = "01.00";
  bus.topoAddress = "\\3";
  bus.position = 3;
  bus.inputWordCount = 1;
  bus.outputWordCount = 8;
  bus.blockInputWordCount = 4;
  bus.blockOutputWordCount = 4;
  // The starts follow the pattern of a real layout, with 13 health words from 1000 and the inputs
  // from 1013. The writer does not check this.
  bus.blockHealthStart = 1000;
  bus.blockInputStart = 1013;
  bus.blockOutputStart = 1024;
  QuantumDrop& drop = bus.drop[5];
  // The slots below hold 2 + 1 = 3 input words, yet the drop's own 4 is what the report shows.
  drop.blockInputWordCount = 4;
  drop.blockInputStart = 1013;
  drop.blockOutputWordCount = 4;
  drop.blockOutputStart = 1024;
  drop.rack[1].partNumber = "140XBP01000";
  QuantumSlot& adapter = drop.rack[1].slot[1];  // inputs without PLC addresses
  adapter.partNumber = "140CRA21XX0";
  // The input lines depend on this number, not on the PLC addresses. With plcInputsStart and
  // plcInputsStop left empty, just the two "PLC Inputs" lines are missing from slot 1.
  adapter.inputNumber = 4;
  adapter.blockInputStart = 1013;
  adapter.blockInputCount = 2;
  drop.rack[1].slot[2].partNumber = "140XCP50000";  // no inputs, no outputs
  // An output slot mirrors an input slot: bytes, offset, register flag, block start and count,
  // then the PLC range. OutputIsRegister is never set here and so prints as 0.
  QuantumSlot& outputs = drop.rack[1].slot[4];
  outputs.partNumber = "140ACO02000";
  outputs.outputNumber = 8;
  outputs.outputRefOffset = 200;
  outputs.blockOutputStart = 1024;
  outputs.blockOutputCount = 4;
  outputs.plcOutputsStart = "%MW000200";
  outputs.plcOutputsStop = "%MW000203";
  // A second rack in the same drop makes the report repeat the drop's lines, which a single rack
  // could not show.
  drop.rack[2].partNumber = "140XBE10000";
  QuantumSlot& bits = drop.rack[2].slot[1];
  bits.partNumber = "140DAI34000";
  bits.inputNumber = 2;
  bits.inputRefOffset = 17;
  bits.inputIsRegister = 1;
  bits.blockInputStart = 1015;
  bits.blockInputCount = 1;
  bits.plcInputsStart = "%I000017";
  bits.plcInputsStop = "%I000032";
  bus.drop[6].blockInputStart = 1100;  // a drop without racks is not listed

  // Kept apart because these lines, with the blank one before them, come once for each rack and
  // not once for the drop.
  const std::vector<std::string> dropLines = {
      " ",
      "    Drop(5)",
      "       BlockInputWordCount = 4",
      "       BlockInputStart = %MW1013",
      "       BlockOutputWordCount = 4",
      "       BlockOutputStart = %MW1024",
  };
  std::vector<std::string> expected = {
      "Quantum Hardware...",
      " ",
      "  Bus(3)",
      "    Bus Type = DIO bus",
      "    Head Slot Location = 3",
      "    Partnumber = DIO Bus",
      "    Version = 01.00",
      "    Topoaddress = \\3",
      "    Position = 3",
      "    InputWordCount = 1",
      "    OutputWordCount = 8",
      "    BlockInputWordCount = 4",
      "    BlockOutputWordCount = 4",
      "    BlockHealthStart = 1000",
      "    BlockInputStart = 1013",
      "    BlockOutputStart = 1024",
  };
  expected.insert(expected.end(), dropLines.begin(), dropLines.end());
  expected.insert(expected.end(), {
                                      "       Rack(1) = 140XBP01000",
                                      "         Slot(1)",
                                      "           Partnumber = 140CRA21XX0",
                                      "           InputBytes = 4",
                                      "           InputRefOffset = 0",
                                      "           InputIsRegister = 0",
                                      "           BlockInputStart = %MW1013",
                                      "           BlockInputCount = 2",
                                      "         Slot(2)",
                                      "           Partnumber = 140XCP50000",
                                      "         Slot(4)",
                                      "           Partnumber = 140ACO02000",
                                      "           OutputBytes = 8",
                                      "           OutputRefOffset = 200",
                                      "           OutputIsRegister = 0",
                                      "           BlockOutputStart = %MW1024",
                                      "           BlockOutputCount = 4",
                                      "           PLC Outputs Start at %MW000200",
                                      "           PLC Outputs Stop at  %MW000203",
                                  });
  // The same drop lines again, now before rack 2. Slot numbers start afresh in each rack, so
  // Slot(1) appears a second time with other contents.
  expected.insert(expected.end(), dropLines.begin(), dropLines.end());
  expected.insert(expected.end(), {
                                      "       Rack(2) = 140XBE10000",
                                      "         Slot(1)",
                                      "           Partnumber = 140DAI34000",
                                      "           InputBytes = 2",
                                      "           InputRefOffset = 17",
                                      "           InputIsRegister = 1",
                                      "           BlockInputStart = %MW1015",
                                      "           BlockInputCount = 1",
                                      "           PLC Inputs Start at %I000017",
                                      "           PLC Inputs Stop at  %I000032",
                                  });
  EXPECT_EQ(qbusText(), crlf(expected));
}

TEST_F(ReportsTest, HeadSummariesInTheNotesAndOnTheConsole) {
  // nomCount leaves out head 0, so 2 makes heads 0, 1 and 2 part of the summary loop.
  plant().heads.nomCount = 2;
  NomHead& cpu = plant().heads[0];
  cpu.partNumber = "140CPU43412A";
  cpu.version = "02.30";
  cpu.position = 2;
  cpu.name = "PressLink";
  cpu.headIp = "192.168.10.20";
  cpu.headIndex = 1;
  cpu.hvx6Ip = "192.168.10.30";
  cpu.hvx6Drop = 1;
  cpu.maintainInputs = 1;
  // The starts of this head follow one another: 986 + 13 health words = 999, plus 4 specific
  // outputs = 1003. The second head goes on from 1003 + 8 = 1011.
  cpu.healthBlockStart = 986;
  cpu.specificOutBlockCount = 4;
  cpu.specificOutBlockStart = 999;
  // A block's start line depends on its count, not on the start. The count stays 0, so the report
  // shows "SpecificInBlockCount = 0" and the 7 appears nowhere.
  cpu.specificInBlockStart = 7;  // not shown: no specific inputs
  cpu.globalOutBlockCount = 8;
  cpu.globalOutBlockStart = 1003;
  // An address is not enough to get a head listed. The number in the text still comes from the
  // index, so the next head prints as NOMhead(2) and not as NOMhead(1).
  plant().heads[1].hvx6Ip = "10.0.0.1";  // no part number: no summary
  // No name is set for this head, and its heading ends in an empty pair of quotes. head_index and
  // MaintainInputs are unset too and print as 0, so these lines do not depend on a value.
  NomHead& nom = plant().heads[2];
  nom.partNumber = "140NOM2XX00";
  nom.version = "02.10";
  nom.position = 4;
  nom.headIp = "192.168.10.20";
  nom.hvx6Ip = "192.168.10.31";
  nom.hvx6Drop = 2;
  // The health start has no count beside it and is printed whatever it holds, even -1.
  nom.healthBlockStart = -1;
  nom.specificInBlockCount = 6;
  nom.specificInBlockStart = 1011;
  nom.globalInBlockCount = 3;
  nom.globalInBlockStart = 1017;
  nom.dioInBlockCount = 11;
  nom.dioInBlockStart = 1020;
  nom.dioOutBlockCount = 4;
  nom.dioOutBlockStart = 1031;

  printHeadSummaries(console(), files().notes, plant().heads);
  // The order within a head is fixed: specific, global, then DIO, with inputs before outputs in
  // each pair. All six counts are printed even when 0, and a start line directly follows its count
  // when that is above 0. The line with one blank comes before each summary, so none follows the
  // last.
  const std::string expected = crlf({
      " ",
      "  Summary: 140CPU43412A v02.30 in Local Rack Slot 2    'PressLink'",
      "    NOMhead(0).HeadIP = 192.168.10.20",
      "    NOMhead(0).head_index = 1",
      "    NOMhead(0).HVX6_IP = 192.168.10.30",
      "    NOMhead(0).HVX6_Drop = 1",
      "    NOMhead(0).MaintainInputs = 1",
      "    NOMhead(0).HealthBlockStart = 986",
      "    NOMhead(0).SpecificInBlockCount = 0",
      "    NOMhead(0).SpecificOutBlockCount = 4",
      "    NOMhead(0).SpecificOutBlockStart = 999",
      "    NOMhead(0).GlobalInBlockCount = 0",
      "    NOMhead(0).GlobalOutBlockCount = 8",
      "    NOMhead(0).GlobalOutBlockStart = 1003",
      "    NOMhead(0).DioInBlockCount = 0",
      "    NOMhead(0).DioOutBlockCount = 0",
      " ",
      "  Summary: 140NOM2XX00 v02.10 in Local Rack Slot 4    ''",
      "    NOMhead(2).HeadIP = 192.168.10.20",
      "    NOMhead(2).head_index = 0",
      "    NOMhead(2).HVX6_IP = 192.168.10.31",
      "    NOMhead(2).HVX6_Drop = 2",
      "    NOMhead(2).MaintainInputs = 0",
      "    NOMhead(2).HealthBlockStart = -1",
      "    NOMhead(2).SpecificInBlockCount = 6",
      "    NOMhead(2).SpecificInBlockStart = 1011",
      "    NOMhead(2).SpecificOutBlockCount = 0",
      "    NOMhead(2).GlobalInBlockCount = 3",
      "    NOMhead(2).GlobalInBlockStart = 1017",
      "    NOMhead(2).GlobalOutBlockCount = 0",
      "    NOMhead(2).DioInBlockCount = 11",
      "    NOMhead(2).DioInBlockStart = 1020",
      "    NOMhead(2).DioOutBlockCount = 4",
      "    NOMhead(2).DioOutBlockStart = 1031",
  });
  // One call writes both copies, and they have to be the same to the byte, so both are compared
  // with one expected text.
  EXPECT_EQ(notesText(), expected);
  EXPECT_EQ(consoleText(), expected);
}

}  // namespace
}  // namespace trevanta
