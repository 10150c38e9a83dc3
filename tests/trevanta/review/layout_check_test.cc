// The layout check on small hand-made outputs, one fault at a time, and on
// whole conversions: the example project, the three-heads fixture and
// generated projects of varied DIO shapes (two racks, small bit modules,
// drops of the same number on several buses) must come out sound. The
// varied fixtures were made by `bench/make_project.py 0.01 VARIEDn.zef
// --seed n --varied`, without their binary member, before the generator
// kept its located variables clear of the blocks' room.
#include "trevanta/review/layout_check.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "trevanta/model/type_table.h"
#include "trevanta/program_support.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::crlf;

// A head in slot 3 with device node 7: health at 100, one DIO rack at node
// 5 whose 4 input words are 113..116 (checksum, status, one 1-word register
// module and one 1-byte bit module), and one output word at 117.
struct Outputs {
  // Cases change these lines by index: 0..2 are the variables, 3..11 the input section, 12..14 the
  // output section. The `if` and `else` branches both write %IW30 and %I1, and the layout still
  // counts as sound, so one write in each branch is no double write.
  std::vector<std::string> sources = {
      "\t\t<variables name=\"HVX6_Hs3_Hn7_Health\" typeName=\"HVX6_Health\" "
      "topologicalAddress=\"%MW100\"></variables>",
      "\t\t<variables name=\"HVX6_Hs3_Hn7_DioInputs\" typeName=\"ARRAY[113..116] OF INT\" "
      "topologicalAddress=\"%MW113\"></variables>",
      "\t\t<variables name=\"HVX6_Hs3_Hn7_DioOutputs\" typeName=\"ARRAY[117..117] OF INT\" "
      "topologicalAddress=\"%MW117\"></variables>",
      "\t\t<identProgram name=\"QDIO_Hs3_Hn7_Rn5_Input_Assign\" type=\"section\" "
      "task=\"MAST\" SectionOrder=\"1\"></identProgram>",
      "if HVX6_Hs3_Hn7_Health.SpecificInput[0].4 then",
      "   %IW30 := WRITE_INPUT_INT(HVX6_Hs3_Hn7_DioInputs[115]);",
      "   %I1 := WRITE_INPUT_EBOOL(HVX6_Hs3_Hn7_DioInputs[116].15);",
      "else",
      "      %IW30 := WRITE_INPUT_INT(0);",
      "      %I1 := WRITE_INPUT_EBOOL(0);",
      "end_if;",
      "\t</program>",
      "\t\t<identProgram name=\"QDIO_Hs3_Hn7_Rn5_Output_Assign\" type=\"section\" "
      "task=\"MAST\" SectionOrder=\"1\"></identProgram>",
      "    HVX6_Hs3_Hn7_DioOutputs[117] := %MW200;",
      "\t</program>",
  };
  // Index 0 is register 100 and so on up to index 17 for 117; index 18 is the line of %MW200. A
  // case that puts another line at index 18 therefore leaves the first line of 117 in place.
  std::vector<std::string> registers = {
      "   100  HVX6_Hs3_Hn7_Health  (1)",         "   101  HVX6_Hs3_Hn7_Health  (2)",
      "   102  HVX6_Hs3_Hn7_Health  (3)",         "   103  HVX6_Hs3_Hn7_Health  (4)",
      "   104  HVX6_Hs3_Hn7_Health  (5)",         "   105  HVX6_Hs3_Hn7_Health  (6)",
      "   106  HVX6_Hs3_Hn7_Health  (7)",         "   107  HVX6_Hs3_Hn7_Health  (8)",
      "   108  HVX6_Hs3_Hn7_Health  (9)",         "   109  HVX6_Hs3_Hn7_Health  (10)",
      "   110  HVX6_Hs3_Hn7_Health  (11)",        "   111  HVX6_Hs3_Hn7_Health  (12)",
      "   112  HVX6_Hs3_Hn7_Health  (13)",        "   113  QDIO_Hs3_Hn7_Rn5_DIO_INPUTS  (1)",
      "   114  QDIO_Hs3_Hn7_Rn5_DIO_INPUTS  (2)", "   115  QDIO_Hs3_Hn7_Rn5_DIO_INPUTS  (3)",
      "   116  QDIO_Hs3_Hn7_Rn5_DIO_INPUTS  (4)", "   117  QDIO_Hs3_Hn7_Rn5_DIO_OUTPUTS  (1)",
      "   200  Program Section: Main  (1)",
  };
  // Indices 0..2 lead to the health block, whose first word is the value of 14 there. Indices 3..7
  // are the input table and 8..12 the output table. In both, keys 12..14 hold the entry of node 5:
  // 13 is its first word and 14 its word count, so 113 with 4 covers %MW113..%MW116.
  std::vector<std::string> restore = {
      "[6x:255:23303]", "2=7", "14=100", "[6x:255:23306]", "",     "12=0",  "13=113", "14=4",
      "[6x:255:23307]", "",    "12=0",   "13=117",         "14=1", "[End]",
  };

  // Feeds the three kinds of output line by line, so no file is needed. beginDevice comes before
  // the device lines because it gives the name under which findings about them are reported.
  Findings check() const {
    LayoutFacts facts;
    for (const std::string& line : sources) facts.readSourceLine(line);
    for (const std::string& line : registers) facts.readRegisterListLine(line);
    facts.beginDevice("HVX6_10_0_0_2_Partial_Restore.hvx6");
    for (const std::string& line : restore) facts.readDeviceLine(line);
    return checkLayout(facts);
  }
};

// Puts one finding on a line, so an empty text means no findings and the number of newlines is the
// number of findings. EachFaultIsFound counts on this.
std::string joined(const Findings& findings) {
  std::string text;
  for (const Finding& f : findings) text += describe(f) + "\n";
  return text;
}

// This is the baseline of the fault cases: a finding here would also turn up in their exact
// counts.
TEST(LayoutCheckTest, ASoundLayoutHasNoFindings) { EXPECT_EQ(joined(Outputs().check()), ""); }

// Each case changes the sound outputs in one place; the check names that
// fault (a piece of the finding's text) and nothing else.
struct FaultCase {
  // Shown by SCOPED_TRACE when the case fails.
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture anything; they work only
  // on the Outputs they are given.
  void (*change)(Outputs&);
  // One piece of text for each expected finding, in no required order. The size matters too: it is
  // the exact number of findings allowed.
  std::vector<std::string> found;
};

TEST(LayoutCheckTest, EachFaultIsFound) {
  const FaultCase cases[] = {
      {"an array longer than its blocks",
       [](Outputs& o) {
         o.sources[1] =
             "\t\t<variables name=\"HVX6_Hs3_Hn7_DioInputs\" typeName=\"ARRAY[113..117] OF "
             "INT\" topologicalAddress=\"%MW113\"></variables>";
         o.restore[7] = "14=5";
       },
       {"HVX6_Hs3_Hn7_DioInputs: %MW113..%MW117: 1 of its words lie outside its blocks in the "
        "register list, from %MW117 (reserved for QDIO_Hs3_Hn7_Rn5_DIO_OUTPUTS)",
        "HVX6_Hs3_Hn7_DioOutputs: %MW117..%MW117: shares words with HVX6_Hs3_Hn7_DioInputs",
        // the device writes 117 as an input and the output section too
        "%MW117: is also written by"}},
      {"a block on the register of another head",
       [](Outputs& o) { o.registers[18] = "   117  QDIO_Hs4_Hn7_Rn5_DIO_OUTPUTS  (1)"; },
       {"HVX6_Hs3_Hn7_DioOutputs: %MW117..%MW117: 1 of its words lie outside its blocks in the "
        "register list, from %MW117 (reserved for QDIO_Hs4_Hn7_Rn5_DIO_OUTPUTS)"}},
      {"an index outside the array",
       [](Outputs& o) {
         o.sources[6] = "   %I1 := WRITE_INPUT_EBOOL(HVX6_Hs3_Hn7_DioInputs[117].15);";
       },
       {"QDIO_Hs3_Hn7_Rn5_Input_Assign `%I1 := "
        "WRITE_INPUT_EBOOL(HVX6_Hs3_Hn7_DioInputs[117].15)`: HVX6_Hs3_Hn7_DioInputs[117]: lies "
        "outside the array's indices 113..116"}},
      {"an array nobody declares",
       [](Outputs& o) { o.sources[13] = "    HVX6_Hs3_Hn7_DioOutput[117] := %MW200;"; },
       {"HVX6_Hs3_Hn7_DioOutput[117]: names an array that no generated variable declares"}},
      {"a reference without a number",
       [](Outputs& o) {
         o.sources[5] = "   %IW0 := WRITE_INPUT_INT(HVX6_Hs3_Hn7_DioInputs[115]);";
       },
       {"%IW0: an I/O reference without a number of 1 or more"}},
      {"one bit from two statements",
       [](Outputs& o) {
         o.sources.insert(o.sources.begin() + 7,
                          "   %I1 := WRITE_INPUT_EBOOL(HVX6_Hs3_Hn7_DioInputs[116].7);");
       },
       {"%I1: is also written by QDIO_Hs3_Hn7_Rn5_Input_Assign `%I1 := "
        "WRITE_INPUT_EBOOL(HVX6_Hs3_Hn7_DioInputs[116].15)`"}},
      {"a section writes a word of the device's input block",
       [](Outputs& o) {
         o.sources[13] = "    %MW114 := HVX6_Hs3_Hn7_DioOutputs[117];";
         o.sources.insert(o.sources.begin() + 14, "    HVX6_Hs3_Hn7_DioOutputs[117] := %MW200;");
       },
       {"HVX6_10_0_0_2_Partial_Restore.hvx6: specific input entry of node 5, %MW113..%MW116: "
        "%MW114: is also written by QDIO_Hs3_Hn7_Rn5_Output_Assign `%MW114 := "
        "HVX6_Hs3_Hn7_DioOutputs[117]`"}},
      {"a word of an output block and a bit of it",
       [](Outputs& o) {
         o.sources.insert(o.sources.begin() + 14, "   HVX6_Hs3_Hn7_DioOutputs[117].3 := %M9;");
       },
       {"%MW117.3: is also written by QDIO_Hs3_Hn7_Rn5_Output_Assign `HVX6_Hs3_Hn7_DioOutputs[117] "
        ":= %MW200`"}},
      // One cause, one finding with its range: three bits written by
      // statements of one section, and two words of the device's input
      // block that statements of one section write (the section's writes
      // are met first, so the device's entry is named as the second).
      {"bits of a word that a section writes whole",
       [](Outputs& o) {
         o.sources.insert(o.sources.begin() + 14, {"   HVX6_Hs3_Hn7_DioOutputs[117].3 := %M9;",
                                                   "   HVX6_Hs3_Hn7_DioOutputs[117].4 := %M10;",
                                                   "   HVX6_Hs3_Hn7_DioOutputs[117].5 := %M11;"});
       },
       {"QDIO_Hs3_Hn7_Rn5_Output_Assign: %MW117.3..%MW117.5: is also written by "
        "QDIO_Hs3_Hn7_Rn5_Output_Assign (%MW117)"}},
      {"words of the device's input block from one section",
       [](Outputs& o) {
         o.sources[13] = "    %MW114 := HVX6_Hs3_Hn7_DioOutputs[117];";
         o.sources.insert(o.sources.begin() + 14, {"    %MW115 := HVX6_Hs3_Hn7_DioOutputs[117];",
                                                   "    HVX6_Hs3_Hn7_DioOutputs[117] := %MW200;"});
       },
       {"HVX6_10_0_0_2_Partial_Restore.hvx6: specific input entry of node 5, %MW113..%MW116: "
        "%MW114..%MW115: is also written by QDIO_Hs3_Hn7_Rn5_Output_Assign (%MW114..%MW115)"}},
      {"a device entry outside the head's arrays",
       [](Outputs& o) { o.restore[11] = "13=118"; },
       {"specific output entry of node 5, %MW118..%MW118: lies outside the arrays of its head "
        "HVX6_Hs3_Hn7",
        "HVX6_Hs3_Hn7_DioOutputs %MW117..%MW117: its device entries count 0 words, the array "
        "declares 1"}},
      {"device entries shorter than the array",
       [](Outputs& o) { o.restore[7] = "14=3"; },
       {"its device entries count 3 words, the array declares 4"}},
      {"a node given twice in one table",
       [](Outputs& o) {
         o.restore.insert(o.restore.begin() + 8, {"12=0", "13=113", "14=4"});
       },
       {"specific input entry of node 5: is given twice: the device keeps the later entry"}},
      {"a restore file whose health block is no health variable",
       [](Outputs& o) { o.restore[2] = "14=99"; },
       {"health block %MW99: no generated health variable lies there"}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Outputs outputs;
    c.change(outputs);
    const std::string found = joined(outputs.check());
    for (const std::string& piece : c.found) {
      EXPECT_NE(found.find(piece), std::string::npos) << piece << "\nin:\n" << found;
    }
    EXPECT_EQ(static_cast<size_t>(std::count(found.begin(), found.end(), '\n')), c.found.size())
        << found;
  }
}

// Whole conversions, with every device address given; each device's node
// is one that its network leaves free (no DIO drop, no Peer Cop data).
const std::map<std::string, std::vector<std::string>> kNodes = {
    {"PLANT", {"-cpuhvx6drop1", "-nom1hvx6drop2", "-nom2hvx6drop3"}},
    {"HEADS", {"-cpuhvx6drop63", "-nom1hvx6drop2", "-nom2hvx6drop3"}},
    {"VARIED1", {"-cpuhvx6drop63", "-nom1hvx6drop62", "-nom2hvx6drop59"}},
    {"VARIED4", {"-cpuhvx6drop63", "-nom1hvx6drop62", "-nom2hvx6drop59"}},
    {"VARIED25", {"-cpuhvx6drop63", "-nom1hvx6drop57", "-nom2hvx6drop59"}},
};

// The archive NAME.zef with every device address of its case.
std::vector<std::string> convertArguments(const std::string& name) {
  std::vector<std::string> args = {name + ".zef",
                                   "-cpuip192.168.10.20",
                                   "-cpuindex1",
                                   "-cpuhvx6ip192.168.10.30",
                                   "-nom1hvx6ip192.168.10.31",
                                   "-nom2hvx6ip192.168.10.32"};
  const auto nodes = kNodes.find(name);
  EXPECT_NE(nodes, kNodes.end()) << name << " has no device nodes";
  if (nodes != kNodes.end()) args.insert(args.end(), nodes->second.begin(), nodes->second.end());
  return args;
}

Findings convertAndCheck(const fs::path& archive) {
  testing_support::ScratchDir dir;
  const std::string name = archive.stem().string();
  fs::copy_file(archive, dir.path() / (name + ".zef"));
  const std::vector<std::string> args = convertArguments(name);
  const auto result = testing_support::runConverter(args, dir.path());
  EXPECT_EQ(result.status, 0) << result.out;
  std::string folder = name;
  for (char& c : folder) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return checkLayout(readConversionOutputs(dir.path() / folder, {"unitpro.xef"}));
}

TEST(LayoutCheckTest, WholeConversionsAreSound) {
  const fs::path fixtures = fs::path(TEST_SOURCE_DIR) / "trevanta/fixtures";
  std::vector<fs::path> archives = {fixtures / "golden/PLANT.zef", fixtures / "golden/HEADS.zef"};
  // Takes whatever the directory holds, so a new archive is tested without a change here, and a
  // file that is no archive would make the test fail.
  for (const auto& entry : fs::directory_iterator(fixtures / "varied")) {
    archives.push_back(entry.path());
  }
  for (const fs::path& archive : archives) {
    SCOPED_TRACE(archive.filename().string());
    EXPECT_EQ(joined(convertAndCheck(archive)), "");
  }
}

// The project's own words as the converted project declares them: located
// variables sized by their types (a table of words in a program's text
// by its count), held against the generated variables 100..112 and
// 113..116.
TEST(LayoutCheckTest, TheProjectsOwnWordsUnderTheBlocks) {
  auto variable = [](const char* name, int64_t first, int64_t words) {
    LocatedVariable v;
    v.name = name;
    v.address = v.first = first;
    v.words = words;
    return v;
  };
  const LocatedVariable health = variable("HVX6_Hs3_Hn7_Health", 100, 13);
  const LocatedVariable inputs = variable("HVX6_Hs3_Hn7_DioInputs", 113, 4);
  TypeTable types;
  ProjectWordsReader reader(
      {health, inputs}, [&](std::string_view type) { return locatedWords(typeSize(types, type)); },
      65535);
  for (const char* line : {
           "\t<dataBlock>",
           // 40 words, 60..99: below the blocks.
           "\t\t<variables name=\"Grid\" typeName=\"array [1..4, 1..10] of INT\" "
           "topologicalAddress=\"%MW60\"></variables>",
           // 17 bytes, 9 words: 92..100.
           "\t\t<variables name=\"Text\" typeName=\"STRING\" topologicalAddress=\"%MW92\">",
           // Not the project's own, and past the blocks.
           "\t\t<variables name=\"HVX6_Hs3_Hn7_Watchdog\" typeName=\"INT\" "
           "topologicalAddress=\"%MW105\"></variables>",
           "\t\t<variables name=\"Late\" typeName=\"INT\" "
           "topologicalAddress=\"%MW117\"></variables>",
           // A function block's size is not known: its first word, 116.
           "\t\t<variables name=\"Timer\" typeName=\"TON\" topologicalAddress=\"%MW116\">",
           // A table outside a program is no use of the program's.
           "\t\t<comment>%MW103:2</comment>",
           "\t</dataBlock>",
           // Outside the data block a variable line is no located variable.
           "\t\t\t<variables name=\"Member\" typeName=\"INT\" "
           "topologicalAddress=\"%MW101\"></variables>",
           "\t<program>",
           "\t\t<identProgram name=\"Recipes\" type=\"section\" task=\"MAST\"></identProgram>",
           // 110..113; %MW114:= is no table; 115..116.
           "WRITE_VAR(ADDR('0.0.3'), 'MW', 1, 4, %MW110:4, Status);",
           "%MW114:=1; READ_VAR(ADDR('0.0.3'), 'MW', 1, 2, %mw115:2);",
           "\t</program>",
       }) {
    reader.readLine(line);
  }
  EXPECT_EQ(joined(reader.findings()),
            "HVX6_Hs3_Hn7_Health: %MW100..%MW112: 4 of its words are the project's own, from "
            "%MW100: the located variable Text (%MW92, STRING) and 1 more\n"
            "HVX6_Hs3_Hn7_DioInputs: %MW113..%MW116: 3 of its words are the project's own, from "
            "%MW113: the table %MW110:4 of section Recipes and 2 more\n");
}

// A located variable of a data type that the file defines after the data
// block: the register list reserves no more than its first word, the
// layout places the heads' health blocks over the rest, and the review
// lists them.
TEST(LayoutCheckTest, TheReviewListsBlocksOnTheProjectsWords) {
  testing_support::ZipEntries entries = testing_support::exampleEntries();
  std::string& project = entries[1].second;
  const std::string blockEnd = "\t</dataBlock>\r\n";
  const size_t at = project.find(blockEnd);
  ASSERT_NE(at, std::string::npos);
  project.insert(at + blockEnd.size(),
                 crlf({"\t<DDTSource DDTName=\"Late_T\" version=\"0.01\">", "\t\t<structure>",
                       "\t\t\t<variables name=\"Values\" typeName=\"ARRAY[1..30] OF INT\">"
                       "</variables>",
                       "\t\t</structure>", "\t</DDTSource>"}));
  project.insert(at, crlf({"\t\t<variables name=\"Late\" typeName=\"Late_T\" "
                           "topologicalAddress=\"%MW1720\"></variables>"}));
  testing_support::ScratchDir dir;
  testing_support::writeZip(dir.path() / "plant.zef", entries);
  const auto result =
      testing_support::runConverter(testing_support::exampleArguments("plant.zef"), dir.path());
  ASSERT_EQ(result.status, 0) << result.out;
  // Late takes 1720..1749; the blocks' run of 76 words ends at the top
  // register 1800: the CPU's health block is 1725..1737, the NOM's
  // 1738..1750.
  const std::string page = testing_support::readFile(dir.path() / "PLANT/conversion_report.html");
  for (const char* row : {
           "<td>HVX6_Hs2_Hn1_Health</td><td></td><td><code>%MW1725..%MW1737</code></td>"
           "<td>13 of its words are the project&#39;s own, from %MW1725: the located variable Late "
           "(%MW1720, Late_T)</td>",
           "<td>HVX6_Hs3_Hn2_Health</td><td></td><td><code>%MW1738..%MW1750</code></td>"
           "<td>12 of its words are the project&#39;s own, from %MW1738: the located variable Late "
           "(%MW1720, Late_T)</td>",
       }) {
    EXPECT_NE(page.find(row), std::string::npos) << row;
  }
}

// With -OFFSET the generated variables lie one word above their registers:
// the check compares in register numbers, and the page gives the
// variables' own addresses.
TEST(LayoutCheckTest, AConversionWithOffsetIsSound) {
  testing_support::ScratchDir dir;
  fs::copy_file(fs::path(TEST_SOURCE_DIR) / "trevanta/fixtures/golden/PLANT.zef",
                dir.path() / "PLANT.zef");
  std::vector<std::string> args = convertArguments("PLANT");
  args.push_back("-offset");
  const auto result = testing_support::runConverter(args, dir.path());
  ASSERT_EQ(result.status, 0) << result.out;
  const fs::path folder = dir.path() / "PLANT";
  EXPECT_EQ(joined(checkLayout(readConversionOutputs(folder, {"unitpro.xef"}, 1))), "");

  // The blocks take 13 + 13 + 8 + 12 + 12 + 4 + 8 + 4 = 74 words of a run of
  // 76 that ends at the top register 1800: the CPU's health block is
  // registers 1725..1737, declared from %MW1726.
  EXPECT_NE(testing_support::readFile(folder / "unitpro.xef")
                .find("typeName=\"HVX6_Health\" topologicalAddress=\"%MW1726\""),
            std::string::npos);
  const std::string page = testing_support::readFile(folder / "conversion_report.html");
  EXPECT_NE(page.find("Nothing needs attention."), std::string::npos);
  EXPECT_NE(page.find("<td><code>%MW1726..%MW1738</code></td>"), std::string::npos);
}

}  // namespace
}  // namespace trevanta
