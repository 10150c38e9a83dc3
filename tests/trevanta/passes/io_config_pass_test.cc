/*
 * Runs the first pass over project texts and checks what it leaves behind: the tree of buses,
 * drops, racks and slots, the noted line numbers, the owners of registers and the lines in the
 * notes. The fixture's pass() opens both files, runs the pass and hands back the notes, after
 * which a test reads the shared plant, lines and registers. Builders supply the module and rack
 * markup, so a test spells out what matters to it. Tests with several runs build new parts for
 * each one, because the results outlive a pass.
 */
#include "trevanta/passes/io_config_pass.h"

#include <gtest/gtest.h>

#include "common/fatal.h"
#include "trevanta/shared_samples.h"
#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing::crlf;

fs::path fixture(const char* name) {
  return fs::path(TEST_SOURCE_DIR) / "trevanta/fixtures" / name;
}

// The parts of a pass of its own.
struct PassParts {
  ModuleCatalog catalog;
  Plant plant;
  ProjectLines lines;
  RegisterMap registers;
  common::LineReader project;
  common::OutFile notes;
};

class IoPassTest : public testing::StepFixture {
 protected:
  // Runs the pass over `project` and returns what it wrote to the notes.
  std::string pass(const fs::path& project) {
    // EXPECT and not ASSERT, because a fatal assertion returns void and cannot stand in a function
    // that returns a string.
    const fs::path notes = folder() / "convertnotes.txt";
    EXPECT_TRUE(files().project.open(project));
    EXPECT_TRUE(files().notes.open(notes));
    readIoConfiguration(files().project, console(), files().notes, catalog(), plant(), lines(),
                        registers());
    // Closing puts any buffered text on the disk before the file is read back.
    files().notes.close();
    return readFile(notes);
  }
  std::string passText(const std::string& text) { return pass(writeFile("unitpro.xef", text)); }

  QuantumSlot& slot(int32_t bus, int32_t drop, int32_t rack, int32_t s) {
    return plant().buses[bus].drop[drop].rack[rack].slot[s];
  }
};

// The lines of a module in slot `position`, completed at its closing line.
std::string moduleLines(const std::string& partNumber, int32_t position,
                        const std::string& moduleInfo = "", const std::string& modData = "") {
  std::string text =
      "<moduleQuantum>\n<partItem family=\"F\" partNumber=\"" + partNumber +
      "\" vendorName=\"V\" version=\"1\"/>\n<equipInfo topoAddress=\"\\1\" position=\"" +
      std::to_string(position) + "\"/>\n";
  // An empty moduleInfo leaves the whole line out, which is how a test gets a module that takes
  // its values from the one before.
  if (!moduleInfo.empty()) text += "<moduleInfo " + moduleInfo + "/>\n";
  text += modData;
  return text + "</moduleQuantum>\n";
}

// A DIO bus 1 with drop 1 and rack 1, holding `modules`.
std::string dioRack(const std::string& modules) {
  return "<IOConf>\n<busQuantum busNumber=\"1\" busType=\"DIO bus\" headSlotLocation=\"2\">\n"
         "<partItem family=\"Bus\" partNumber=\"DIOBUS\" vendorName=\"V\" version=\"1\"/>\n"
         "<dropQuantum dropNumber=\"1\">\n<rackQuantum>\n"
         "<partItem family=\"Rack\" partNumber=\"140XBP00600\" vendorName=\"V\" version=\"1\"/>\n"
         "<equipInfo topoAddress=\"\\1.1\" position=\"1\"/>\n" +
         modules + "</rackQuantum>\n</dropQuantum>\n</busQuantum>\n</IOConf>\n";
}

TEST_F(IoPassTest, AddressTextsTotalsAndReservations) {
  const std::string notes = pass(fixture("dio_addresses.xef"));
  EXPECT_EQ(notes, "CPU address spaces:  0x = 1-2048   1x = 1-1024   3x = 1-512   4x = 1-1000\r\n");

  const QuantumSlot& bits = slot(3, 2, 1, 2);
  // Two input bytes are 16 bits, so the range that starts at 17 ends at 17 + 16 - 1 = 32.
  EXPECT_EQ(bits.plcInputsStart, "%I000017");
  EXPECT_EQ(bits.plcInputsStop, "%I000032");
  EXPECT_EQ(bits.catalogIndex, 41);
  EXPECT_EQ(bits.description, "DC IN 24V 4x8");

  const QuantumSlot& words = slot(3, 2, 1, 3);
  // Word modules round their bytes up to words: 5 bytes give (5 + 1) / 2 = 3 words, 100 to 102.
  EXPECT_EQ(words.plcInputsStart, "%IW000100");
  EXPECT_EQ(words.plcInputsStop, "%IW000102");

  const QuantumSlot& out = slot(3, 2, 1, 4);
  EXPECT_EQ(out.plcOutputsStart, "%MW000200");
  EXPECT_EQ(out.plcOutputsStop, "%MW000203");
  EXPECT_EQ(out.outputNumber, 8);  // the project's, not the catalog's 16
  // Eight output bytes are four words, 200 to 203. They belong to owner 3, as owners are numbered
  // in the order they are made, and the registers on both sides must stay free.
  for (int32_t r = 200; r <= 203; ++r) EXPECT_EQ(registers().ownerOf(r), 3) << r;
  EXPECT_EQ(registers().ownerOf(199), 0);
  EXPECT_EQ(registers().ownerOf(204), 0);
  EXPECT_EQ(registers().ownerName(3), "DIO bus_Drop2_Rack1_Slot4 140ACO13000");

  // Modules with word outputs of no register still make owners 1, 2 and 4;
  // the bit output module makes none.
  const QuantumSlot& bitOut = slot(3, 2, 1, 5);
  // Four bytes are 32 output bits, 300 to 331. They are %M bits, so the word register of the same
  // number stays without an owner.
  EXPECT_EQ(bitOut.plcOutputsStart, "%M000300");
  EXPECT_EQ(bitOut.plcOutputsStop, "%M000331");
  EXPECT_EQ(registers().ownerOf(300), 0);
  EXPECT_EQ(registers().ownerCount(), 4);
  EXPECT_EQ(registers().ownerName(4), "DIO bus_Drop2_Rack1_Slot6 GENIO");

  const QuantumBus& bus = plant().buses[3];
  EXPECT_EQ(bus.partNumber, "DIOBUS");
  EXPECT_EQ(bus.topoAddress, "\\3");
  // This total counts bytes and leaves out a module with reference 0. The block totals count words
  // and include it: 2 bytes, 5 bytes and GENIO's inputs give 1 + 3 + 3 = 7.
  EXPECT_EQ(bus.inputWordCount, 2 + 5);  // GENIO has reference 0
  EXPECT_EQ(bus.blockInputWordCount, 1 + 3 + 3);
  EXPECT_EQ(bus.outputWordCount, 8 + 4);
  EXPECT_EQ(bus.blockOutputWordCount, 4 + 2);
  const QuantumDrop& drop = plant().buses[3].drop[2];
  EXPECT_EQ(drop.blockInputWordCount, 7);
  EXPECT_EQ(drop.blockOutputWordCount, 6);
  EXPECT_EQ(drop.partNumber, "140CRA21XX0");
  EXPECT_EQ(drop.family, "Communication");
  EXPECT_EQ(drop.position, 2);
  EXPECT_EQ(drop.holdUpTime, 300);
  EXPECT_EQ(drop.headSlotLocation, 2);
  EXPECT_EQ(plant().buses[3].drop[2].rack[1].partNumber, "140XBP00600");
  EXPECT_EQ(plant().buses[3].drop[2].rack[1].family, "Rack");
  EXPECT_EQ(plant().addressSpaces.totalNum4x, 1000);
}

// Byte counts at the top of the range: the totals are exact sums.
TEST_F(IoPassTest, TotalsOfHugeModulesAreExactSums) {
  const std::string huge =
      "inputRefOffset=\"1\" outputRefOffset=\"0\" inputNumber=\"2147483647\" "
      "outputNumber=\"2147483647\"";
  passText(dioRack(moduleLines("GENIO", 2, huge) + moduleLines("GENIO", 3, huge)));
  const QuantumBus& bus = plant().buses[1];
  // Two inputs of this size no longer fit in 32 bits, so a sum or a rounding done in int32_t would
  // overflow.
  EXPECT_EQ(bus.inputWordCount, 4294967294);       // 2 x 2147483647 bytes
  EXPECT_EQ(bus.blockInputWordCount, 2147483648);  // 2 x (2147483647 + 1) / 2
  EXPECT_EQ(bus.outputWordCount, 0);               // reference 0
  EXPECT_EQ(bus.blockOutputWordCount, 2147483648);
  EXPECT_EQ(bus.drop[1].blockInputWordCount, 2147483648);
  EXPECT_EQ(bus.drop[1].blockOutputWordCount, 2147483648);
  EXPECT_EQ(slot(1, 1, 1, 2).plcInputsStop, "%IW1073741824");  // 1073741824 + 1 - 1
}

TEST_F(IoPassTest, LookupByIdentifierOrPartNumber) {
  passText(dioRack(moduleLines("ABC", 1, "moduleID=\"27\"") +
                   moduleLines("140NOM2XX00", 2, "moduleID=\"0\"") +
                   moduleLines("XYZ", 3, "moduleID=\"0\" inputNumber=\"3\"")));
  // An identifier other than 0 picks the catalog row whatever the part number says, and the row's
  // part number replaces ABC. With identifier 0 the part number decides. XYZ matches nothing, so
  // its slot gets index -1 and keeps the project's values.
  EXPECT_EQ(slot(1, 1, 1, 1).catalogIndex, 25);
  EXPECT_EQ(slot(1, 1, 1, 1).partNumber, "140 DAI 340 00");
  EXPECT_EQ(slot(1, 1, 1, 1).inputNumber, 2);
  EXPECT_EQ(slot(1, 1, 1, 2).catalogIndex, 1);
  EXPECT_EQ(slot(1, 1, 1, 2).description, "MN1 MB+");
  EXPECT_EQ(slot(1, 1, 1, 3).catalogIndex, -1);
  EXPECT_EQ(slot(1, 1, 1, 3).description, "");
  EXPECT_EQ(slot(1, 1, 1, 3).family, "F");
  EXPECT_EQ(slot(1, 1, 1, 3).inputNumber, 3);
  EXPECT_EQ(plant().heads.nomCount, 1);
}

TEST_F(IoPassTest, ModuleWithoutLinesInheritsThePreviousValues) {
  const std::string params =
      "<modData lengthOfModParamWords=\"3\">\n"
      "<parameterWords parameterWordNumber=\"1\" parameterValue=\"11\"/>\n"
      "<parameterWords parameterWordNumber=\"2\" parameterValue=\"12\"/>\n"
      "<parameterWords parameterWordNumber=\"3\" parameterValue=\"13\"/>\n"
      "</modData>\n";
  const std::string oneParam =
      "<modData lengthOfModParamWords=\"3\">\n"
      "<parameterWords parameterWordNumber=\"1\" parameterValue=\"99\"/>\n"
      "</modData>\n";
  passText(
      dioRack(moduleLines("GENIO", 1,
                          "moduleID=\"0\" inputRefOffset=\"5\" inputNumber=\"4\" quantumTask=\"2\"",
                          params) +
              moduleLines("GENIO", 2) + moduleLines("GENIO", 3, "", oneParam)));
  // Slot 2 has no moduleInfo or modData and slot 3 brings one parameter word, so what they share
  // with slot 1 was carried over from the module read before. Clearing the values between modules
  // would break this.
  for (int32_t s = 1; s <= 3; ++s) {
    const QuantumSlot& m = slot(1, 1, 1, s);
    EXPECT_EQ(m.inputRefOffset, 5) << s;
    EXPECT_EQ(m.quantumTask, 2) << s;
    EXPECT_EQ(m.lengthOfModParamWords, 3) << s;
    EXPECT_EQ(m.plcInputsStart, "%IW000005") << s;
    EXPECT_EQ(m.parameterWords[2], 12) << s;
    EXPECT_EQ(m.parameterWords[3], 13) << s;
  }
  EXPECT_EQ(slot(1, 1, 1, 2).parameterWords[1], 11);
  EXPECT_EQ(slot(1, 1, 1, 3).parameterWords[1], 99);
  // The inherited 4 bytes count again for each module: 3 x 4 = 12.
  EXPECT_EQ(plant().buses[1].inputWordCount, 12);
}

TEST_F(IoPassTest, AddressSpaceLineForEverySection2Line) {
  // The second section2 line repeats the notes line with the new 4x total, cut from 65000.5 to
  // 65000, while the other three totals keep their values.
  const std::string notes = passText(
      "<IOConf>\n<section1 totalNum0x=\"100\" totalNum1x=\"200\" totalNum3x=\"300\"/>\n"
      "<section2 totalNum4x=\"400\"/>\n<section2 totalNum4x=\"65000.5\"/>\n</IOConf>\n"
      "<section2 totalNum4x=\"7\"/>\n");
  const char* line1 = "CPU address spaces:  0x = 1-100   1x = 1-200   3x = 1-300   4x = 1-400";
  const char* line2 = "CPU address spaces:  0x = 1-100   1x = 1-200   3x = 1-300   4x = 1-65000";
  EXPECT_EQ(notes, crlf({line1, line2}));
  EXPECT_EQ(consoleText(), crlf({std::string("    ") + line1, std::string("    ") + line2,
                                 "------------------  Done with first pass --------------------"}));
  EXPECT_EQ(plant().addressSpaces.totalNum4x, 65000);  // the line after "/IOConf" is not read
}

TEST_F(IoPassTest, HeadItemLinesAndCpuParameterLines) {
  pass(fixture("two_noms_one_dio_drop.xef"));
  EXPECT_EQ(plant().heads.nomCount, 2);
  // Index 0 is the line of the CPU's part item and the following ones are those of the NOMs, in
  // file order. A 0 marks an index that was not filled.
  EXPECT_EQ(lines().headItemLine[0], 11);
  EXPECT_EQ(lines().headItemLine[1], 20);
  EXPECT_EQ(lines().headItemLine[2], 27);
  EXPECT_EQ(lines().headItemLine[3], 0);
  EXPECT_EQ(lines().cpuParamLine1, 16);
  EXPECT_EQ(lines().cpuParamLine2, 17);
  EXPECT_EQ(slot(1, 1, 1, 2).parameterWords[1], 129);
  EXPECT_FALSE(files().project.isOpen());
}

TEST_F(IoPassTest, SecondQuantumPartItemReplacesHeadItemLineZero) {
  passText(
      "<IOConf>\n"
      "<partItem family=\"Quantum\" partNumber=\"140CPU43412\"/>\n"
      "<partItem family=\"Quantum\" partNumber=\"140CPU65160\"/>\n"
      "<partItem family=\"Quantum Bus\" partNumber=\"X\"/>\n"
      "</IOConf>\n");
  EXPECT_EQ(lines().headItemLine[0], 2);
}

TEST_F(IoPassTest, FileWithoutIoConfEndIsReadToItsEnd) {
  // The text is cut just before the closing IOConf tag, so the end of the file has to end the
  // pass. Totals that were not given print as 0.
  const std::string notes = passText(dioRack("").substr(0, dioRack("").find("</IOConf>")) +
                                     "<section2 totalNum4x=\"9\"/>");
  EXPECT_EQ(notes, crlf({"CPU address spaces:  0x = 1-0   1x = 1-0   3x = 1-0   4x = 1-9"}));
  EXPECT_EQ(plant().buses[1].busType, "DIO bus");
  EXPECT_FALSE(files().project.isOpen());
}

TEST_F(IoPassTest, ValuesBeyondTheTablesAreFatal) {
  const std::string bus = "<IOConf>\n<busQuantum busNumber=\"1\" busType=\"DIO bus\">\n";
  // 55 parameter words fit; the 56th value has no place.
  const std::string tooManyParams = [] {
    std::string text = "<modData lengthOfModParamWords=\"56\">\n";
    for (int i = 1; i <= 56; ++i) text += "<parameterWords parameterValue=\"1\"/>\n";
    return text;
  }();
  const std::string tenNoms = [] {
    std::string text = "<IOConf>\n";
    for (int i = 1; i <= 10; ++i) text += "<partItem partNumber=\"140NOM2XX00\"/>\n";
    return text;
  }();
  // The field where holds the table name and index expected in the report. A number fails when it
  // is used as an index, which can be lines after it was read: drop 65 needs the rack line, and
  // slot 17 the module's closing tag. The length of 56 without any values fails when a module
  // takes it over.
  const struct {
    std::string text;
    const char* where;
  } cases[] = {
      {"<IOConf>\n<busQuantum busNumber=\"11\"/>\n", "qbus(11)"},
      {"<IOConf>\n<busQuantum busNumber=\"-1\"/>\n", "qbus(-1)"},
      {bus + "<dropQuantum dropNumber=\"65\"/>\n<rackQuantum>\n", "drop(65)"},
      {bus + "<dropQuantum dropNumber=\"1\"/>\n<rackQuantum>\n<equipInfo position=\"3\"/>\n"
             "<moduleQuantum>\n",
       "rack(3)"},
      {bus + "<dropQuantum dropNumber=\"1\"/>\n<rackQuantum>\n<equipInfo position=\"1\"/>\n"
             "<moduleQuantum>\n<equipInfo position=\"17\"/>\n</moduleQuantum>\n",
       "slot(17)"},
      {bus + tooManyParams, "parameterValue(56)"},
      {bus + "<modData lengthOfModParamWords=\"56\">\n<dropQuantum dropNumber=\"1\"/>\n"
             "<rackQuantum>\n<equipInfo position=\"1\"/>\n<moduleQuantum>\n</moduleQuantum>\n",
       "(56)"},
      {tenNoms, "headItemLine(11)"},
  };
  for (const auto& c : cases) {
    // A run that ends in a fatal error leaves its parts half filled, so the next case gets new
    // ones.
    auto fresh = std::make_unique<PassParts>();
    const fs::path project = writeFile("unitpro.xef", c.text);
    ASSERT_TRUE(fresh->project.open(project));
    ASSERT_TRUE(fresh->notes.open(folder() / "convertnotes.txt"));
    try {
      readIoConfiguration(fresh->project, console(), fresh->notes, fresh->catalog, fresh->plant,
                          fresh->lines, fresh->registers);
      ADD_FAILURE() << "no fatal report for " << c.text;
    } catch (const common::FatalError& error) {
      EXPECT_EQ(error.kind(), common::FatalKind::OutOfBounds);
      EXPECT_NE(error.report().find(c.where), std::string::npos) << error.report();
    }
  }
}

TEST_F(IoPassTest, DropNumberBeyondTheTableIsFatalOnlyWhenUsed) {
  // The same drop number is fatal once a rack follows it. Here nothing uses it as an index, so the
  // pass runs to its end.
  passText(
      "<IOConf>\n<busQuantum busNumber=\"1\" busType=\"DIO bus\">\n"
      "<dropQuantum dropNumber=\"65\"/>\n</IOConf>\n");
  EXPECT_EQ(plant().buses[1].busType, "DIO bus");
}

TEST_F(IoPassTest, RealProjectsWithoutQuantumConfiguration) {
  const fs::path samples = SHARED_SAMPLES_DIR;
  if (!testing_support::sampleIsThere(samples)) GTEST_SKIP() << "no sample projects at " << samples;
  int projects = 0;
  for (const auto& entry : fs::directory_iterator(samples)) {
    if (entry.path().extension() != ".xef") continue;
    ++projects;
    auto fresh = std::make_unique<PassParts>();
    ASSERT_TRUE(fresh->project.open(entry.path()));
    ASSERT_TRUE(fresh->notes.open(folder() / "convertnotes.txt"));
    readIoConfiguration(fresh->project, console(), fresh->notes, fresh->catalog, fresh->plant,
                        fresh->lines, fresh->registers);
    fresh->notes.close();
    // A project without this configuration has to leave no trace: no notes, no heads, no owners
    // and no bus type anywhere in the bus table, index 0 included.
    EXPECT_EQ(readFile(folder() / "convertnotes.txt"), "") << entry.path();
    EXPECT_EQ(fresh->plant.heads.nomCount, 0) << entry.path();
    EXPECT_EQ(fresh->registers.ownerCount(), 0) << entry.path();
    for (int32_t b = 0; b <= kMaxBus; ++b)
      EXPECT_EQ(fresh->plant.buses[b].busType, "") << entry.path();
    EXPECT_FALSE(fresh->project.isOpen());
  }
  // A folder without projects would otherwise pass with nothing checked.
  if (projects == 0) {
    testing_support::missingSample("a .xef file in " + samples.string());
    GTEST_SKIP() << "no .xef sample in " << samples;
  }
}

}  // namespace
}  // namespace trevanta
