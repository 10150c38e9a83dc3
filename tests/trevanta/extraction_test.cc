#include "trevanta/extraction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "trevanta/model/node_config.h"
#include "trevanta/passes/io_config_pass.h"
#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

using testing::crlf;

// Works on one drop, bus 2 drop 3, and calls the placement alone, so a test states by hand what
// the first pass would have left there. The accessors return references into the plant: the
// placement writes its positions into the same slots that the test filled.
class SortSlotTest : public testing::StepFixture {
 protected:
  QuantumDrop& drop() { return plant().buses[2].drop[3]; }
  QuantumSlot& slot(int32_t s, int32_t r = 1) { return drop().rack[r].slot[s]; }

  // A module as the first pass leaves it in rack r: its part number and the
  // start texts of its addresses.
  QuantumSlot& putIn(int32_t r, int32_t s, const std::string& inStart, int32_t inBytes,
                     const std::string& outStart, int32_t outBytes,
                     const std::string& partNumber = "140XXX00000") {
    drop().rack[r].partNumber = "140XBP01000";
    QuantumSlot& m = slot(s, r);
    // The default is a part number that the placement does not skip; the adapter test passes its
    // own.
    m.partNumber = partNumber;
    m.position = s;
    m.plcInputsStart = inStart;
    // Bytes, while the positions and counts that the tests expect are in 16-bit words, rounded up:
    // 1 byte counts 1 word, 3 bytes count 2 and 18 bytes count 9.
    m.inputNumber = inBytes;
    m.plcOutputsStart = outStart;
    m.outputNumber = outBytes;
    return m;
  }
  // Rack 1 is also the default of slot(), so a module put here is read back with its slot number
  // alone.
  QuantumSlot& put(int32_t s, const std::string& inStart, int32_t inBytes,
                   const std::string& outStart, int32_t outBytes,
                   const std::string& partNumber = "140XXX00000") {
    return putIn(1, s, inStart, inBytes, outStart, outBytes, partNumber);
  }
  // Call it after the last put(): a module's position follows from the modules placed before it,
  // so the whole drop must be filled first.
  void sort() { placeModulesInDrop(drop()); }
};

// Bits 1 to 16 fill word 2, bits 17 to 32 word 3, and the 4 bytes from bit 33 words 4 and 5. With
// the two leading words that makes 2 + 1 + 1 + 2 = 6.
TEST_F(SortSlotTest, BitInputsOnWordBoundaries) {
  put(4, "%I000033", 4, "%MW000000", 0);
  put(2, "%I000001", 2, "%MW000000", 0);
  put(3, "%I000017", 2, "%MW000000", 0);
  sort();
  EXPECT_EQ(slot(2).blockInputStart, 2);
  EXPECT_EQ(slot(3).blockInputStart, 3);
  EXPECT_EQ(slot(4).blockInputStart, 4);
  EXPECT_EQ(slot(4).blockInputCount, 2);
  EXPECT_EQ(drop().blockInputWordCount, 6);
}

// Slot 1 holds bits 1 to 8 and slot 2 goes on at bit 9, so both lie in word 2; slot 3 starts at
// bit 17 and gets word 3.
TEST_F(SortSlotTest, BitModuleContinuesTheWordOfThePreviousOne) {
  put(1, "%I000001", 1, "%MW000000", 0);
  put(2, "%I000009", 1, "%MW000000", 0);
  put(3, "%I000017", 2, "%MW000000", 0);
  sort();
  EXPECT_EQ(slot(1).blockInputStart, 2);
  EXPECT_EQ(slot(2).blockInputStart, 2);
  EXPECT_EQ(slot(3).blockInputStart, 3);
  // The shared word still counts as one for the module itself, but only once for the drop: 2 + 2 =
  // 4, not 2 + 3. The drop's count is therefore not the sum of its modules' counts.
  EXPECT_EQ(slot(2).blockInputCount, 1);
  EXPECT_EQ(drop().blockInputWordCount, 4);
}

// Sharing needs the very next bit. Slot 1 ends at bit 8, so only a start at bit 9 would stay in
// word 2; bit 10 opens word 3.
TEST_F(SortSlotTest, BitModuleAfterAGapStartsANewWord) {
  put(1, "%I000001", 1, "%MW000000", 0);
  put(2, "%I000010", 1, "%MW000000", 0);  // not right after bit 8
  sort();
  EXPECT_EQ(slot(1).blockInputStart, 2);
  EXPECT_EQ(slot(2).blockInputStart, 3);
  EXPECT_EQ(drop().blockInputWordCount, 4);
}

// The reference, not the slot number, sets the order: slot 2 at reference 1 takes words 2 and 3,
// then slot 1 at reference 5 takes words 4 to 7, which gives 2 + 2 + 4 = 8.
TEST_F(SortSlotTest, WordInputsOrderedByReference) {
  put(1, "%IW000005", 8, "%MW000000", 0);
  put(2, "%IW000001", 4, "%MW000000", 0);
  sort();
  EXPECT_EQ(slot(2).blockInputStart, 2);
  EXPECT_EQ(slot(2).blockInputCount, 2);
  EXPECT_EQ(slot(1).blockInputStart, 4);
  EXPECT_EQ(slot(1).blockInputCount, 4);
  EXPECT_EQ(drop().blockInputWordCount, 8);
}

// The adapter has addresses and bytes like the other modules, and is left out because of its part
// number. As it is alone in the drop, no word is placed and the counts set beforehand must
// survive.
TEST_F(SortSlotTest, AdapterIsNeverPlaced) {
  drop().blockInputWordCount = 7;  // the first pass's sum
  drop().blockOutputWordCount = 5;
  put(1, "%IW000003", 4, "%MW000010", 2, "140CRA21XX0");
  sort();
  EXPECT_EQ(slot(1).blockInputStart, 0);
  EXPECT_EQ(slot(1).blockInputCount, 0);
  EXPECT_EQ(slot(1).blockOutputStart, 0);
  EXPECT_EQ(slot(1).blockOutputCount, 0);
  EXPECT_EQ(drop().blockInputWordCount, 7);  // nothing placed: kept
  EXPECT_EQ(drop().blockOutputWordCount, 5);
}

TEST_F(SortSlotTest, OutputOnlyWordModulesArePlacedInSlotOrder) {
  // A value that the modules below cannot produce, so that the last check shows it was kept: the
  // placement replaces the input count only when it has placed inputs.
  drop().blockInputWordCount = 9;
  // Both have the input text of reference 0, so the word input round takes
  // them in slot order, whatever their output references.
  put(2, "%IW000000", 0, "%MW000300", 2);
  put(3, "%IW000000", 0, "%MW000100", 4);
  sort();
  // Outputs have no leading words: the 2 bytes of slot 2 take word 0 and the 4 bytes of slot 3
  // words 1 and 2, 3 words in all.
  EXPECT_EQ(slot(2).blockOutputStart, 0);
  EXPECT_EQ(slot(2).blockOutputCount, 1);
  EXPECT_EQ(slot(3).blockOutputStart, 1);
  EXPECT_EQ(slot(3).blockOutputCount, 2);
  EXPECT_EQ(drop().blockOutputWordCount, 3);
  EXPECT_EQ(slot(2).blockInputStart, 0);
  EXPECT_EQ(slot(2).blockInputCount, 0);
  EXPECT_EQ(drop().blockInputWordCount, 9);
}

TEST_F(SortSlotTest, BitOutputsComeBeforeWordOutputs) {
  put(1, "%IW000000", 0, "%MW000050", 2);
  put(2, "%I000001", 0, "%M000017", 1);
  put(3, "%I000002", 0, "%M000001", 2);
  put(4, "", 0, "%M000100", 2);  // no input text: only the bit output round
  sort();
  // Order: slot 2, slot 3 (bit inputs), slot 4 (bit outputs), slot 1.
  EXPECT_EQ(slot(2).blockOutputStart, 0);
  EXPECT_EQ(slot(3).blockOutputStart, 1);
  EXPECT_EQ(slot(4).blockOutputStart, 2);
  EXPECT_EQ(slot(1).blockOutputStart, 3);
  EXPECT_EQ(drop().blockOutputWordCount, 4);
}

// Positions of whole drops: a module (rack, slot, addresses, bytes) and
// where its data land, with the drop's word counts.
struct PlacedModule {
  int32_t rack;
  int32_t slot;
  const char* inStart;
  int32_t inBytes;
  const char* outStart;
  int32_t outBytes;
  // 0 when the module has no inputs placed; a placed one is at 2 or above.
  int64_t inPosition;  // expected BlockInputStart
  // 0 means either the first output word or no outputs placed; the byte count of the row tells
  // which.
  int64_t outPosition;
};
// One drop and the two counts it must end with. The input count includes the two leading words, so
// one module of 2 bytes would give 3; a side on which nothing is placed stays 0, as the drop
// starts out empty.
struct PlacementCase {
  const char* name;
  std::vector<PlacedModule> modules;
  int64_t inWords;
  int64_t outWords;
};

TEST_F(SortSlotTest, PositionsOfWholeDrops) {
  // The fold cases turn on two conditions: the module has 1 byte and starts at the bit after the
  // previous one, and that one left the low half of its last word free. After 3 bytes from bit 1,
  // for example, bits 17 to 24 are in word 3, so a byte at bit 25 fits there too.
  const PlacementCase cases[] = {
      // Rack 2 follows all of rack 1, on both sides, and the drop counts
      // both racks: 2 + 9 + 17 input words, 2 + 4 output words.
      {"two racks",
       {{1, 2, "%IW000001", 18, "", 0, 2, 0},
        {1, 3, "", 0, "%M000001", 4, 0, 0},
        {2, 1, "%IW000020", 34, "", 0, 11, 0},
        {2, 2, "", 0, "%MW000040", 8, 0, 2}},
       28,
       6},
      // The bit numbering carries into rack 2: a 1-byte module right after
      // a 1-byte module of rack 1 shares its word.
      {"fold across racks",
       {{1, 4, "%I000001", 1, "", 0, 2, 0}, {2, 4, "%I000009", 1, "", 0, 2, 0}},
       3,
       0},
      // A 2-byte module cannot start in the low half of a word: it would
      // run into the next module's word.
      {"no fold for two bytes",
       {{1, 1, "%I000001", 1, "", 0, 2, 0}, {1, 2, "%I000009", 2, "", 0, 3, 0}},
       4,
       0},
      // A 3-byte module leaves its second word half used; one more byte
      // fills it.
      {"fold after three bytes",
       {{1, 1, "%I000001", 3, "", 0, 2, 0}, {1, 2, "%I000025", 1, "", 0, 3, 0}},
       4,
       0},
      // The earlier module began off a word boundary: nothing to fill.
      {"no fold after a module off the boundary",
       {{1, 1, "%I000009", 1, "", 0, 2, 0}, {1, 2, "%I000017", 1, "", 0, 3, 0}},
       4,
       0},
      // A 2-byte module fills its word: the next 1-byte module that
      // follows its bits starts a new word.
      {"no fold after a full word",
       {{1, 1, "%I000001", 2, "", 0, 2, 0}, {1, 2, "%I000017", 1, "", 0, 3, 0}},
       4,
       0},
      // Output order: slot 1 (bit round 1), slot 2 (bit round 1, word
      // outputs), slot 3 (bit round 2). The register module placed between
      // the two bit modules ends the half-used word.
      {"register module between bit modules",
       {{1, 1, "%I000001", 1, "%M000001", 1, 2, 0},
        {1, 2, "%I000017", 1, "%MW000005", 2, 3, 1},
        {1, 3, "", 0, "%M000009", 1, 0, 2}},
       4,
       3},
      // A module without a start is not placed and leaves the half-used
      // word as it was.
      {"module without a start in between",
       {{1, 1, "%I000001", 1, "", 0, 2, 0},
        {1, 2, "%I000000", 2, "", 0, 0, 0},
        {1, 3, "%I000009", 1, "", 0, 2, 0}},
       3,
       0},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Start from an empty drop: modules and counts of the case before would otherwise take part in
    // this one.
    plant().buses[2].drop[3] = QuantumDrop{};
    for (const PlacedModule& m : c.modules) {
      putIn(m.rack, m.slot, m.inStart, m.inBytes, m.outStart, m.outBytes);
    }
    // Sort once, after the modules of both racks are in, because the positions in rack 2 continue
    // those of rack 1.
    sort();
    for (const PlacedModule& m : c.modules) {
      // The trace names the module in a failure, as the same check runs for each row.
      SCOPED_TRACE("rack " + std::to_string(m.rack) + " slot " + std::to_string(m.slot));
      EXPECT_EQ(slot(m.slot, m.rack).blockInputStart, m.inPosition);
      EXPECT_EQ(slot(m.slot, m.rack).blockOutputStart, m.outPosition);
    }
    EXPECT_EQ(drop().blockInputWordCount, c.inWords);
    EXPECT_EQ(drop().blockOutputWordCount, c.outWords);
  }
}

// The listing is written straight from the module's fields; no plant or placement takes part.
// Fields left unset here still get a line, with 0 or an empty text.
TEST_F(SortSlotTest, PrintModuleWithThreeParameterWords) {
  Module m;
  m.family = "Analog";
  m.partNumber = "140ACI03000";
  m.description = "AN IN 8CH UNIPOLAR";
  m.moduleID = 258;
  m.catalogIndex = 7;
  m.vendorName = "V";
  m.version = "2.0";
  m.topoAddress = "\\3.1.4";
  m.position = 4;
  m.inputRefOffset = 101;
  m.quantumTask = 1;
  // The length decides how many parameter lines appear, and the words are numbered from 1. With a
  // length of 0, as in the notes of the extraction test, there are none.
  m.lengthOfModParamWords = 3;
  m.parameterWords[1] = 10;
  m.parameterWords[2] = -2;
  m.parameterWords[3] = 300;
  m.parameterWords[4] = 99;  // beyond the length: not listed
  m.dioDropNumber = 3;
  m.inputFormatSimple = 1;
  m.inputNumber = 18;
  m.dioInBlockStart = 2;
  m.dioOutBlockStart = 5;
  common::StringSink sink;
  // The second argument is the number in brackets on every line; the value after qlistentry is the
  // catalog index, which happens to be 7 as well.
  listModule(m, 7, sink);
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
  // 29 fixed lines, 3 parameter words and the closing blank line. A fourth parameter word would
  // make it 34.
  EXPECT_EQ(std::count(sink.text().begin(), sink.text().end(), '\n'), 33);
}

// A CPU in slot 2, NOM modules in slots 3 and 5 of the local rack, and one
// DIO drop served from slot 5 with its adapter and a 16-point input module.
class ExtractionTest : public testing::StepFixture {
 protected:
  // Runs both steps as a conversion would, first pass and then extraction, on the same plant and
  // the same notes file, and returns the text of the notes. The plant stays filled for the checks
  // of the caller.
  std::string runPassAndExtraction() {
    const std::filesystem::path project =
        std::filesystem::path(TEST_SOURCE_DIR) / "trevanta/fixtures/two_noms_one_dio_drop.xef";
    const std::filesystem::path notes = folder() / "convertnotes.txt";
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns a string.
    EXPECT_TRUE(files().project.open(project));
    EXPECT_TRUE(files().notes.open(notes));
    // Fills the plant's buses, drops and slots, from which the extraction then takes heads, drops
    // and modules.
    readIoConfiguration(files().project, console(), files().notes, catalog(), plant(), lines(),
                        registers());
    extractHeadsAndDrops(console(), files().notes, plant());
    // Close before reading, so that text still held in the stream's buffer is in the file.
    files().notes.close();
    return readFile(notes);
  }
};

// Compares the whole text, so order, spacing and blank lines count too. The drop's 3 input words
// are the two leading ones and the one word of the 2-byte module at position 2; the adapter stays
// at position 0. NOM(2) shows the same 3, as it serves this drop, while the CPU and NOM(1) show 0.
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
  EXPECT_EQ(notes, expected);
  // The console names only the buses and the heads found; details of drops and modules go to the
  // notes alone.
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

// Three numberings meet here: labels go by slot, heads by order of discovery with the CPU as 0,
// and drop and module records count from 1. The NOM in slot 5 is therefore label 5 but head 2, and
// head 3 is still unused.
TEST_F(ExtractionTest, RecordsAndLabels) {
  runPassAndExtraction();
  EXPECT_EQ(plant().slotLabels[2], "CPU");
  EXPECT_EQ(plant().slotLabels[3], "NOM(1)");
  EXPECT_EQ(plant().slotLabels[5], "NOM(2)");
  EXPECT_EQ(plant().slotLabels[1], "");
  EXPECT_EQ(plant().heads[2].position, 5);
  EXPECT_EQ(plant().heads[3].family, "");
  EXPECT_EQ(plant().dioDrops.count(), 1);
  EXPECT_EQ(plant().dioDrops[1].dropNumber, 1);
  EXPECT_EQ(plant().dioDrops[1].healthBlockStart, 0);
  EXPECT_EQ(plant().modules.count(), 2);
  EXPECT_EQ(plant().modules[2].dioInBlockCount, 1);
  // The adapter's 4 bytes make 2 words of its own, though it gets no place in the block.
  EXPECT_EQ(plant().modules[1].dioInBlockCount, 2);
  EXPECT_EQ(plant().buses[2].drop[1].blockInputWordCount, 3);  // adapter's 2 words replaced
  // The bus sum follows the new count of its drop.
  EXPECT_EQ(plant().buses[2].blockInputWordCount, 3);
  EXPECT_EQ(plant().buses[2].inputWordCount, 2);
}

// A CPU in slot 2 and a NOM in slot 3. DIO buses 2 and 4 are served from
// slot 2, bus 3 from slot 3, but its drop 5 names slot 2 itself. The bus
// sums of the first pass (99) are not what the heads count.
class HeadDioCountTest : public testing::StepFixture {
 protected:
  // Builds the local rack by hand, with no first pass: the heads must be there before extraction
  // can match drops to them by slot.
  void SetUp() override {
    openNotes();
    QuantumBus& local = plant().buses[1];
    local.partNumber = "LOCALBUS";
    local.busType = kLocalBus;
    QuantumRack& rack = local.drop[1].rack[1];
    rack.partNumber = "140XBP01000";
    headModule(rack.slot[2], 2, "Quantum", "140CPU65160");
    headModule(rack.slot[3], 3, "Communication", kNomPartNumber);
  }
  static void headModule(QuantumSlot& slot, int32_t position, const char* family,
                         const char* partNumber) {
    slot.position = position;
    slot.family = family;
    slot.partNumber = partNumber;
  }
  // Takes the head slot twice, for the bus and for the drop, so that a test can let them differ.
  // The reference returned leads into the plant and is meant for put().
  QuantumDrop& drop(int32_t b, int32_t busHeadSlot, int32_t d, int32_t dropHeadSlot) {
    QuantumBus& bus = plant().buses[b];
    bus.partNumber = "DIOBUS";
    bus.busType = kDioBus;
    bus.headSlotLocation = busHeadSlot;
    // 99 cannot come from the few modules below; a head that took over the bus sum would show it
    // at once.
    bus.blockInputWordCount = 99;
    bus.blockOutputWordCount = 99;
    QuantumDrop& theDrop = bus.drop[d];
    theDrop.headSlotLocation = dropHeadSlot;
    return theDrop;
  }
  static void put(QuantumDrop& drop, int32_t r, int32_t s, const char* partNumber,
                  const char* inStart, int32_t inBytes, const char* outStart, int32_t outBytes) {
    // The part number marks the rack as present. A drop filled only in rack 2 leaves rack 1
    // without one, and that decides whether it gets a record.
    drop.rack[r].partNumber = "140XBP01000";
    QuantumSlot& slot = drop.rack[r].slot[s];
    slot.position = s;
    slot.partNumber = partNumber;
    slot.plcInputsStart = inStart;
    slot.inputNumber = inBytes;
    slot.plcOutputsStart = outStart;
    slot.outputNumber = outBytes;
  }
};

// Covers the ways in which a head's sum could go wrong: a skipped adapter, a count kept from the
// first pass, a drop that names another head than its bus, equal drop numbers on two buses, a
// shared word, and a drop without a record.
TEST_F(HeadDioCountTest, HeadsSumTheDropsTheyServe) {
  QuantumDrop& a = drop(2, 2, 1, 2);
  put(a, 1, 1, kCraPartNumber, "", 4, "", 0);
  put(a, 1, 2, "140ACI03000", "%IW000001", 4, "", 0);  // inputs 2 + 2
  QuantumDrop& b = drop(2, 2, 2, 2);
  b.blockInputWordCount = 2;  // nothing placed: the first pass's count stays
  put(b, 1, 1, "140ACO02000", "", 0, "%MW000001", 6);  // outputs 3
  QuantumDrop& c = drop(3, 3, 1, 3);
  put(c, 1, 1, "140ACI03000", "%IW000001", 2, "", 0);  // inputs 2 + 1, head 1
  QuantumDrop& d = drop(3, 3, 5, 2);
  put(d, 1, 1, "140ACI03000", "%IW000001", 10, "", 0);  // inputs 2 + 5, head 0
  QuantumDrop& e = drop(4, 2, 1, 2);                    // drop 1 again, on bus 4
  put(e, 1, 1, "140DAI34000", "%I000001", 1, "", 0);
  put(e, 1, 2, "140DAI34000", "%I000009", 1, "", 0);  // inputs 2 + 1: one shared word
  QuantumDrop& f = drop(4, 2, 9, 2);                  // no rack 1: no DIO drop record
  // These 20 bytes would add 2 + 10 words to the CPU if the drop were counted.
  put(f, 2, 1, "140ACI03000", "%IW000001", 20, "", 0);

  extractHeadsAndDrops(console(), files().notes, plant());

  const NomHead& cpu = plant().heads[0];
  const NomHead& nom = plant().heads[1];
  // Drops a, b, d and e in this order, 16 words; d counts here because its own head slot is 2,
  // although bus 3 belongs to slot 3.
  EXPECT_EQ(cpu.dioInBlockCount, 4 + 2 + 7 + 3);
  EXPECT_EQ(cpu.dioOutBlockCount, 3);
  EXPECT_EQ(nom.dioInBlockCount, 3);
  EXPECT_EQ(nom.dioOutBlockCount, 0);
  // The head's counts are the sums of its DIO drop records' counts.
  int64_t in = 0;
  int64_t out = 0;
  for (int32_t k = 1; k <= plant().dioDrops.count(); ++k) {
    const DioDrop& record = plant().dioDrops[k];
    // Records carry the slot of their head, not its index, so they are compared with the head's
    // position.
    if (record.headSlotLocation != cpu.position) continue;
    in += record.inBlockCount;
    out += record.outBlockCount;
  }
  EXPECT_EQ(in, cpu.dioInBlockCount);
  EXPECT_EQ(out, cpu.dioOutBlockCount);

  // Records: bus 2 drops 1 and 2, bus 3 drops 1 and 5, bus 4 drop 1. Each
  // module remembers its own; drop 9's module has none.
  ASSERT_EQ(plant().dioDrops.count(), 5);
  ASSERT_EQ(plant().modules.count(), 8);
  // In the order of extraction: two modules of a, one each of b, c and d, two of e, and 0 for the
  // one of f. The array starts at 0 and the module records at 1, hence m - 1 below.
  const int32_t records[] = {1, 1, 2, 3, 4, 5, 5, 0};
  for (int32_t m = 1; m <= 8; ++m) EXPECT_EQ(plant().modules[m].dioDropRecord, records[m - 1]) << m;
  NodeConfig rack;
  // The argument is a record number. Drop number 1 occurs on buses 2, 3 and 4, so the drop number
  // alone could not pick the right modules.
  fillNodeConfig(plant(), rack, 5);  // bus 4's drop 1, not bus 2's
  EXPECT_EQ(rack.targetDrop, 1);
  EXPECT_EQ(rack.slot[1].partNumber, "140DAI34000");
  EXPECT_EQ(rack.slot[2].partNumber, "140DAI34000");
  EXPECT_EQ(rack.dioInBlockCount, 3);
}

// A DIO drop's input block holds the rack's checksum and status words also
// without input modules: the first pass's count of a drop in which no
// input module is placed is raised to 2, and so is its head's. The local
// rack's drop is no DIO drop and keeps its count.
TEST_F(HeadDioCountTest, EveryDioDropHasTheRacksTwoStatusWords) {
  struct Case {
    const char* what;
    int32_t adapterBytes;  // 0: no adapter in the project
    int64_t firstPassWords;
    int64_t words;
  };
  const Case cases[] = {
      {"an output module only, no adapter", 0, 0, 2},
      {"an adapter of 2 bytes", 2, 1, 2},
      {"an adapter of 4 bytes", 4, 2, 2},
      {"an adapter of 6 bytes", 6, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    plant() = Plant();
    SetUp();
    QuantumDrop& only = drop(3, 3, 4, 3);  // head 1's only drop
    only.blockInputWordCount = c.firstPassWords;
    if (c.adapterBytes > 0) put(only, 1, 1, kCraPartNumber, "", c.adapterBytes, "", 0);
    put(only, 1, 2, "140DAO84010", "", 0, "%M000017", 2);

    extractHeadsAndDrops(console(), files().notes, plant());

    EXPECT_EQ(plant().buses[3].drop[4].blockInputWordCount, c.words);
    ASSERT_EQ(plant().dioDrops.count(), 1);
    EXPECT_EQ(plant().dioDrops[1].inBlockCount, c.words);
    EXPECT_EQ(plant().heads[1].dioInBlockCount, c.words);
    EXPECT_EQ(plant().heads[1].dioOutBlockCount, 1);
    EXPECT_EQ(plant().buses[1].drop[1].blockInputWordCount, 0);
    files().notes.close();
  }
}

// Seven NOM modules in one local rack, with no CPU among them, are one head too many: extraction
// must stop with an exception instead of going on with the heads it has.
TEST_F(ExtractionTest, SeventhNomHeadIsFatal) {
  QuantumBus& bus = plant().buses[1];
  bus.partNumber = "LOCALBUS";
  bus.busType = kLocalBus;
  QuantumRack& rack = bus.drop[1].rack[1];
  rack.partNumber = "140XBP01600";
  for (int32_t s = 1; s <= 7; ++s) {
    rack.slot[s].family = "Communication";
    rack.slot[s].partNumber = kNomPartNumber;
    rack.slot[s].position = s;
  }
  EXPECT_THROW(extractHeadsAndDrops(console(), files().notes, plant()), common::FatalError);
}

}  // namespace
}  // namespace trevanta
