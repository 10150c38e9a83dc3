#include "trevanta/review_files.h"

#include <gtest/gtest.h>

#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

struct StringSink : common::LineSink {
  // The text is a view, so it is copied to outlive the call.
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// Gives first word, count, use as its enum number, and owner: "10+1 2 Program Section: S". A free
// run has use 0 and an empty owner, which leaves a blank at the end.
std::string describe(const MapRun& run) {
  return std::to_string(run.first) + "+" + std::to_string(run.count) + " " +
         std::to_string(static_cast<int>(run.use)) + " " + run.owner;
}

std::string describe(const AttentionItem& item) {
  return std::string(attentionKindText(item.kind)) + "|" + item.place + "|" +
         std::to_string(item.line) + "|" + item.text + "|" + item.why;
}

std::string describe(const PeerCopRow& row) {
  return row.kind + "|" + std::to_string(row.node) + "|" + row.reference + "|" +
         std::to_string(row.words) + "|" + std::to_string(row.blockFirst);
}

std::string describe(const ModuleRow& row) {
  return std::to_string(row.drop) + "." + std::to_string(row.rack) + "." +
         std::to_string(row.slot) + " " + row.partNumber + " " + row.inputs.before + " " +
         row.inputs.after + " " + row.outputs.before + " " + row.outputs.after +
         (row.served ? "" : " not served");
}

template <typename T>
std::vector<std::string> described(const std::vector<T>& items) {
  std::vector<std::string> out;
  for (const T& item : items) out.push_back(describe(item));
  return out;
}

using Texts = std::vector<std::string>;

// A CPU port and one NOM head with Peer Cop entries of three kinds (two of
// them unused, of no words), a DIO
// drop of two racks whose slot 5 is used in both, and a register map with
// the project's words and the head's blocks.
class ReviewGatherTest : public testing::StepFixture {
 protected:
  // With every piece in place, the attention list has no entries about missing places, and the
  // tests see just the other kinds.
  static constexpr MergeOutcome kAllInPlace{.sectionHeaders = true,
                                            .variables = true,
                                            .configAndInputSections = true,
                                            .outputSections = true};

  ReviewGatherTest() {
    Plant& p = plant();
    p.addressSpaces.totalNum4x = 1100;
    p.slotLabels[1] = "CPU";
    p.slotLabels[3] = "NOM(1)";
    p.heads.nomCount = 1;
    p.heads[0].partNumber = "140CPU65160";
    p.heads[0].position = 1;
    NomHead& head = p.heads[1];
    head.partNumber = "140NOM21200";
    head.version = "2.2";
    head.position = 3;
    head.name = "Line";
    head.hvx6Ip = "10.0.0.31";
    head.hvx6Drop = 2;
    head.headIp = "10.0.0.20";
    head.healthBlockStart = 1000;
    head.specificInBlockStart = 1013;
    head.specificInBlockCount = 2;
    head.specificOutBlockStart = 1015;
    head.specificOutBlockCount = 1;
    head.specificIn[4] = {.words = 2,
                          .reference = "%MW",
                          .registerNumber = 40,
                          .blockStart = 1013,
                          .written = "%MW40",
                          .line = 77};
    // Unused entries: no words, with a reference and without a number.
    head.specificIn[6] = {.words = 0, .reference = "%MW", .registerNumber = 50, .written = "%MW50"};
    head.specificIn[7] = {.words = 0, .reference = "%IW", .written = "%IW", .line = 79};
    // A bit output reference the sections do not copy, and a global output
    // whose reference has no number of its own.
    head.specificOut[5] = {.words = 1,
                           .reference = "%Q",
                           .registerNumber = 9,
                           .blockStart = 1015,
                           .written = "%Q9",
                           .line = 78};
    head.globalOut = {.words = 3, .reference = "%M7", .written = "%M70", .line = 80};

    DioDrop& drop = p.dioDrops.add();
    drop.dropNumber = 6;
    drop.headSlotLocation = 3;
    Module& first = p.modules.add();
    first.topoAddress = "\\3.6\\1.5";  // rack 1, though 1.5 rounds to 2
    first.position = 5;
    first.partNumber = "140DII33000";
    first.catalogIndex = 5;
    first.dioDropRecord = 1;
    first.inputNumber = 4;  // 32 bits
    first.inputIsRegister = 1;
    first.inputRefOffset = 17;
    first.line = 60;
    Module& second = p.modules.add();
    second.topoAddress = "\\3.6\\2.5";
    second.position = 5;
    second.partNumber = "140DDO35300";
    second.catalogIndex = -1;
    second.dioDropRecord = 1;
    second.outputNumber = 3;  // two words
    second.outputRefOffset = 200;
    second.line = 90;

    RegisterMap& r = registers();
    r.reserve("Located variable: A", 1, 2);
    r.reserve("Located variable: B", 3, 1);
    r.reserve("Program Section: S", 10, 1);
    r.reserve("DIO bus_Drop6_Rack2_Slot2 140DDO35300", 200, 2);
    r.reserve("HVX6_Hs3_Hn2_Health", 1000, 13);
    r.reserve("QDIO_Hs3_Hn2_Node4_Specific_INPUTS", 1013, 2);
    r.reserve("QDIO_Hs3_Hn2_Node5_Specific_OUTPUTS", 1015, 1);
  }
};

TEST_F(ReviewGatherTest, TheReportHoldsTheMapTheHeadsAndWhatNeedsAttention) {
  StringSink csv;
  StringSink attentionCsv;
  AttentionList attention(attentionCsv);
  ReviewRecorder recorder(csv, attention, nullptr);
  recorder.leftAsWritten({235, "%IW\\3.9\\1.5.1",
                          "no module of the DIO drops has this topological "
                          "address",
                          "SpareInput"});
  const ReportData data = gatherReviewReport(
      "REVIEW.ZEF", plant(), registers(), recorder, {},
      {.layout = {{"QDIO_Hs3_Hn2_SI_Assign", "%IW101", "is also written by another section",
                   AttentionKind::WrittenTwice}},
       .wiring = {},
       .locatedOffset = 0},
      kAllInPlace, attention);

  EXPECT_EQ(data.archive, "REVIEW.ZEF");
  EXPECT_EQ(data.topRegister, 1100);
  EXPECT_EQ(described(data.map),
            (Texts{"1+3 1 Located variable: A and 1 more", "4+6 0 ", "10+1 2 Program Section: S",
                   "11+29 0 ", "40+2 11 NOM(1) Peer Cop Specific input, node 4", "42+158 0 ",
                   "200+2 3 DIO bus_Drop6_Rack2_Slot2 140DDO35300", "202+798 0 ",
                   "1000+13 4 HVX6_Hs3_Hn2_Health", "1013+2 5 QDIO_Hs3_Hn2_Node4_Specific_INPUTS",
                   "1015+1 6 QDIO_Hs3_Hn2_Node5_Specific_OUTPUTS", "1016+85 0 "}));

  ASSERT_EQ(data.heads.size(), 2u);
  EXPECT_EQ(data.heads[0].label, "CPU");
  EXPECT_TRUE(data.heads[0].blocks.empty());
  const HeadReport& nom = data.heads[1];
  EXPECT_EQ(nom.label, "NOM(1)");
  EXPECT_EQ(nom.deviceIp, "10.0.0.31");
  EXPECT_EQ(nom.deviceNode, 2);
  EXPECT_EQ(nom.headIp, "10.0.0.20");
  ASSERT_EQ(nom.blocks.size(), 3u);
  EXPECT_EQ(nom.blocks[0].use, WordUse::Health);
  EXPECT_EQ(nom.blocks[0].count, 13);
  EXPECT_EQ(nom.blocks[2].use, WordUse::SpecificOut);
  EXPECT_EQ(nom.blocks[2].first, 1015);
  EXPECT_EQ(
      described(nom.peerCop),
      (Texts{"Specific input|4|%MW40|2|1013", "Specific input|6|%MW50|0|0",
             "Specific input|7|%IW|0|0", "Specific output|5|%Q9|1|0", "Global output|0|%M70|3|0"}));
  // The module whose slot rack 2 takes is not served, and neither is the
  // one of no module identifier; their references were rewritten all the
  // same.
  EXPECT_EQ(described(nom.modules),
            (Texts{"6.1.5 140DII33000 %I\\3.6\\1.5 %I17..%I48   not served",
                   "6.2.5 140DDO35300   %QW\\3.6\\2.5 %MW200..%MW201 not served"}));

  // By kind: I/O lost, written twice, not read (the reference left as
  // written first, as the merge met it).
  const std::string replaced =
      "rack 2 slot 5 (140DDO35300) takes the same slot of the drop's node configuration, which "
      "holds 16 slots: this module gets no device entry and no section code, so its inputs are "
      "never written; its references are still rewritten, to words that nothing serves";
  const std::string unresolved =
      "left as written in the converted project: no module of the DIO drops has this "
      "topological address";
  EXPECT_EQ(
      described(data.attention),
      (Texts{"I/O lost|DIO drop 6 rack 1 slot 5|60|140DII33000 \\3.6\\1.5|" + replaced,
             "written twice|QDIO_Hs3_Hn2_SI_Assign|0|%IW101|is also written by another section",
             "not read|SpareInput|235|%IW\\3.9\\1.5.1|" + unresolved,
             "not read|NOM(1) Peer Cop Specific output, node 5|78|%Q9|a reference of this kind is "
             "not copied by the generated sections: not mapped",
             "not read|NOM(1) Peer Cop Global output|80|%M70|not a word or bit reference with a "
             "number and a word count: not mapped",
             "not read|DIO drop 6 rack 2 slot 5|90|140DDO35300|the module catalog does not know "
             "this part number: its description and I/O sizes are the project's own, "
             "unchecked"}));
  EXPECT_EQ(data.attentionCounts, (std::array<int64_t, kAttentionKinds>{1, 0, 1, 0, 4, 0}));
  // The file: the header, the reference as the merge met it, the rest by
  // kind; a field with a comma is quoted, an item without a line has none.
  ASSERT_EQ(attentionCsv.lines.size(), 7u);
  EXPECT_EQ(attentionCsv.lines[0], "kind,place,line,text,why");
  EXPECT_EQ(attentionCsv.lines[1], "not read,SpareInput,235,%IW\\3.9\\1.5.1," + unresolved);
  EXPECT_EQ(attentionCsv.lines[2],
            "I/O lost,DIO drop 6 rack 1 slot 5,60,140DII33000 \\3.6\\1.5,\"" + replaced + "\"");
  EXPECT_EQ(attentionCsv.lines[3],
            "written twice,QDIO_Hs3_Hn2_SI_Assign,,%IW101,is also written by another section");
  EXPECT_EQ(attentionCsv.lines[4],
            "not read,\"NOM(1) Peer Cop Specific output, node 5\",78,%Q9,a reference of this kind "
            "is not copied by the generated sections: not mapped");
}

// With -OFFSET the generated blocks stand one word higher on the map, each
// named with its head; the project's Peer Cop words (those of %MW
// references only) and the top register that status words now read are
// words of their own kinds. Each head tells its drops and the bits of its
// health block, at their declared addresses.
TEST_F(ReviewGatherTest, TheMapAndTheHeadsAtTheirDeclaredAddresses) {
  Plant& p = plant();
  p.heads[1].maintainInputs = 1;
  p.heads[1].globalOut = {.words = 2, .reference = "%MW", .registerNumber = 1099};
  testing::addEntries(p.racks[1], 1);
  NodeConfig& rack = p.racks[1][1];
  rack.headSlotLocation = 3;
  rack.hvx6Drop = 2;
  rack.targetDrop = 6;
  rack.holdup = 1000;
  rack.dioInBlockStart = 1016;
  Module& adapter = p.modules.add();
  adapter.topoAddress = "\\3.6\\1.1";
  adapter.position = 1;
  adapter.partNumber = "140CRA21XX0";
  adapter.catalogIndex = 3;
  adapter.dioDropRecord = 1;
  adapter.inputNumber = 4;
  StringSink csv;
  AttentionList attention(csv);
  const ReviewRecorder recorder(csv, attention, nullptr);
  MergeOutcome merged = kAllInPlace;
  merged.topRegisterReaders = {"%SW341", "%SW408"};
  const ReportData data =
      gatherReviewReport("REVIEW.ZEF", plant(), registers(), recorder, {},
                         {.layout = {}, .wiring = {}, .locatedOffset = 1}, merged, attention);

  std::vector<std::string> map;
  for (const MapRun& run : data.map) {
    map.push_back(describe(run) + (run.head.empty() ? "" : " @" + run.head));
  }
  // Word 1000 is free now; the global output's words 1099 and 1100 are Peer
  // Cop words, but 1100 is the status words' target as well.
  EXPECT_EQ(map,
            (Texts{"1+3 1 Located variable: A and 1 more", "4+6 0 ", "10+1 2 Program Section: S",
                   "11+29 0 ", "40+2 11 NOM(1) Peer Cop Specific input, node 4", "42+158 0 ",
                   "200+2 3 DIO bus_Drop6_Rack2_Slot2 140DDO35300", "202+799 0 ",
                   "1001+13 4 HVX6_Hs3_Hn2_Health @NOM(1)",
                   "1014+2 5 QDIO_Hs3_Hn2_Node4_Specific_INPUTS @NOM(1)",
                   "1016+1 6 QDIO_Hs3_Hn2_Node5_Specific_OUTPUTS @NOM(1)", "1017+82 0 ",
                   "1099+1 11 NOM(1) Peer Cop Global output", "1100+1 12 %SW341, %SW408"}));

  const HeadReport& nom = data.heads[1];
  EXPECT_EQ(nom.maintainInputs, 1);
  ASSERT_EQ(nom.drops.size(), 1u);
  const DropReport& drop = nom.drops[0];
  EXPECT_EQ(std::to_string(drop.drop) + "|" + std::to_string(drop.holdUpTime) + "|" +
                std::to_string(drop.holdUpSent) + "|" + drop.adapter + "|" + drop.adapterNow + "|" +
                std::to_string(drop.statusFirst) + "|" + drop.controlBlock,
            "6|1000|3|%IW\\3.6\\1.1||1017|QDIO_Hs3_Hn2_Rn6_Control");
  // Health at 1001: global inputs from 1001, specific outputs from 1005,
  // specific inputs from 1009, node n in bit n - 1 of the first word.
  std::vector<std::string> health;
  for (const HealthNode& node : nom.healthNodes) {
    health.push_back(std::to_string(node.node) + "|" + node.belongsTo + "|" + node.globalInput +
                     "|" + node.specificOutput + "|" + node.specificInput);
  }
  EXPECT_EQ(health,
            (Texts{"4|Peer Cop specific input|||%MW1009.3",
                   "5|Peer Cop specific output||%MW1005.4|", "6|DIO drop 6||%MW1005.5|%MW1009.5"}));
  EXPECT_EQ(nom.watchdogWord, 1013);
  EXPECT_TRUE(data.heads[0].drops.empty());
  EXPECT_TRUE(data.heads[0].healthNodes.empty());
}

// The wiring check's findings go under attention, but not those on a module
// that the report names as not served already: one whose slot a rack 2
// module takes, one whose module identifier is 0.
TEST_F(ReviewGatherTest, WiringFindingsOnServedModulesOnly) {
  plant().modules[1].moduleID = 27;  // not served for its slot alone
  Module& served = plant().modules.add();
  served.topoAddress = "\\3.6\\1.4";
  served.position = 4;
  served.partNumber = "140DDI35300";
  served.catalogIndex = 7;
  served.moduleID = 27;
  served.dioDropRecord = 1;
  served.inputNumber = 4;
  served.inputIsRegister = 1;
  served.inputRefOffset = 50;
  EXPECT_EQ(modulesNotServed(plant()), (Texts{"\\3.6\\1.5", "\\3.6\\2.5"}));

  const std::string notWritten = "which no generated input section writes";
  auto finding = [](WiringFault fault, std::string subject, std::string address, int64_t line,
                    int64_t times, std::string place, std::string why, std::string module) {
    WiringFinding f;
    f.fault = fault;
    f.subject = std::move(subject);
    f.address = std::move(address);
    f.line = line;
    f.times = times;
    f.place = std::move(place);
    f.why = std::move(why);
    f.module = std::move(module);
    return f;
  };
  ReviewChecks checks;
  checks.wiring = {
      finding(WiringFault::MissingSection, "QDIO_Hs3_Hn2_Rn6_Input_Assign", "", 0, 0, "",
              "which the project does not hold", ""),
      finding(WiringFault::InputNotWritten, "%I\\3.6\\1.5.3", "%I19", 40, 1, "Guard", notWritten,
              "\\3.6\\1.5"),
      finding(WiringFault::OutputNotRead, "%QW\\3.6\\2.5.1", "%MW200", 41, 1, "Valve",
              "which no generated output section reads", "\\3.6\\2.5"),
      finding(WiringFault::InputNotWritten, "%I\\3.6\\1.4.2", "%I51", 42, 3, "Guard", notWritten,
              "\\3.6\\1.4"),
      finding(WiringFault::OtherModule, "%I\\3.6\\1.4.3", "%I17", 43, 1, "Guard",
              "which is not one of the module's", "\\3.6\\1.4"),
  };

  StringSink csv;
  AttentionList attention(csv);
  const ReviewRecorder recorder(csv, attention, nullptr);
  const Texts items = described(gatherReviewReport("REVIEW.ZEF", plant(), registers(), recorder, {},
                                                   checks, kAllInPlace, attention)
                                    .attention);
  // I/O lost: the module whose slot rack 2 takes, the missing section, the
  // input that nothing writes; then the rewrite onto another module's words.
  ASSERT_GE(items.size(), 4u);
  EXPECT_TRUE(items[0].starts_with("I/O lost|DIO drop 6 rack 1 slot 5|60|")) << items[0];
  EXPECT_EQ(Texts(items.begin() + 1, items.begin() + 4),
            (Texts{"I/O lost|MAST task|0|QDIO_Hs3_Hn2_Rn6_Input_Assign|the MAST task lists this "
                   "section, which the project does not hold",
                   "I/O lost|Guard|42|%I\\3.6\\1.4.2|became %I51, " + notWritten + " (3 times)",
                   "I/O miswired|Guard|43|%I\\3.6\\1.4.3|became %I17, which is not one of the "
                   "module's"}));
}

// Generated pieces that the project had no place for come first: they are
// not in the converted project at all.
TEST_F(ReviewGatherTest, PiecesWithoutAPlaceComeFirst) {
  StringSink csv;
  AttentionList attention(csv);
  const ReviewRecorder recorder(csv, attention, nullptr);
  const ReportData data = gatherReviewReport("REVIEW.ZEF", plant(), registers(), recorder, {}, {},
                                             {.sectionHeaders = true,
                                              .variables = false,
                                              .configAndInputSections = false,
                                              .outputSections = true},
                                             attention);
  ASSERT_GE(data.attention.size(), 2u);
  EXPECT_EQ(data.attention[0].place + "|" + data.attention[0].text, "dataBlock|QDIO_VARS.xml");
  EXPECT_EQ(data.attention[1].place + "|" + data.attention[1].text,
            "logicConf|QDIO_CONFIG.xml, QDIO_INPUTS.xml");
  EXPECT_NE(data.attention[2].place, "MAST task");

  // Without any generated block there is nothing to miss.
  plant().heads[1].healthBlockStart = 0;
  AttentionList again(csv);
  EXPECT_EQ(gatherReviewReport("REVIEW.ZEF", plant(), registers(), recorder, {}, {}, {}, again)
                .attention.front()
                .place,
            "DIO drop 6 rack 1 slot 5");
}

// Rewrites go to the CSV as they come, and so do the references left as
// written, every one; the page keeps the first of them.
TEST(ReviewRecorderTest, StreamsRewritesAndEveryReferenceLeftAsWritten) {
  StringSink csv;
  StringSink attentionCsv;
  AttentionList attention(attentionCsv);
  ReviewRecorder recorder(csv, attention, nullptr);
  recorder.relocated(
      {12, "line", "%SW410", "%MW1772", RewriteKind::StatusWord, "Press, \"A\"", "Press, \"A\""});
  for (size_t i = 0; i < kShownAttention + 2; ++i) {
    recorder.leftAsWritten({static_cast<int64_t>(i + 1), "%I\\9.9\\9.9.1", "why", "x"});
  }
  EXPECT_EQ(csv.lines,
            (Texts{"place,line,before,after", "\"Press, \"\"A\"\"\",12,%SW410,%MW1772"}));
  ASSERT_EQ(attentionCsv.lines.size(), kShownAttention + 3);
  EXPECT_EQ(attentionCsv.lines.back(),
            "not read,x,52,%I\\9.9\\9.9.1,left as written in the converted project: why");
  ReportData data;
  attention.fill(data);
  EXPECT_EQ(data.attention.size(), kShownAttention);
  EXPECT_EQ(data.attentionCounts[static_cast<size_t>(AttentionKind::NotRead)], 52);
  recorder.rewrites().fill(data);
  EXPECT_EQ(data.rewriteCounts[static_cast<size_t>(RewriteKind::StatusWord)], 1);
  EXPECT_EQ(data.rewriteTotal, 1);
}

}  // namespace
}  // namespace trevanta
