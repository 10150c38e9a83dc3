/*
 * Runs mergeProject on small projects given as lists of lines and compares the modified project,
 * the console text, the remarks and the rewrites told to a sink with the expected ones. The base
 * fixture sets up two heads with one rack each and one module, so every rewritten address can be
 * worked out by hand; derived fixtures add the generated XML files that the merge inserts. A test
 * first changes the plant, the line numbers or the sink, then calls merge(), which writes, merges
 * and reads back the files in the working folder. Two tests call the functions for single lines
 * directly.
 */
#include "trevanta/merge/project_merge.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fatal.h"
#include "trevanta/fixed_sources.h"
#include "trevanta/merge/relocation.h"
#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

using Lines = std::vector<std::string>;
using testing::crlf;

// The left operand is taken by value, so a copy grows and the caller's list stays as it was. A
// braced list cannot be an operand of +, which is why literal pieces are written as Lines{...}
// where they are joined.
Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ProjectMergeTest : public testing::StepFixture {
 protected:
  // These values fix the addresses expected for status words. A node with a rack gets the word
  // after the rack's dioInBlockStart: node 3 of head 0 gives 500 + 1 = %MW501, node 5 of head 1
  // gives 700 + 1 = %MW701. A node without a rack gets totalNum4x itself, %MW1800.
  ProjectMergeTest() {
    plant().addressSpaces.totalNum4x = 1800;
    // Head 0 (slot 2) has a rack at node 3, head 1 (slot 3) one at node 5.
    plant().heads.nomCount = 1;
    plant().heads[0].position = 2;
    // Rack entries and modules are counted from 1, so the one entry added here is racks[0][1] and
    // the first module is modules[1].
    testing::addEntries(plant().racks[0], 1);
    plant().racks[0][1].headSlotLocation = 2;
    plant().racks[0][1].targetDrop = 3;
    plant().racks[0][1].dioInBlockStart = 500;
    plant().heads[1].position = 3;
    testing::addEntries(plant().racks[1], 1);
    plant().racks[1][1].headSlotLocation = 3;
    plant().racks[1][1].targetDrop = 5;
    plant().racks[1][1].dioInBlockStart = 700;
    Module& module = plant().modules.add();
    module.topoAddress = "\\2.5\\1.3";
    // The offsets are the flat numbers of channel 1, so channel c is offset + c - 1. %IW\2.5\1.3.2
    // becomes %IW101, %QW\2.5\1.3.3 becomes %MW202 and %Q\2.5\1.3.1 becomes %M200.
    module.inputRefOffset = 100;
    module.outputRefOffset = 200;
  }

  // The working folder's name as the progress lines show it.
  std::string full(const std::string& file) { return folder().string() + "/" + file; }

  // Merges `project` and returns the modified project.
  std::string merge(const Lines& project) {
    // The second argument is the folder's name with its slash, the same text that full() puts
    // before a file name in the expected progress lines.
    files().folder = WorkFolder(folder(), folder().string() + "/");
    writeFile("unitpro.xef", crlf(project));
    // ASSERT_TRUE returns without a value and so cannot stand in a function that returns a string.
    // A failed open is reported here and the merge still runs.
    EXPECT_TRUE(files().project.open(folder() / "unitpro.xef"));
    EXPECT_TRUE(files().modified.open(folder() / "m_unitpro.xef"));
    mergeProject(files().project, files().modified, console(), plant(), registers(), lines(),
                 sections(), generatedSources(files().folder), remarks_, relocations_);
    // The modified project has to be closed before it is read back, or text still in its buffer
    // would be missing from the result. Closing both also lets a test call merge() again in a loop
    // with the same file names.
    files().project.close();
    files().modified.close();
    return readFile(folder() / "m_unitpro.xef");
  }

  // Told of every rewrite of located I/O, when a test sets it.
  RelocationSink* relocations_ = nullptr;
  // What the merge remarked.
  Remarks remarks_;
};

TEST_F(ProjectMergeTest, StatusWordsOfModbusPlusNodes) {
  struct Case {
    const char* line;
    const char* rewritten;
  };
  // Each head has a block of 64 status words, one per node: node n is %SW(340 + n) on head 0,
  // %SW(405 + n) on head 1 and %SW(470 + n) on the next. %SW410 is therefore node 5 of head 1. The
  // words around the blocks, 340, 405, 470 and 535, stay as written. Lower case and leading zeros
  // are accepted, references that touch are both rewritten, and %SW without digits directly after
  // it is left alone.
  const Case cases[] = {
      {"a := %SW343;", "a := %MW501;"},
      {"%SW341 %SW600", "%MW1800 %SW600"},  // no rack at node 1; 600 is no node word
      {"%sw0343", "%MW501"},
      {"%SW410 %SW408", "%MW701 %MW1800"},  // head 1 has node 5, only head 0 has node 3
      {"%SW404 %SW406 %SW471 %SW534", "%MW1800 %MW1800 %MW1800 %MW1800"},
      {"%SW340 %SW405 %SW470 %SW535", "%SW340 %SW405 %SW470 %SW535"},
      {"%SW343%SW343", "%MW501%MW501"},
      {"%SW %SWx 100%SW", "%SW %SWx 100%SW"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(rewriteStatusWords(plant(), c.line), c.rewritten) << c.line;
}

std::string describe(const Remark& remark) {
  return remark.place + "|" + std::to_string(remark.line) + "|" + remark.text + "|" + remark.why;
}

// A status word of a node without a rack is remarked once per number, a
// module without a module identifier once, unless a later module of its
// drop takes its slot.
TEST_F(ProjectMergeTest, WordsThatNothingServesAreRemarked) {
  // The reservation gives %MW1800 an owner, and the remark on a status word sent there names that
  // owner as the one whose word the program now reads.
  registers().reserve("Program Section: Main", 1800, 1);
  plant().dioDrops.add().dropNumber = 5;
  // This module keeps its moduleID unset, which makes it one without a module identifier. It is
  // filled in completely before the loop adds more modules, and the last one is reached by index
  // afterwards, so no reference taken before an add() is used after it.
  Module& generic = plant().modules[1];  // \2.5\1.3, inputs from %IW100
  generic.partNumber = "GENIO";
  generic.position = 3;
  generic.inputNumber = 4;
  generic.dioDropRecord = 1;
  generic.line = 40;
  for (const char* topo : {"\\2.5\\1.4", "\\2.5\\2.4"}) {
    Module& module = plant().modules.add();
    module.topoAddress = topo;
    module.partNumber = "GENIO";
    module.position = 4;
    module.outputNumber = 2;
    module.outputRefOffset = 17;
    module.dioDropRecord = 1;
  }
  // modules[2] (\2.5\1.4) and modules[3] (\2.5\2.4) share position 4 and drop record 1. The later
  // one has an identifier and takes the slot, so the reference to \2.5\1.4 in the third line
  // brings no remark, although modules[2] has no identifier of its own.
  plant().modules[3].moduleID = 66;  // rack 2's module takes slot 4
  // %SW341 stands here three times, twice in the first line (once as %sw0341) and once in the
  // third, and yields one remark with the count 3. %SW343 is served by a rack and yields none. The
  // two %IW references to \2.5\1.3 are counted together for their module.
  merge({"a := %SW341 + %sw0341;", "b := %SW408 + %IW\\2.5\\1.3.1;",
         "c := %SW343 + %SW341 + %IW\\2.5\\1.3.2 + %QW\\2.5\\1.4.1;"});

  const std::string top =
      " to %MW1800 (the CPU's highest %MW register), a word that no generated section writes; "
      "the register list gives that word to Program Section: Main: the program now reads that "
      "word of the project's as the node's status";
  std::vector<std::string> remarks;
  for (const Remark& remark : remarks_) remarks.push_back(describe(remark));
  // A status word's remark carries the line of its first reference in the project: 1 for %SW341, 2
  // for %SW408. The module's remark carries 40, the line stored in the module, and follows the
  // status words.
  EXPECT_EQ(remarks,
            (Lines{"CPU Modbus Plus node 1|1|%SW341|the head has no QDIO rack at this node: 3 "
                   "references to it were rewritten" +
                       top,
                   "NOM(1) Modbus Plus node 3|2|%SW408|the head has no QDIO rack at this node: 1 "
                   "reference to it was rewritten" +
                       top,
                   "DIO drop 5 rack 1 slot 3|40|GENIO \\2.5\\1.3|the module has no module "
                   "identifier, so the rack's configuration block leaves its slot out: the device "
                   "does not serve it and no section code copies its data, so its inputs are "
                   "never written; 2 references to it were rewritten to flat addresses that "
                   "nothing serves"}));
}

TEST_F(ProjectMergeTest, SectionOrderCounter) {
  struct Case {
    const char* line;
    const char* renumbered;
    int64_t counter;
  };
  // The attribute counts only with a space before its name. The counter is then raised first and
  // its new value replaces what stands between the quotes, even nothing, so 4 gives "5". A line
  // without the attribute, or with a tab before it, leaves both line and counter alone.
  const Case cases[] = {
      {"<sectionDesc name=\"A\" SectionOrder=\"12\"></sectionDesc>",
       "<sectionDesc name=\"A\" SectionOrder=\"5\"></sectionDesc>", 5},
      {"<x SectionOrder=\"\">", "<x SectionOrder=\"5\">", 5},
      {"<x SectionOrder=7>", "<x SectionOrder=7>", 5},  // counted, not changed
      {"<sectionDesc name=\"A\"></sectionDesc>", "<sectionDesc name=\"A\"></sectionDesc>", 4},
      {"<x\tSectionOrder=\"3\">", "<x\tSectionOrder=\"3\">", 4},
  };
  for (const Case& c : cases) {
    int64_t counter = 4;
    EXPECT_EQ(renumberSection(counter, c.line), c.renumbered) << c.line;
    EXPECT_EQ(counter, c.counter) << c.line;
  }
}

// The NOM modules, the DIO bus and the Modbus Plus networks go; the CPU's
// parameter words and module line change. A project without a data block
// or a MAST task gets no insertion.
TEST_F(ProjectMergeTest, HardwareAndNetworks) {
  lines().headItemLine[0] = 6;
  lines().headItemLine[1] = 11;
  lines().headItemLine[2] = 17;
  lines().cpuParamLine1 = 8;
  lines().cpuParamLine2 = 9;
  const Lines project = {
      "<ZEFExchangeFile>",
      "\t<IOConf>",
      "\t\t<configQuantum>",
      "\t\t\t<IOMapBlock>",
      "\t\t\t\t<busQuantum busType=\"Local Quantum Bus\" busNumber=\"1\">",
      "\t\t\t\t\t<moduleQuantum subsetFlag=\"1\" other=\"x\">",  // line 6
      "\t\t\t\t\t\t<partItem family=\"Quantum\" partNumber=\"140CPU65160\"></partItem>",
      "\t\t\t\t\t\t<parameterWords parameterWordNumber=\"1\" "
      "parameterValue=\"200\"></parameterWords>",
      "\t\t\t\t\t\t<parameterWords parameterWordNumber=\"2\" "
      "parameterValue=\"3\"></parameterWords>",
      "\t\t\t\t\t</moduleQuantum>",
      "\t\t\t\t\t<moduleQuantum>",  // line 11
      "\t\t\t\t\t\t<partItem family=\"Communication\" partNumber=\"140NOM2XX00\"></partItem>",
      "\t\t\t\t\t</moduleQuantum>",
      "\t\t\t\t\t<moduleQuantum>",
      "\t\t\t\t\t\t<partItem family=\"Discrete\" partNumber=\"140DAI34000\"></partItem>",
      "\t\t\t\t\t</moduleQuantum>",
      "\t\t\t\t\t<moduleQuantum>",  // line 17
      "\t\t\t\t\t\t<partItem family=\"Communication\" partNumber=\"140NOM2XX00\"></partItem>",
      "\t\t\t\t\t</moduleQuantum>",
      "\t\t\t\t</busQuantum>",
      "\t\t\t\t<busQuantum busType=\"DIO bus\" busNumber=\"2\">",
      "\t\t\t\t\t<dropQuantum dropNumber=\"5\">",
      "\t\t\t\t\t</dropQuantum>",
      "\t\t\t\t</busQuantum>",
      "\t\t\t\t<busQuantum busType=\"RIO bus\" busNumber=\"3\">",
      "\t\t\t\t</busQuantum>",
      "\t\t\t</IOMapBlock>",
      "\t\t</configQuantum>",
      "\t</IOConf>",
      "\t<comm>",
      "\t\t<modbus name=\"Line\" timeValue=\"40\" inputFallBackMode=\"1\" "
      "networkFamily=\"NetworkFamily_ModbusPlus_Quantum\">",
      "\t\t\t<sqLineInput binBcd=\"0\" words=\"6\" reference=\"%MW400\"></sqLineInput>",
      "\t\t</modbus>",
      "\t\t<ethernet name=\"Net\" networkCatKey=\"Network_Ethernet_Quantum\"></ethernet>",
      "\t</comm>",
      "\t<STSource>a := %SW343 + %SW600 + %IW\\2.5\\1.3.1;</STSource>",
      "</ZEFExchangeFile>",
  };
  EXPECT_EQ(merge(project),
            crlf({
                "<ZEFExchangeFile>",
                "\t<IOConf>",
                "\t\t<configQuantum>",
                "\t\t\t<IOMapBlock>",
                "\t\t\t\t<busQuantum busType=\"Local Quantum Bus\" busNumber=\"1\">",
                "\t\t\t\t\t<moduleQuantum subsetFlag=\"0\" other=\"x\">",
                "\t\t\t\t\t\t<partItem family=\"Quantum\" partNumber=\"140CPU65160\"></partItem>",
                "\t\t\t\t\t\t<parameterWords parameterWordNumber=\"1\" "
                "parameterValue=\"72\"></parameterWords>",
                "\t\t\t\t\t\t<parameterWords parameterWordNumber=\"2\" "
                "parameterValue=\"0\"></parameterWords>",
                "\t\t\t\t\t</moduleQuantum>",
                "\t\t\t\t\t<moduleQuantum>",
                "\t\t\t\t\t\t<partItem family=\"Discrete\" partNumber=\"140DAI34000\"></partItem>",
                "\t\t\t\t\t</moduleQuantum>",
                "\t\t\t\t</busQuantum>",
                "\t\t\t\t<busQuantum busType=\"RIO bus\" busNumber=\"3\">",
                "\t\t\t\t</busQuantum>",
                "\t\t\t</IOMapBlock>",
                "\t\t</configQuantum>",
                "\t</IOConf>",
                "\t<comm>",
                "\t\t<ethernet name=\"Net\" networkCatKey=\"Network_Ethernet_Quantum\"></ethernet>",
                "\t</comm>",
                "\t<STSource>a := %MW501 + %SW600 + %IW100;</STSource>",
                "</ZEFExchangeFile>",
            }));
  // A progress line is printed per insertion, and this project offers no place for one. That is
  // also why the merge ends normally here with no QDIO files in the folder.
  EXPECT_EQ(consoleText(), "");
}

// What the run's sink hears: every reference rewritten or left as written in
// a line of the modified project, with its line as read, its kind and where
// it stands; references in dropped lines are not told.
struct SinkRecorder : RelocationSink {
  // Indexed with the numeric value of the reference's kind, so the names must stay in the order of
  // that enumeration.
  static constexpr const char* kKinds[] = {"I", "IW", "Q", "QW", "SW"};
  void relocated(const Relocation& r) override {
    // All fields are copied into one string at once, so a record does not depend on the relocation
    // after the call has returned.
    told.push_back(std::to_string(r.lineNumber) + "|" + std::string(r.line) + "|" +
                   kKinds[static_cast<int>(r.kind)] + "|" + std::string(r.place) + "|" +
                   std::string(r.group) + "|" + std::string(r.before) + "|" + std::string(r.after));
  }
  void leftAsWritten(const UnresolvedReference& r) override {
    left.push_back(std::to_string(r.lineNumber) + "|" + std::string(r.place) + "|" +
                   std::string(r.reference) + "|" + std::string(r.why));
  }
  Lines told;
  Lines left;
};

TEST_F(ProjectMergeTest, RewritesAreToldToTheRunsSink) {
  SinkRecorder recorder;
  relocations_ = &recorder;
  const std::string code =
      "\t<STSource>a := %SW343 + %IW\\2.5\\1.3.1 + %iw\\2.5\\1.3.2; %QW\\2.5\\1.3.3 := "
      "%I\\2.5\\1.3.9;</STSource>";
  merge({"<ZEFExchangeFile>", "\t<comm>",
         "\t\t<modbus name=\"Line\" a=\"1\" b=\"1\" "
         "networkFamily=\"NetworkFamily_ModbusPlus_Quantum\">",
         "\t\t\t<x reference=\"%IW\\2.5\\1.3.4 %IW\\9.9\\9.9.9\"></x>", "\t\t</modbus>",
         "\t</comm>", code, "\t<x v=\"%IW\\9.9\\9.9.1\"></x>", "</ZEFExchangeFile>"});
  const std::string at = "7|" + code + "|";
  // Within a line the order is not that of the text: the status word comes first, then the module
  // references by kind (I, IW, QW), each kind from left to right. %I\2.5\1.3.9 is last in the text
  // but told second. The lower case of %iw is kept in the new address, whereas an output word
  // changes its prefix from %QW to %MW.
  EXPECT_EQ(recorder.told, (Lines{at + "SW|STSource|STSource|%SW343|%MW501",
                                  at + "I|STSource|STSource|%I\\2.5\\1.3.9|%I108",
                                  at + "IW|STSource|STSource|%IW\\2.5\\1.3.1|%IW100",
                                  at + "IW|STSource|STSource|%iw\\2.5\\1.3.2|%iw101",
                                  at + "QW|STSource|STSource|%QW\\2.5\\1.3.3|%MW202"}));
  EXPECT_EQ(recorder.left,
            (Lines{"8|x|%IW\\9.9\\9.9.1|no module of the DIO drops has this topological address"}));
}

// A line of a function block's code opens no element: its rewrites stand
// in the function block, until the block closes. An "=" inside a section's
// name is part of the name.
TEST_F(ProjectMergeTest, RewritesInAFunctionBlockAndInASectionNamedWithEquals) {
  SinkRecorder recorder;
  relocations_ = &recorder;
  const std::string fbCode = "\t%QW\\2.5\\1.3.3 := %IW\\2.5\\1.3.1;";
  const std::string after = "\t<x v=\"%IW\\2.5\\1.3.2\"></x>";
  const std::string sectionCode = "b := %I\\2.5\\1.3.9 = 1;</STSource>";
  merge({"<ZEFExchangeFile>", "\t<FBSource nameOfFBType=\"Pump_FB\" version=\"1.01\">",
         "\t\t<inputParameters>", "\t\t\t<variables name=\"Cmd\" typeName=\"INT\">",
         "\t\t\t</variables>", "\t\t</inputParameters>", "\t\t<FBProgram name=\"Main\">",
         "\t\t\t<STSource>IF Cmd = 1 THEN", fbCode, "END_IF;</STSource>", "\t\t</FBProgram>",
         "\t</FBSource>", after, "\t<program>",
         "\t\t<identProgram name=\"Mix=2\" type=\"section\" task=\"MAST\"></identProgram>",
         "\t\t<STSource>a := 1;", sectionCode, "\t</program>", "</ZEFExchangeFile>"});
  EXPECT_EQ(recorder.told, (Lines{"9|" + fbCode + "|IW|Pump_FB|Pump_FB|%IW\\2.5\\1.3.1|%IW100",
                                  "9|" + fbCode + "|QW|Pump_FB|Pump_FB|%QW\\2.5\\1.3.3|%MW202",
                                  "13|" + after + "|IW|x|x|%IW\\2.5\\1.3.2|%IW101",
                                  "17|" + sectionCode + "|I|Mix=2|Mix=2|%I\\2.5\\1.3.9|%I108"}));
}

// A project with many rewrites: they reach the sink from the notes' own
// thread a batch at a time, all of them, in the order of the lines, each
// with the place it stands in (the place changes with every line, within
// batches and between them). A sink that does not read the lines is told
// none.
TEST_F(ProjectMergeTest, ManyRewritesAreAllToldInOrder) {
  struct Told : RelocationSink {
    explicit Told(bool lines) : lines_(lines) {}
    void relocated(const Relocation& r) override {
      told.push_back(std::to_string(r.lineNumber) + "|" + std::string(r.line) + "|" +
                     std::string(r.place) + "|" + std::string(r.group) + "|" +
                     std::string(r.before) + "|" + std::string(r.after));
    }
    // With false the line's text arrives empty, while its number, place and addresses are told as
    // before.
    bool readsLines() const override { return lines_; }
    bool lines_;
    Lines told;
  };
  constexpr int kVariables = 40000;
  Lines project = {"<ZEFExchangeFile>"};
  for (int v = 1; v <= kVariables; ++v) {
    // The channels run through 1 to 50 again and again: v = 49 gives channel 50, which becomes
    // %IW149, and v = 50 gives channel 1, which becomes %IW100.
    project.push_back("\t<variables name=\"V" + std::to_string(v) +
                      "\" typeName=\"INT\" topologicalAddress=\"%IW\\2.5\\1.3." +
                      std::to_string(v % 50 + 1) + "\"></variables>");
  }
  project.push_back("</ZEFExchangeFile>");
  for (const bool lines : {true, false}) {
    Told sink(lines);
    relocations_ = &sink;
    merge(project);
    // The count has to be right before the loop below indexes the list. The ASSERT in that loop
    // stops at the first wrong entry, where an EXPECT could report tens of thousands.
    ASSERT_EQ(sink.told.size(), size_t{kVariables}) << lines;
    for (int v = 1; v <= kVariables; ++v) {
      const std::string channel = std::to_string(v % 50 + 1);
      // Channel c of the module with input offset 100 is %IW(100 + c - 1).
      const std::string expected = std::to_string(v + 1) + "|" + (lines ? project[v] : "") + "|V" +
                                   std::to_string(v) + "|Variables|%IW\\2.5\\1.3." + channel +
                                   "|%IW" + std::to_string(99 + v % 50 + 1);
      ASSERT_EQ(sink.told[static_cast<size_t>(v - 1)], expected) << lines;
    }
  }
}

// A sink that fails (a CSV that cannot be written) ends the merge with its
// fatal report, however far the notes' thread has got.
TEST_F(ProjectMergeTest, AFailingSinkEndsTheMerge) {
  struct Failing : RelocationSink {
    void relocated(const Relocation&) override {
      // common::fatal throws out of the sink's call, in the middle of the 40000 references that
      // the project offers.
      if (++told == 3000) common::fatal(common::FatalKind::FileIO, "write relocations.csv");
    }
    int told = 0;
  };
  Lines project = {"<ZEFExchangeFile>"};
  for (int line = 0; line < 40000; ++line) project.push_back("\t<x v=\"%IW\\2.5\\1.3.1\"></x>");
  project.push_back("</ZEFExchangeFile>");
  Failing sink;
  relocations_ = &sink;
  try {
    merge(project);
    FAIL() << "the failure was not told";
  } catch (const common::FatalError& failure) {
    EXPECT_EQ(failure.report(), "FATAL: file I/O error: write relocations.csv");
  }
  // The count stays at 3000, so the sink is not called again once it has thrown. It is a plain int
  // counted up on the notes' thread, and reading it here relies on that thread being finished by
  // the time merge() throws.
  EXPECT_EQ(sink.told, 3000);
}

TEST_F(ProjectMergeTest, TheFirstCpuParameterWordLosesBitSeven) {
  // Bit seven is worth 128: 200 - 128 = 72 and 255 - 128 = 127, while 5 does not have the bit and
  // stays. An empty value is read as 0 and written as 0.
  const std::pair<const char*, const char*> cases[] = {
      {"200", "72"}, {"5", "5"}, {"128", "0"}, {"255", "127"}, {"", "0"}};
  for (const auto& [value, cleared] : cases) {
    lines().cpuParamLine1 = 2;
    const std::string line = "<parameterWords parameterWordNumber=\"1\" parameterValue=\"";
    EXPECT_EQ(merge({"<modData>", line + value + "\"></parameterWords>"}),
              crlf({"<modData>", line + cleared + "\"></parameterWords>"}))
        << value;
  }
}

// Adds the three generated files that the merge inserts when it meets a data block. They hold 2, 1
// and 2 lines, which are copied unchanged and give the counts in the progress lines.
class DataBlockMergeTest : public ProjectMergeTest {
 protected:
  DataBlockMergeTest() {
    writeFile("QDIO_DDT.xml", crlf({"\t<DDTSource DDTName=\"HVX6_Health\">", "\t</DDTSource>"}));
    writeFile("QDIO_FB.xml", crlf({"\t<FBSource nameOfFBType=\"HVX6_Watchdog\"></FBSource>"}));
    writeFile("QDIO_VARS.xml", crlf({kFirstVariable, kSecondVariable}));
  }
  static constexpr const char* kFirstVariable =
      "\t\t<variables name=\"V1\" typeName=\"HVX6_Health\" "
      "topologicalAddress=\"%MW986\"></variables>";
  static constexpr const char* kSecondVariable =
      "\t\t<variables name=\"V2\" typeName=\"INT\" topologicalAddress=\"%MW999\"></variables>";
};

TEST_F(DataBlockMergeTest, TypesAndBlocksBeforeTheDataBlockAndVariablesAtItsEnd) {
  struct Case {
    Lines dataBlock;
    Lines merged;
  };
  // In the first case the project's own variable is relocated like any other line and stays ahead
  // of the inserted ones. In the second the data block opens and closes on one line, which has to
  // be split in two so that the variables can stand between the tags.
  const Case cases[] = {
      {{"\t<dataBlock>",
        "\t\t<variables name=\"A\" typeName=\"INT\" topologicalAddress=\"%IW\\2.5\\1.3.2\">",
        "\t\t</variables>", "\t</dataBlock>"},
       {"\t<dataBlock>",
        "\t\t<variables name=\"A\" typeName=\"INT\" topologicalAddress=\"%IW101\">",
        "\t\t</variables>", kFirstVariable, kSecondVariable, "\t</dataBlock>"}},
      {{"\t<dataBlock></dataBlock>"},
       {"\t<dataBlock>", kFirstVariable, kSecondVariable, "\t</dataBlock>"}},
  };
  for (const Case& c : cases) {
    clearConsole();
    EXPECT_EQ(
        merge(Lines{"<ZEFExchangeFile>"} + c.dataBlock + Lines{"</ZEFExchangeFile>"}),
        crlf(Lines{"<ZEFExchangeFile>", "\t<DDTSource DDTName=\"HVX6_Health\">", "\t</DDTSource>",
                   "\t<FBSource nameOfFBType=\"HVX6_Watchdog\"></FBSource>"} +
             c.merged + Lines{"</ZEFExchangeFile>"}));
    // The number in brackets counts the lines copied, not the elements: the one data type gives 2.
    // The same three lines are printed for every case, hence the clearing of the console at the
    // top of the loop.
    EXPECT_EQ(consoleText(),
              crlf({"   Insert Device Data Types...    " + full("QDIO_DDT.xml") + "     (2)",
                    "   Insert Function Blocks...      " + full("QDIO_FB.xml") + "     (1)",
                    "   Insert variables...            " + full("QDIO_VARS.xml") + "     (2)"}));
  }
}

TEST_F(DataBlockMergeTest, AMissingSourceFileEndsTheRunWithTheFatalReport) {
  // The fixture has already written the file, so it is taken away again. A source is needed only
  // when the merge reaches the place for it, so the project must have a data block for this one to
  // be missed.
  std::filesystem::remove(folder() / "QDIO_FB.xml");
  try {
    merge({"\t<dataBlock>", "\t</dataBlock>"});
    FAIL() << "no fatal report";
  } catch (const common::FatalError& error) {
    EXPECT_EQ(error.kind(), common::FatalKind::FileNotFound);
    EXPECT_NE(error.report().find(full("QDIO_FB.xml")), std::string::npos) << error.report();
  }
}

// Section descriptions and sections: two config, one input and two output
// sections are generated; the MAST task has three sections and a
// subroutine, and a FAST task has one section placed after the MAST ones.
class SectionMergeTest : public ProjectMergeTest {
 protected:
  // The names in the header lists and in the files have to agree: the lists supply the section
  // descriptions of the MAST task, the files the program sections themselves. The files carry the
  // order 0, which the merge replaces with the running number.
  SectionMergeTest() {
    SectionHeaders& headers = sections();
    headers.config.add("CFG_A");
    headers.config.add("CFG_B");
    headers.input.add("IN_A");
    headers.output.add("OUT_A");
    headers.output.add("OUT_B");
    writeFile("QDIO_CONFIG.xml", crlf(section("CFG_A", "0") + section("CFG_B", "0")));
    writeFile("QDIO_INPUTS.xml", crlf(section("IN_A", "0")));
    writeFile("QDIO_OUTPUTS.xml", crlf(section("OUT_A", "0") + section("OUT_B", "0")));
  }
  static std::string header(const std::string& name, const std::string& order = "0") {
    return "\t\t\t\t<sectionDesc name=\"" + name + "\" SectionOrder=\"" + order +
           "\"></sectionDesc>";
  }
  static Lines section(const std::string& name, const std::string& order,
                       const std::string& task = "MAST") {
    // Every section is exactly three lines with identProgram as the second. The line counts in the
    // progress lines and the index used in TheSinkHearsWhereEachReferenceStands depend on that.
    return {"\t<program>",
            "\t\t<identProgram name=\"" + name + "\" type=\"section\" task=\"" + task +
                "\" SectionOrder=\"" + order + "\"></identProgram>",
            "\t</program>"};
  }

  // The project up to the FAST section and what the merge makes of it.
  const Lines project_ = Lines{"<ZEFExchangeFile>",
                               "\t<logicConf>",
                               "\t\t<resource resName=\"R\">",
                               "\t\t\t<taskDesc task=\"MAST\" taskType=\"cyclic\">",
                               header("S1", "1"),
                               header("S2", "2"),
                               header("S3", "3"),
                               "\t\t\t\t<SRDesc name=\"SR1\"></SRDesc>",
                               "\t\t\t</taskDesc>",
                               "\t\t\t<taskDesc task=\"FAST\" taskType=\"periodic\">",
                               header("F1", "1"),
                               "\t\t\t</taskDesc>",
                               "\t\t\t<FMDesc name=\"Functional Project\" FMId=\"ROOT\"></FMDesc>",
                               "\t\t</resource>",
                               "\t</logicConf>"} +
                         section("S1", "1") + section("S2", "2") + section("S3", "3") +
                         section("F1", "1", "FAST");
  // The MAST task is numbered in one run: the config sections get 1 and 2, the input section 3, S1
  // to S3 move from 1..3 to 4..6, and the output sections get 7 and 8, ahead of the subroutine's
  // description. A description and its program section must end up with the same number. F1
  // belongs to the FAST task and keeps its 1.
  const Lines merged_ = Lines{"<ZEFExchangeFile>",
                              "\t<logicConf>",
                              "\t\t<resource resName=\"R\">",
                              "\t\t\t<taskDesc task=\"MAST\" taskType=\"cyclic\">",
                              header("CFG_A", "1"),
                              header("CFG_B", "2"),
                              header("IN_A", "3"),
                              header("S1", "4"),
                              header("S2", "5"),
                              header("S3", "6"),
                              header("OUT_A", "7"),
                              header("OUT_B", "8"),
                              "\t\t\t\t<SRDesc name=\"SR1\"></SRDesc>",
                              "\t\t\t</taskDesc>",
                              "\t\t\t<taskDesc task=\"FAST\" taskType=\"periodic\">",
                              header("F1", "1"),
                              "\t\t\t</taskDesc>",
                              "\t\t\t<FMDesc name=\"Functional Project\" FMId=\"ROOT\"></FMDesc>",
                              "\t\t</resource>",
                              "\t</logicConf>"} +
                        section("CFG_A", "1") + section("CFG_B", "2") + section("IN_A", "3") +
                        section("S1", "4") + section("S2", "5") + section("S3", "6") +
                        section("F1", "1", "FAST");
  // These come after F1 in the file, yet their numbers go on from the 6 of S3, because a FAST
  // section does not advance the MAST count. They are kept apart from merged_ since their place
  // depends on what follows the programs.
  const Lines outputs_ = section("OUT_A", "7") + section("OUT_B", "8");
};

// A rewrite stands in the program section of its line, else in the
// variable whose element holds it (counted under "Variables"), else in the
// element its line opens.
TEST_F(SectionMergeTest, TheSinkHearsWhereEachReferenceStands) {
  SinkRecorder recorder;
  relocations_ = &recorder;
  const std::string variable =
      "\t<variables name=\"Flow\" typeName=\"INT\" topologicalAddress=\"%IW\\2.5\\1.3.2\">";
  const std::string comment = "\t\t<comment>was %I\\2.5\\1.3.1</comment>";
  const std::string code = "\t\t<STSource>x := %QW\\2.5\\1.3.3 + %SW343;</STSource>";
  const std::string screen = "\t\t<x v=\"%Q\\2.5\\1.3.1\"></x>";
  Lines project = project_;
  project.insert(project.begin() + 1, {variable, comment, "\t</variables>"});
  project.insert(project.begin() + 20, code);  // in section S1, after its identProgram line
  project = project +
            Lines{"\t<IOScreen version=\"V1.0\">", screen, "\t</IOScreen>", "</ZEFExchangeFile>"};
  ASSERT_EQ(project[19], section("S1", "1")[1]);
  merge(project);
  EXPECT_EQ(recorder.told, (Lines{"2|" + variable + "|IW|Flow|Variables|%IW\\2.5\\1.3.2|%IW101",
                                  "3|" + comment + "|I|Flow|Variables|%I\\2.5\\1.3.1|%I100",
                                  "21|" + code + "|SW|S1|S1|%SW343|%MW501",
                                  "21|" + code + "|QW|S1|S1|%QW\\2.5\\1.3.3|%MW202",
                                  "33|" + screen + "|Q|x|x|%Q\\2.5\\1.3.1|%M200"}));
  EXPECT_TRUE(recorder.left.empty());
}

TEST_F(SectionMergeTest, OutputSectionsGoBeforeTheFirstSubroutineOrTheScreens) {
  const Lines subroutine = {
      "\t<program>", "\t\t<identProgram name=\"SR1\" type=\"SR\" task=\"MAST\"></identProgram>",
      "\t\t<STSource>b := %SW410;</STSource>", "\t</program>"};
  // The lines after the inserted output sections are still rewritten: %SW410 is node 5 of head 1
  // and becomes %MW701.
  const Lines subroutineMerged = {
      "\t<program>", "\t\t<identProgram name=\"SR1\" type=\"SR\" task=\"MAST\"></identProgram>",
      "\t\t<STSource>b := %MW701;</STSource>", "\t</program>"};
  const Lines table = {"\t<animationTable name=\"T\">", "\t</animationTable>"};
  const Lines screen = {"\t<IOScreen version=\"V1.0\">", "\t</IOScreen>"};
  const Lines documentation = {"\t<Documentation version=\"V1.0\">",
                               "\t\t<Station bDocumentationSave=\"0\"></Station>",
                               "\t</Documentation>"};
  const Lines settings = {"\t<settings>", "\t\t<entryvalue ident=\"a\" value=\"0\"></entryvalue>",
                          "\t</settings>"};
  const Lines end = {"</ZEFExchangeFile>"};
  struct Case {
    const char* what;
    Lines tail;
    Lines mergedTail;
    bool outputs = true;
  };
  // Every case starts from the same project and differs only in its tail. The output sections go
  // in once, before the first line that qualifies, so with a table and a screen they stand before
  // the table.
  const Case cases[] = {
      {"subroutine", subroutine + table + end, outputs_ + subroutineMerged + table + end},
      {"screen", screen + end, outputs_ + screen + end},
      {"table and screen", table + screen + end, outputs_ + table + screen + end},
      // Without subroutines, screens and tables: before what an export puts
      // after the programs, or else before the end of the file's root.
      {"documentation", documentation + settings + end, outputs_ + documentation + settings + end},
      {"settings", settings + end, outputs_ + settings + end},
      {"neither", end, outputs_ + end},
      // Names compared exactly.
      {"self-closing and other cases",
       Lines{"\t<Documentation/>", "\t<documentation>", "\t</documentation>", "\t<Settings>",
             "\t</Settings>", "\t</ZEFExchange>", "\t<ZEFExchangeFile>"} +
           end,
       Lines{"\t<Documentation/>", "\t<documentation>", "\t</documentation>", "\t<Settings>",
             "\t</Settings>", "\t</ZEFExchange>", "\t<ZEFExchangeFile>"} +
           outputs_ + end},
      // A file that ends before closing its root gets no output sections.
      {"no end", {}, {}, false},
  };
  for (const Case& c : cases) {
    clearConsole();
    EXPECT_EQ(merge(project_ + c.tail), crlf(merged_ + c.mergedTail)) << c.what;
    // The header lines count descriptions, the section lines count lines of the file: two config
    // sections show as (2) and then as (6).
    Lines console = {"   Insert  Config Section Headers...      (2)",
                     "   Insert  Input Section Headers...      (1)",
                     "   Insert Output Section Headers...      (2)",
                     "   Insert Config sections...      " + full("QDIO_CONFIG.xml") + "     (6)",
                     "   Insert Input sections...       " + full("QDIO_INPUTS.xml") + "     (3)"};
    // The headers of the output sections are inserted in the task description in every case. When
    // the root is never closed, just the sections and their progress line are absent.
    if (c.outputs) {
      console.push_back("   Insert Output sections...      " + full("QDIO_OUTPUTS.xml") +
                        "     (6)");
    }
    EXPECT_EQ(consoleText(), crlf(console)) << c.what;
  }
}

// The root element is the first element the file opens, whatever its name;
// the XML declaration, comments and document types before it do not count.
TEST_F(SectionMergeTest, OutputSectionsGoBeforeTheEndOfTheRootElement) {
  Lines project = project_;
  Lines merged = merged_;
  const Lines head = {"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
                      "<!-- exported project -->", "<!DOCTYPE FEFExchangeFile>", "",
                      "<FEFExchangeFile>"};
  // The opening line of the shared project is taken off both lists, because the root element
  // opened in head stands in for it.
  project.erase(project.begin());
  merged.erase(merged.begin());
  // The root here is FEFExchangeFile, so the closing tag of the other name is an ordinary line
  // that is copied through. The output sections follow it and stand directly before the tag that
  // really closes the root.
  const Lines end = {"</ZEFExchangeFile>", "</FEFExchangeFile>"};
  EXPECT_EQ(merge(head + project + end), crlf(head + merged + Lines{"</ZEFExchangeFile>"} +
                                              outputs_ + Lines{"</FEFExchangeFile>"}));
}

}  // namespace
}  // namespace trevanta
