/*
 * Checks how a rack's modules get their places in the drop's blocks of input and output words, how
 * a module is printed, and how heads and drops are drawn from a whole project. The sorting tests
 * fill slots by hand, call SORTQSLOT and read starts, counts and drop totals back from the same
 * tables. The extraction tests let the first pass fill those tables from a fixture project, then
 * compare notes, console and records. All of this state sits in the fixture's run object, so the
 * first pass must come before the extraction unless a test fills the bus itself.
 */
#include "trevanta/model/extraction.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "common/fatal.h"
#include "trevanta/conversion_fixture.h"
#include "trevanta/passes/io_config_pass.h"

namespace trevanta {
namespace {

using testing::crlf;

// Everything here works on bus 2, drop 3 and, unless a test says otherwise, rack 1. The accessors
// and the numbers given to SORTQSLOT have to name the same rack, or the tests would read slots
// that were not sorted.
class SortSlotTest : public testing::ConversionFixture {
 protected:
  QuantumDrop& drop() { return run().qbus[2].drop[3]; }
  QuantumSlot& slot(int32_t s) { return drop().rack[1].slot[s]; }

  // A module as the first pass leaves it: its part number and the start
  // texts of its addresses.
  QuantumSlot& put(int32_t s, const std::string& inStart, int32_t inBytes,
                   const std::string& outStart, int32_t outBytes,
                   const std::string& partNumber = "140XXX00000") {
    QuantumSlot& m = slot(s);
    m.partNumber = partNumber;
    m.position = s;
    // The prefix of a start text tells bits (%I, %M) from words (%IW, %MW), and its digits give
    // the first reference. The counts set here are bytes, while the Block counts filled by the
    // sort are words, so 4 bytes become 2 words.
    m.PlcInputsStart = inStart;
    m.inputNumber = inBytes;
    m.PlcOutputsStart = outStart;
    m.outputNumber = outBytes;
    return m;
  }
  void sort() { EXPECT_EQ(SORTQSLOT(run(), 2, 3, 1), 0); }
};

// Input places begin at word 2. Bits 1-16 take word 2, bits 17-32 take word 3, and the 4 bytes
// from bit 33 on take words 4 and 5.
TEST_F(SortSlotTest, BitInputsOnWordBoundaries) {
  put(4, "%I000033", 4, "%MW000000", 0);
  put(2, "%I000001", 2, "%MW000000", 0);
  put(3, "%I000017", 2, "%MW000000", 0);
  sort();
  EXPECT_EQ(slot(2).BlockInputStart, 2);
  EXPECT_EQ(slot(3).BlockInputStart, 3);
  EXPECT_EQ(slot(4).BlockInputStart, 4);
  EXPECT_EQ(slot(4).BlockInputCount, 2);
  // The total includes the two words ahead of the first module: 2 + 1 + 1 + 2 = 6.
  EXPECT_EQ(drop().BlockInputWordCount, 6);
}

// One byte covers 8 bits, so slot 1 ends at bit 8 and slot 2, starting at bit 9, fills the other
// half of the same word. Both get start 2. Slot 3 begins at bit 17 and moves on to word 3.
TEST_F(SortSlotTest, BitModuleContinuesTheWordOfThePreviousOne) {
  put(1, "%I000001", 1, "%MW000000", 0);
  put(2, "%I000009", 1, "%MW000000", 0);
  put(3, "%I000017", 2, "%MW000000", 0);
  sort();
  EXPECT_EQ(slot(1).BlockInputStart, 2);
  EXPECT_EQ(slot(2).BlockInputStart, 2);
  EXPECT_EQ(slot(3).BlockInputStart, 3);
  // A module in a shared word still has a count of 1, so the drop total is not the sum of the
  // module counts: 2 words ahead, 1 shared word and 1 for slot 3 make 4.
  EXPECT_EQ(slot(2).BlockInputCount, 1);
  EXPECT_EQ(drop().BlockInputWordCount, 4);
}

// Slot 1 ends at bit 8 and slot 2 starts at bit 10. Because bit 9 lies between them, slot 2 does
// not continue word 2 but takes word 3, and the total is 2 + 1 + 1 = 4.
TEST_F(SortSlotTest, BitModuleAfterAGapStartsANewWord) {
  put(1, "%I000001", 1, "%MW000000", 0);
  put(2, "%I000010", 1, "%MW000000", 0);  // not right after bit 8
  sort();
  EXPECT_EQ(slot(1).BlockInputStart, 2);
  EXPECT_EQ(slot(2).BlockInputStart, 3);
  EXPECT_EQ(drop().BlockInputWordCount, 4);
}

// Slot 2 goes first because its reference 1 is below 5, although its slot number is higher. Its 4
// bytes fill words 2 and 3, the 8 bytes of slot 1 fill words 4 to 7, and the total of 8 is also
// the next free word.
TEST_F(SortSlotTest, WordInputsOrderedByReference) {
  put(1, "%IW000005", 8, "%MW000000", 0);
  put(2, "%IW000001", 4, "%MW000000", 0);
  sort();
  EXPECT_EQ(slot(2).BlockInputStart, 2);
  EXPECT_EQ(slot(2).BlockInputCount, 2);
  EXPECT_EQ(slot(1).BlockInputStart, 4);
  EXPECT_EQ(slot(1).BlockInputCount, 4);
  EXPECT_EQ(drop().BlockInputWordCount, 8);
}

// The adapter has references and byte counts like other modules, yet it gets no place. The preset
// totals 7 and 5 show that a rack in which nothing is placed must not wipe the sums it finds.
TEST_F(SortSlotTest, AdapterIsNeverPlaced) {
  drop().BlockInputWordCount = 7;  // the first pass's sum
  drop().BlockOutputWordCount = 5;
  put(1, "%IW000003", 4, "%MW000010", 2, "140CRA21XX0");
  sort();
  EXPECT_EQ(slot(1).BlockInputStart, 0);
  EXPECT_EQ(slot(1).BlockInputCount, 0);
  EXPECT_EQ(slot(1).BlockOutputStart, 0);
  EXPECT_EQ(slot(1).BlockOutputCount, 0);
  EXPECT_EQ(drop().BlockInputWordCount, 7);  // nothing placed: kept
  EXPECT_EQ(drop().BlockOutputWordCount, 5);
}

// Output places begin at word 0, with no words kept ahead as there are for inputs. Slot 2 takes
// word 0 and slot 3 takes words 1 and 2, although slot 3 has the lower output reference.
TEST_F(SortSlotTest, OutputOnlyWordModulesArePlacedInSlotOrder) {
  drop().BlockInputWordCount = 9;
  // Both have the input text of reference 0, so the word input round takes
  // them in slot order, whatever their output references.
  put(2, "%IW000000", 0, "%MW000300", 2);
  put(3, "%IW000000", 0, "%MW000100", 4);
  sort();
  EXPECT_EQ(slot(2).BlockOutputStart, 0);
  EXPECT_EQ(slot(2).BlockOutputCount, 1);
  EXPECT_EQ(slot(3).BlockOutputStart, 1);
  EXPECT_EQ(slot(3).BlockOutputCount, 2);
  EXPECT_EQ(drop().BlockOutputWordCount, 3);
  EXPECT_EQ(slot(2).BlockInputStart, 0);
  EXPECT_EQ(slot(2).BlockInputCount, 0);
  // No module here has input bytes, so the preset input total stays while the output total is
  // written. The two totals are updated independently.
  EXPECT_EQ(drop().BlockInputWordCount, 9);
}

// The kind of input text picks the round in which a module's outputs are placed, even when it has
// 0 input bytes. Slots 2 and 3 follow their input references 1 and 2, so slot 2 leads although
// slot 3 has the lower output reference.
TEST_F(SortSlotTest, BitOutputsComeBeforeWordOutputs) {
  put(1, "%IW000000", 0, "%MW000050", 2);
  put(2, "%I000001", 0, "%M000017", 1);
  put(3, "%I000002", 0, "%M000001", 2);
  put(4, "", 0, "%M000100", 2);  // no input text: only the bit output round
  sort();
  // Order: slot 2, slot 3 (bit inputs), slot 4 (bit outputs), slot 1.
  EXPECT_EQ(slot(2).BlockOutputStart, 0);
  // The single output byte of slot 2 uses up word 0, so slot 3 starts at 1.
  EXPECT_EQ(slot(3).BlockOutputStart, 1);
  EXPECT_EQ(slot(4).BlockOutputStart, 2);
  EXPECT_EQ(slot(1).BlockOutputStart, 3);
  EXPECT_EQ(drop().BlockOutputWordCount, 4);
}

// The second call begins again at word 2 and overwrites the drop total instead of adding to it.
// Rack 1 gives 2 + 2 = 4, then rack 2 with its 2 bytes gives 2 + 1 = 3, so the order in which
// racks are sorted decides the final value.
TEST_F(SortSlotTest, LastRackThatPlacesAModuleSetsTheDropCounts) {
  put(1, "%I000001", 4, "%MW000000", 0);
  // The copy is taken before any sorting, so no start or count from rack 1 comes along with it.
  drop().rack[2].slot[1] = slot(1);
  drop().rack[2].slot[1].inputNumber = 2;
  sort();
  EXPECT_EQ(drop().BlockInputWordCount, 4);
  EXPECT_EQ(SORTQSLOT(run(), 2, 3, 2), 0);
  EXPECT_EQ(drop().BlockInputWordCount, 3);
}

// Fields left unset still get a line, with 0 or an empty text. Parameter words are listed from
// index 1 up to lengthofmodparamwords, so the number of lines grows with that length.
TEST_F(SortSlotTest, PrintModuleWithThreeParameterWords) {
  Module& m = run().module[7];
  m.family = "Analog";
  m.partnumber = "140ACI03000";
  m.description = "AN IN 8CH UNIPOLAR";
  m.moduleID = 258;
  m.qlistentry = 7;
  m.vendorname = "V";
  m.version = "2.0";
  m.topoaddress = "\\3.1.4";
  m.position = 4;
  m.inputrefoffset = 101;
  m.quantumtask = 1;
  m.lengthofmodparamwords = 3;
  m.parameterwords[1] = 10;
  m.parameterwords[2] = -2;
  m.parameterwords[3] = 300;
  m.parameterwords[4] = 99;  // beyond the length: not listed
  m.DIOdropnum = 3;
  m.inputFormatSimple = 1;
  m.inputNumber = 18;
  m.DioInBlockStart = 2;
  m.DioOutBlockStart = 5;
  common::StringSink sink;
  PRINTMODULE(run(), 7, sink);
  const std::string expected = crlf({
      "    module(7).family = 'Analog'",
      "    module(7).partnumber = '140ACI03000'",
      "    module(7).fullpartnumber = ''",
      "    module(7).description = 'AN IN 8CH UNIPOLAR'",
      "    module(7).moduleID = 258",
      "    module(7).qlistentry = 7",
      "    module(7).vendorname = 'V'",
      "    module(7).version = '2.0'",
      "    module(7).topoaddress = '\\3.1.4'",
      "    module(7).position = 4",
      "    module(7).interruptmodule = 0",
      "    module(7).fholdlast = 0",
      "    module(7).inputrefoffset = 101",
      "    module(7).outputrefoffset = 0",
      "    module(7).inputisregister = 0",
      "    module(7).outputisregister = 0",
      "    module(7).conversionmodeinput = 0",
      "    module(7).conversionmodeoutput = 0",
      "    module(7).quantumtask = 1",
      "    module(7).lengthofmodparamwords = 3",
      "    module(7).parameterwords(1) = 10",
      "    module(7).parameterwords(2) = -2",
      "    module(7).parameterwords(3) = 300",
      "    module(7).DIOdropnum = 3",
      "    module(7).inputFormatDPM = 0",
      "    module(7).inputFormatSimple = 1",
      "    module(7).outputFormatDPM = 0",
      "    module(7).outputFormatSimple = 0",
      "    module(7).inputNumber = 18",
      "    module(7).outputNumber = 0",
      "    module(7).DioInBlockStart = 2",
      "    module(7).DioOutBlockStart = 5",
      "",
  });
  EXPECT_EQ(sink.text(), expected);
  // 29 fixed lines, 3 parameter words and the closing blank line make 33.
  EXPECT_EQ(std::count(sink.text().begin(), sink.text().end(), '\n'), 33);
}

// A CPU in slot 2, NOM modules in slots 3 and 5 of the local rack, and one
// DIO drop served from slot 5 with its adapter and a 16-point input module.
class ExtractionTest : public testing::ConversionFixture {
 protected:
  // Runs both stages and returns the text of the notes. The first pass fills the bus tables that
  // extractHeadsAndDrops reads, so the two calls cannot be swapped. The opens use EXPECT_TRUE
  // because ASSERT_TRUE works only in functions returning void; the run therefore goes on after a
  // failed open, and that message is the first to look at.
  std::string runPassAndExtraction() {
    const std::filesystem::path project =
        std::filesystem::path(TEST_SOURCE_DIR) / "trevanta/fixtures/two_noms_one_dio_drop.xef";
    const std::filesystem::path notes = folder() / "convertnotes.txt";
    EXPECT_TRUE(run().project.open(project));
    EXPECT_TRUE(run().notes.open(notes));
    ioConfigurationPass(run());
    extractHeadsAndDrops(run());
    // Closed before reading, so that the file is complete when readFile opens it.
    run().notes.close();
    return readFile(notes);
  }
};

// The whole notes file is compared, so a change to a label, its padding or the order of lines has
// to be made here too. The CPU is printed as NOMhead(0), and the NOMs get 1 and 2 in slot order.
// The drop names slot 5 as its head, so its 3 input words are counted for NOM(2) while NOM(1)
// stays at 0.
TEST_F(ExtractionTest, NotesListHeadsDropsAndModules) {
  const std::string notes = runPassAndExtraction();
  const std::string expected = crlf({
      "CPU address spaces:  0x = 1-1536   1x = 1-512   3x = 1-256   4x = 1-10000",
      "-------------- CPU --------------",
      "            NOMhead(0).family = 'Quantum'",
      "        NOMhead(0).partnumber = '140CPU65160'",
      "        NOMhead(0).vendorname = 'Calvessa'",
      "           NOMhead(0).version = '3.1'",
      "       NOMhead(0).topoaddress = '\\1.1.2'",
      "          NOMhead(0).position =  2",
      "   NOMhead(0).DioInBlockCount =  0",
      "  NOMhead(0).DioOutBlockCount =  0",
      "",
      "-------------- NOM(1) --------------",
      "            NOMhead(1).family = 'Communication'",
      "        NOMhead(1).partnumber = '140NOM2XX00'",
      "        NOMhead(1).vendorname = 'Calvessa'",
      "           NOMhead(1).version = '2.0'",
      "       NOMhead(1).topoaddress = '\\1.1.3'",
      "          NOMhead(1).position =  3",
      "   NOMhead(1).DioInBlockCount =  0",
      "  NOMhead(1).DioOutBlockCount =  0",
      "",
      "-------------- NOM(2) --------------",
      "            NOMhead(2).family = 'Communication'",
      "        NOMhead(2).partnumber = '140NOM2XX00'",
      "        NOMhead(2).vendorname = 'Calvessa'",
      "           NOMhead(2).version = '2.1'",
      "       NOMhead(2).topoaddress = '\\1.1.5'",
      "          NOMhead(2).position =  5",
      "   NOMhead(2).DioInBlockCount =  3",
      "  NOMhead(2).DioOutBlockCount =  0",
      "",
      "-------------- DIO Drop(1) --------------",
      "           dropnumber = 1",
      "             droptype = 1",
      "        paramRWforDIO = 1",
      "           HoldupTime = 300",
      "     HeadSlotLocation = 5  NOM(2)",
      "   StartAddressStatus = 0",
      "               Family = 'Communication'",
      "           PartNumber = '140CRA21XX0'",
      "         InBlockCount = 3",
      "        OutBlockCount = 0",
      "",
      "    module(1).family = 'Communication'",
      "    module(1).partnumber = '140CRA21XX0'",
      "    module(1).fullpartnumber = ''",
      "    module(1).description = 'DIO DROP END'",
      "    module(1).moduleID = 265",
      "    module(1).qlistentry = 6",
      "    module(1).vendorname = 'V'",
      "    module(1).version = '1.0'",
      "    module(1).topoaddress = '\\2.1.1'",
      "    module(1).position = 1",
      "    module(1).interruptmodule = 0",
      "    module(1).fholdlast = 0",
      "    module(1).inputrefoffset = 0",
      "    module(1).outputrefoffset = 0",
      "    module(1).inputisregister = 0",
      "    module(1).outputisregister = 0",
      "    module(1).conversionmodeinput = 0",
      "    module(1).conversionmodeoutput = 0",
      "    module(1).quantumtask = 0",
      "    module(1).lengthofmodparamwords = 0",
      "    module(1).DIOdropnum = 1",
      "    module(1).inputFormatDPM = 0",
      "    module(1).inputFormatSimple = 0",
      "    module(1).outputFormatDPM = 0",
      "    module(1).outputFormatSimple = 0",
      "    module(1).inputNumber = 4",
      "    module(1).outputNumber = 0",
      "    module(1).DioInBlockStart = 0",
      "    module(1).DioOutBlockStart = 0",
      "",
      "    module(2).family = 'Discrete'",
      "    module(2).partnumber = '140DAI34000'",
      "    module(2).fullpartnumber = ''",
      "    module(2).description = 'AC IN 24V 16x1'",
      "    module(2).moduleID = 27",
      "    module(2).qlistentry = 25",
      "    module(2).vendorname = 'V'",
      "    module(2).version = '1.0'",
      "    module(2).topoaddress = '\\2.1.1.2'",
      "    module(2).position = 2",
      "    module(2).interruptmodule = 0",
      "    module(2).fholdlast = 0",
      "    module(2).inputrefoffset = 1",
      "    module(2).outputrefoffset = 0",
      "    module(2).inputisregister = 1",
      "    module(2).outputisregister = 0",
      "    module(2).conversionmodeinput = 0",
      "    module(2).conversionmodeoutput = 0",
      "    module(2).quantumtask = 0",
      "    module(2).lengthofmodparamwords = 0",
      "    module(2).DIOdropnum = 1",
      "    module(2).inputFormatDPM = 0",
      "    module(2).inputFormatSimple = 1",
      "    module(2).outputFormatDPM = 0",
      "    module(2).outputFormatSimple = 0",
      "    module(2).inputNumber = 2",
      "    module(2).outputNumber = 0",
      "    module(2).DioInBlockStart = 2",
      "    module(2).DioOutBlockStart = 0",
      "",
  });
  // The InBlockCount of 3 follows from the sort: 2 words ahead of the first module plus 1 word for
  // the 2 bytes of module(2), which therefore starts at 2. The adapter, module(1), keeps start 0.
  EXPECT_EQ(notes, expected);
  // The console shows progress rather than records. Its address space line is indented, unlike the
  // one in the notes.
  EXPECT_EQ(consoleText(),
            crlf({
                "    CPU address spaces:  0x = 1-1536   1x = 1-512   3x = 1-256   4x = 1-10000",
                "------------------  Done with first pass --------------------",
                "   qbusnumber = 1   bustype  = 'Local Quantum Bus'",
                "-------------- Found: CPU  in Slot 2 --------------",
                "-------------- Found: NOM(1)  in Slot 3 --------------",
                "-------------- Found: NOM(2)  in Slot 5 --------------",
                "   qbusnumber = 2   bustype  = 'DIO bus'",
                " ------------------- Done with extraction from first pass -----------------",
            }));
}

// Checks the tables behind the printed text. Labels are indexed by slot and heads by their number,
// with 0 for the CPU, so the second NOM is found at slotLabel[5] and at NOMhead[2].
TEST_F(ExtractionTest, RecordsAndLabels) {
  runPassAndExtraction();
  EXPECT_EQ(run().slotLabel[2], "CPU");
  EXPECT_EQ(run().slotLabel[3], "NOM(1)");
  EXPECT_EQ(run().slotLabel[5], "NOM(2)");
  EXPECT_EQ(run().slotLabel[1], "");
  EXPECT_EQ(run().NOMhead[2].position, 5);
  // Two NOMs fill heads 1 and 2, so the next entry is still empty.
  EXPECT_EQ(run().NOMhead[3].family, "");
  EXPECT_EQ(run().DIOdropCount, 1);
  EXPECT_EQ(run().DIOdrop[1].dropnumber, 1);
  EXPECT_EQ(run().DIOdrop[1].HealthBlockStart, 0);
  EXPECT_EQ(run().moduleCount, 2);
  EXPECT_EQ(run().module[2].DioInBlockCount, 1);
  // The adapter's 4 input bytes are recorded as 2 words in its own count, though it is given no
  // place in the block.
  EXPECT_EQ(run().module[1].DioInBlockCount, 2);
  EXPECT_EQ(run().qbus[2].drop[1].BlockInputWordCount, 3);  // adapter's 2 words replaced
  EXPECT_EQ(run().qbus[2].BlockInputWordCount, 3);
  // This sum is separate from BlockInputWordCount: it is 2 where the block total is 3, so one
  // cannot stand in for the other.
  EXPECT_EQ(run().qbus[2].InputWordCount, 2);
}

// The local rack is filled by hand with a NOM in each of slots 1 to 7, so neither a project file
// nor the first pass takes part. Seven heads are more than the extraction accepts, and it ends
// with FatalError.
TEST_F(ExtractionTest, SeventhNomHeadIsFatal) {
  QuantumBus& bus = run().qbus[1];
  bus.partNumber = "LOCALBUS";
  bus.busType = kLocalBus;
  QuantumRack& rack = bus.drop[1].rack[1];
  rack.partNumber = "140XBP01600";
  for (int32_t s = 1; s <= 7; ++s) {
    rack.slot[s].family = "Communication";
    rack.slot[s].partNumber = kNomPartNumber;
    rack.slot[s].position = s;
  }
  EXPECT_THROW(extractHeadsAndDrops(run()), common::FatalError);
}

}  // namespace
}  // namespace trevanta
