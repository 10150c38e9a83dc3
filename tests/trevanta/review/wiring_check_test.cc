/*
 * Tests the check that follows each relocated I/O reference to the generated section that has to
 * serve it. Project files are read into a WiringFacts: the address runs of the modules, the
 * addresses that generated sections write or read, and the sections of the MAST task. A
 * WiringCheck built on those facts is told of the rewrites one by one and then asked for its
 * findings. The check is tested on facts set by hand, and the two readers on small XML files, so a
 * failure points to one side or the other.
 */
#include "trevanta/review/wiring_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trevanta/program_support.h"

namespace trevanta {
namespace {

using testing_support::crlf;
using testing_support::ScratchDir;

// Keeps the order of the findings, so the comparisons below also fix the order in which they are
// reported.
std::vector<std::string> textsOf(const std::vector<WiringFinding>& findings) {
  std::vector<std::string> texts;
  for (const WiringFinding& finding : findings) texts.push_back(finding.text);
  return texts;
}

// For well-formed text only: value() throws when the parse gave nothing.
FlatAddress address(const char* text) { return parseFlatAddress(text).value(); }

// Letter case doesn't matter, 0 is accepted as a number, and nothing may follow the digits, not
// even a space. The limit is 18 digits: the 19-digit case would still fit an int64_t but is
// refused. %Q and %QW are refused too, as outputs are relocated to %M and %MW.
TEST(FlatAddressTest, OnlyWholeFlatReferencesAreAddresses) {
  struct Case {
    const char* text;
    bool valid;
    // For a case that is not valid, this and the number are placeholders that are never compared.
    FlatSpace space;
    int64_t number;
  };
  const Case cases[] = {
      {"%I17", true, FlatSpace::InputBit, 17},
      {"%iw5", true, FlatSpace::InputWord, 5},
      {"%M0", true, FlatSpace::MemoryBit, 0},
      {"%MW123456789012345678", true, FlatSpace::MemoryWord, 123456789012345678},
      {"%MW1234567890123456789", false, {}, 0},  // more digits than any address
      {"%Q5", false, {}, 0},
      {"%QW5", false, {}, 0},
      {"%IW", false, {}, 0},
      {"%IW12a", false, {}, 0},
      {"%IW\\2.5\\1.3.1", false, {}, 0},
      {"%IW5 ", false, {}, 0},
      {"MW5", false, {}, 0},
      {"", false, {}, 0},
  };
  for (const Case& c : cases) {
    const auto parsed = parseFlatAddress(c.text);
    // Fatal on a mismatch, because the lines below would otherwise read through an empty result.
    ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(parsed->space, c.space) << c.text;
    EXPECT_EQ(parsed->number, c.number) << c.text;
  }
  // The text comes out in upper case however the reference was written.
  EXPECT_EQ(flatText(address("%iw5")), "%IW5");
  EXPECT_EQ(flatText(address("%m9")), "%M9");
}

// A drop at \2.5: its adapter in slot 1 without addresses, 16 input bits
// from %I17 in slot 2, 9 input words from %IW100 in slot 3, 4 output words
// from %MW200 in slot 4; the generated sections write and read exactly
// those. A module \2.5\1.6 has addresses but no section code.
class WiringCheckTest : public ::testing::Test {
 protected:
  WiringCheckTest() {
    // Each run is a module, a space, a first number and a count, so the last address is first +
    // count - 1: 17 + 16 - 1 = 32 for the input bits. The adapter \2.5\1.1 has no run, so no
    // address can belong to it.
    facts_.modules = {{"\\2.5\\1.2", FlatSpace::InputBit, 17, 16},
                      {"\\2.5\\1.3", FlatSpace::InputWord, 100, 9},
                      {"\\2.5\\1.4", FlatSpace::MemoryWord, 200, 4},
                      {"\\2.5\\1.6", FlatSpace::MemoryBit, 1, 32}};
    for (int64_t n = 17; n <= 32; ++n) facts_.inputsWritten.insert({FlatSpace::InputBit, n});
    for (int64_t n = 100; n <= 108; ++n) facts_.inputsWritten.insert({FlatSpace::InputWord, n});
    for (int64_t n = 200; n <= 203; ++n) facts_.outputsRead.insert({FlatSpace::MemoryWord, n});
    // OUT is listed twice and, like SR_LIKE, is absent from the sections held. Tests that keep
    // this list get two findings from it, since a repeated name is reported once.
    facts_.mastSections = {"CFG", "IN", "OWN", "OUT", "SR_LIKE", "OUT"};
    facts_.sections = {"CFG", "IN", "OWN"};
  }

  std::vector<WiringFinding> check(
      const std::vector<std::tuple<int64_t, std::string, std::string>>& rewrites) {
    // A new check for each call, so repeat counts start from zero, and the facts are those the
    // test has set by then.
    WiringCheck check(facts_);
    for (const auto& [line, before, after] : rewrites) {
      check.relocated({line, "the line", before, after});
    }
    return check.findings();
  }

  // Tests may change these before they call check().
  WiringFacts facts_;
};

TEST_F(WiringCheckTest, RewritesThatReachTheirModulesSectionsPass) {
  // Both lists hold the same section, which removes the two findings about missing sections that
  // the fixture's own lists would give.
  facts_.mastSections = {"IN"};
  facts_.sections = {"IN"};
  // Channels count from 1, so the address is first + channel - 1. The last channel of each run is
  // tried: 17 + 16 - 1 = 32, 100 + 9 - 1 = 108 and 200 + 4 - 1 = 203.
  EXPECT_TRUE(check({{10, "%I\\2.5\\1.2.1", "%I17"},
                     {11, "%i\\2.5\\1.2.16", "%i32"},
                     {12, "%IW\\2.5\\1.3.9", "%IW108"},
                     {13, "%QW\\2.5\\1.4.4", "%MW203"}})
                  .empty());
}

TEST_F(WiringCheckTest, EachBrokenPathIsAFinding) {
  const std::vector<WiringFinding> findings =
      check({{10, "%I\\2.5\\1.2.1", "%I17"},
             // The adapter's second status word taken for channel - 1.
             {20, "%IW\\2.5\\1.1.2", "%IW1"},
             // Another module's address, which its section writes.
             {21, "%IW\\2.5\\1.1.2", "%IW100"},
             {22, "%IW\\2.5\\1.1.2", "%IW1"},
             {23, "%IW\\2.5\\1.1.2", "%IW1"},
             // A channel beyond the module's words.
             {30, "%QW\\2.5\\1.4.9", "%MW208"},
             // An address of a module that no section serves.
             {31, "%Q\\2.5\\1.6.3", "%M3"},
             {32, "%Q\\2.5\\1.4.3", "%M3"},
             // A name that is no module's, though it holds one.
             {40, "%IW\\1\\2.5\\1.3.7", "%IW106"}});
  EXPECT_EQ(textsOf(findings),
            (std::vector<std::string>{
                "the MAST task lists the section \"OUT\", which the project does not hold",
                "the MAST task lists the section \"SR_LIKE\", which the project does not hold",
                "line 20: %IW\\2.5\\1.1.2 became %IW1, which no generated input section writes "
                "(3 times)",
                "line 20: %IW\\2.5\\1.1.2 became %IW1, which is not an address of module "
                "\\2.5\\1.1 (3 times)",
                "line 21: %IW\\2.5\\1.1.2 became %IW100, which is an address of module \\2.5\\1.3, "
                "not of \\2.5\\1.1",
                "line 30: %QW\\2.5\\1.4.9 became %MW208, which no generated output section reads",
                "line 30: %QW\\2.5\\1.4.9 became %MW208, which is not an address of module "
                "\\2.5\\1.4",
                "line 31: %Q\\2.5\\1.6.3 became %M3, which no generated output section reads",
                "line 32: %Q\\2.5\\1.4.3 became %M3, which no generated output section reads",
                "line 32: %Q\\2.5\\1.4.3 became %M3, which is an address of module \\2.5\\1.6, "
                "not of \\2.5\\1.4",
                "line 40: %IW\\1\\2.5\\1.3.7 became %IW106, which is an address of module "
                "\\2.5\\1.3, not of \\1\\2.5\\1.3",
            }));
  // In the order of the texts above. An address that belongs to no module and one that belongs to
  // a different module share the kind OtherModule, though their texts differ.
  const std::vector<WiringFault> faults = {
      WiringFault::MissingSection, WiringFault::MissingSection, WiringFault::InputNotWritten,
      WiringFault::OtherModule,    WiringFault::OtherModule,    WiringFault::OutputNotRead,
      WiringFault::OtherModule,    WiringFault::OutputNotRead,  WiringFault::OutputNotRead,
      WiringFault::OtherModule,    WiringFault::OtherModule};
  // Fatal, because the loop and the lines after it index into the findings.
  ASSERT_EQ(findings.size(), faults.size());
  for (size_t i = 0; i < faults.size(); ++i) EXPECT_EQ(findings[i].fault, faults[i]) << i;
  // The subject is the section's name for a missing section, and the reference before the rewrite
  // for the other kinds.
  EXPECT_EQ(findings[1].subject, "SR_LIKE");
  EXPECT_EQ(findings[2].subject, "%IW\\2.5\\1.1.2");
  EXPECT_EQ(findings[2].address, "%IW1");
  EXPECT_EQ(findings[2].line, 20);
  EXPECT_EQ(findings[2].times, 3);
  EXPECT_EQ(findings[4].times, 1);
}

// Overlapping runs: the owner of an address is found whichever run starts
// first.
TEST_F(WiringCheckTest, TheOwnerOfAnAddressInOverlappingRuns) {
  // Without listed sections, the findings come from the rewrites alone.
  facts_.mastSections.clear();
  // The first run, 1..100, encloses 10..14 and 50..54. The last one covers 60..64 too, but in the
  // space of input bits.
  facts_.modules = {{"\\3.1\\1.2", FlatSpace::InputWord, 1, 100},
                    {"\\3.1\\1.3", FlatSpace::InputWord, 10, 5},
                    {"\\3.1\\1.4", FlatSpace::InputWord, 50, 5},
                    {"\\3.1\\1.5", FlatSpace::InputBit, 60, 5}};
  // Every word used below counts as written, so only the question of ownership can fail.
  for (int64_t n = 1; n <= 200; ++n) facts_.inputsWritten.insert({FlatSpace::InputWord, n});
  // %IW10 and %IW52 each lie in two runs, and it is enough that the named module is one of the
  // owners. %IW69 is past 14 and lies only in the long run; %IW109 is past 100 and has no owner.
  // %IW62 has a number within the bits of \3.1\1.5, but the space is part of the match, so it
  // belongs to \3.1\1.2.
  EXPECT_EQ(textsOf(check({{1, "%IW\\3.1\\1.3.1", "%IW10"},
                           {2, "%IW\\3.1\\1.2.52", "%IW52"},
                           {3, "%IW\\3.1\\1.3.60", "%IW69"},
                           {4, "%IW\\3.1\\1.4.60", "%IW109"},
                           {5, "%IW\\3.1\\1.5.3", "%IW62"}})),
            (std::vector<std::string>{
                "line 3: %IW\\3.1\\1.3.60 became %IW69, which is an address of module "
                "\\3.1\\1.2, not of \\3.1\\1.3",
                "line 4: %IW\\3.1\\1.4.60 became %IW109, which is not an address of module "
                "\\3.1\\1.4",
                "line 5: %IW\\3.1\\1.5.3 became %IW62, which is an address of module \\3.1\\1.2, "
                "not of \\3.1\\1.5",
            }));
}

TEST(WiringReadersTest, TheConvertedProjectsSectionsAndList) {
  ScratchDir dir;
  testing_support::writeFile(
      dir.path() / "unitpro.xef",
      crlf({
          "<ZEFExchangeFile>",
          "\t<logicConf>",
          "\t\t<taskDesc task=\"MAST\" taskType=\"cyclic\">",
          "\t\t\t\t<sectionDesc name=\"HVX6_Hs3_Hn2_Config\" SectionOrder=\"1\"></sectionDesc>",
          "\t\t\t\t<sectionDesc name=\"QDIO_Hs3_Hn2_Rn5_Input_Assign\" "
          "SectionOrder=\"2\"></sectionDesc>",
          "\t\t\t\t<sectionDesc name=\"Own\" SectionOrder=\"3\"></sectionDesc>",
          "\t\t\t\t<sectionDesc name=\"QDIO_Hs3_Hn2_Rn5_Output_Assign\" "
          "SectionOrder=\"4\"></sectionDesc>",
          "\t\t\t\t<SRDesc name=\"Sub\"></SRDesc>",
          "\t\t</taskDesc>",
          "\t\t<taskDesc task=\"FAST\" taskType=\"periodic\">",
          "\t\t\t\t<sectionDesc name=\"Fast\" SectionOrder=\"1\"></sectionDesc>",
          "\t\t</taskDesc>",
          "\t</logicConf>",
          "\t<program>",
          "\t\t<identProgram name=\"QDIO_Hs3_Hn2_Rn5_Input_Assign\" type=\"section\" "
          "task=\"MAST\" SectionOrder=\"2\"></identProgram>",
          "\t\t<STSource>",
          "if HVX6_Hs3_Hn2_Health.SpecificInput[0].4 then",
          "   %I17 := WRITE_INPUT_EBOOL(HVX6_Hs3_Hn2_DioInputs[5].15);",
          "   %IW100 := WRITE_INPUT_INT(HVX6_Hs3_Hn2_DioInputs[6]);",
          "   %MW400 := BCD_TO_INT(HVX6_Hs3_Hn2_SpecificInputs[3]);",
          "else",
          "      %IW101 := WRITE_INPUT_INT(0);",
          "end_if;",
          "\t\t</STSource>",
          "\t</program>",
          "\t<program>",
          "\t\t<identProgram name=\"Own\" type=\"section\" task=\"MAST\" "
          "SectionOrder=\"3\"></identProgram>",
          "\t\t<STSource>%IW5 := 3; %MW6 := %MW7;</STSource>",
          "\t</program>",
          "\t<program>",
          "\t\t<identProgram name=\"QDIO_Hs3_Hn2_Rn5_Output_Assign\" type=\"section\" "
          "task=\"MAST\" SectionOrder=\"4\"></identProgram>",
          "\t\t<STSource>",
          "    HVX6_Hs3_Hn2_DioOutputs[7] := %MW200;",
          "   HVX6_Hs3_Hn2_DioOutputs[8].15 := %M9;",
          "   HVX6_Hs2_Hn1_SpecificOutputs[1] := INT_TO_BCD(%mw420);",
          "   HVX6_Hs2_Hn1_SpecificOutputs[2] := %IW12 + %MW13a;",
          "\t\t</STSource>",
          "\t</program>",
          "\t<program>",
          "\t\t<identProgram name=\"Sub\" type=\"SR\" task=\"MAST\"></identProgram>",
          "\t\t<STSource>%IW8 := 1;</STSource>",
          "\t</program>",
          "\t<program>",
          "\t\t<identProgram name=\"QDIO_Hs3_Hn2_Rn6_Input_Assign\" type=\"section\" "
          "task=\"FAST\" SectionOrder=\"1\"></identProgram>",
          "   %IW300 := WRITE_INPUT_INT(0);",
          "\t</program>",
          "\t<program>",
          "\t\t<identProgram name=\"Fast\" type=\"section\" task=\"FAST\" "
          "SectionOrder=\"1\"></identProgram>",
          "\t</program>",
          "</ZEFExchangeFile>",
      }));
  WiringFacts facts;
  ASSERT_TRUE(readConvertedProject(dir.path() / "unitpro.xef", facts));
  // The names come from the sectionDesc lines of MAST, in file order. The SRDesc and the FAST task
  // add nothing.
  EXPECT_EQ(facts.mastSections,
            (std::vector<std::string>{"HVX6_Hs3_Hn2_Config", "QDIO_Hs3_Hn2_Rn5_Input_Assign", "Own",
                                      "QDIO_Hs3_Hn2_Rn5_Output_Assign"}));
  // Only sections of MAST that have a program of their own count. The Config section is listed by
  // the task but has no program, Sub is an SR, and the last two programs run in FAST.
  EXPECT_EQ(facts.sections, (std::unordered_set<std::string>{"QDIO_Hs3_Hn2_Rn5_Input_Assign", "Own",
                                                             "QDIO_Hs3_Hn2_Rn5_Output_Assign"}));
  // Targets of assignments in the input section, from both branches: %IW101 is written only after
  // `else`. %IW5 is missing because Own is not a generated section, and %IW300 because its section
  // belongs to FAST.
  EXPECT_EQ(facts.inputsWritten, (FlatAddressSet{address("%I17"), address("%IW100"),
                                                 address("%MW400"), address("%IW101")}));
  // References on the right-hand side in the output section, also inside a call and in lower case,
  // as %mw420 shows. %MW13a is not a whole reference and is passed over.
  EXPECT_EQ(facts.outputsRead, (FlatAddressSet{address("%MW200"), address("%M9"), address("%MW420"),
                                               address("%IW12")}));
  // A file that can't be opened is reported by the return value.
  EXPECT_FALSE(readConvertedProject(dir.path() / "missing.xef", facts));
}

TEST(WiringReadersTest, TheAddressesOfTheModulesOfTheDioDrops) {
  // Builds the lines of one module; the caller gives only the attributes that decide its
  // addresses.
  auto module = [](const std::string& topo, const std::string& info) {
    return std::vector<std::string>{
        "\t\t\t\t\t\t\t<moduleQuantum>",
        "\t\t\t\t\t\t\t\t<partItem family=\"Discrete\" partNumber=\"140DAI34000\"></partItem>",
        "\t\t\t\t\t\t\t\t<equipInfo topoAddress=\"" + topo + "\" position=\"2\"></equipInfo>",
        "\t\t\t\t\t\t\t\t<moduleInfo interruptModule=\"0\" " + info + "></moduleInfo>",
        "\t\t\t\t\t\t\t</moduleQuantum>"};
  };
  std::vector<std::string> lines = {
      "<ZEFExchangeFile>",
      "\t\t\t\t<busQuantum busType=\"Local Quantum Bus\" busNumber=\"1\" headSlotLocation=\"2\">"};
  auto add = [&](const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
  };
  // A module on the local bus: it has an address and a size, yet it must not show up in the
  // result. The same goes for the one on the RIO bus further down.
  add(module("\\1.1\\1.4", "inputRefOffset=\"1\" inputIsRegister=\"1\" inputNumber=\"2\""));
  add({"\t\t\t\t</busQuantum>",
       "\t\t\t\t<busQuantum busType=\"DIO bus\" busNumber=\"2\" headSlotLocation=\"3\">",
       "\t\t\t\t\t<equipInfo topoAddress=\"\\2\" position=\"3\"></equipInfo>",
       "\t\t\t\t\t<dropQuantum dropNumber=\"5\">",
       "\t\t\t\t\t\t<equipInfo topoAddress=\"\\2.5\" position=\"5\"></equipInfo>"});
  // An offset of 0 means no addresses, so this module gives no run in spite of its 4 input bytes.
  add(module("\\2.5\\1.1", "inputRefOffset=\"0\" outputRefOffset=\"0\" inputNumber=\"4\""));
  // The numbers are bytes. With IsRegister at 1 the run is counted in bits: 2 bytes give 16 input
  // bits from 17, and 1 byte gives 8 memory bits from 9.
  add(module("\\2.5\\1.2",
             "inputRefOffset=\"17\" outputRefOffset=\"9\" inputIsRegister=\"1\" "
             "outputIsRegister=\"1\" inputNumber=\"2\" outputNumber=\"1\""));
  // With IsRegister at 0 the run is counted in words: 18 bytes give 9.
  add(module("\\2.5\\1.3", "inputRefOffset=\"100\" inputIsRegister=\"0\" inputNumber=\"18\""));
  // An input size of 0 gives no run although the offset is 5. The attribute IsRegister is absent,
  // and the outputs are then taken as words.
  add(module("\\2.5\\1.4",
             "inputRefOffset=\"5\" outputRefOffset=\"200\" inputNumber=\"0\" outputNumber=\"7\""));
  add({"\t\t\t\t\t</dropQuantum>", "\t\t\t\t</busQuantum>",
       "\t\t\t\t<busQuantum busType=\"RIO bus\" busNumber=\"3\">"});
  add(module("\\3.1\\1.2", "inputRefOffset=\"300\" inputNumber=\"2\""));
  add({"\t\t\t\t</busQuantum>", "</ZEFExchangeFile>"});
  ScratchDir dir;
  testing_support::writeFile(dir.path() / "orig_unitpro.xef", crlf(lines));

  WiringFacts facts;
  ASSERT_TRUE(readModuleAddresses(dir.path() / "orig_unitpro.xef", facts));
  // Runs come in file order, and a module with both directions gives its inputs first.
  const ModuleAddresses expected[] = {
      {"\\2.5\\1.2", FlatSpace::InputBit, 17, 16},
      {"\\2.5\\1.2", FlatSpace::MemoryBit, 9, 8},
      {"\\2.5\\1.3", FlatSpace::InputWord, 100, 9},
      {"\\2.5\\1.4", FlatSpace::MemoryWord, 200, 4},  // 7 bytes: 4 words
  };
  // Fatal, so the loop doesn't index past a shorter result.
  ASSERT_EQ(facts.modules.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(facts.modules[i].topoAddress, expected[i].topoAddress) << i;
    EXPECT_EQ(facts.modules[i].space, expected[i].space) << i;
    EXPECT_EQ(facts.modules[i].first, expected[i].first) << i;
    EXPECT_EQ(facts.modules[i].count, expected[i].count) << i;
  }
}

}  // namespace
}  // namespace trevanta
