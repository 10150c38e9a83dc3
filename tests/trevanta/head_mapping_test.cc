/*
 * Checks how a head is mapped: addresses it lacks are asked for at the console, its Peer Cop data
 * goes to the notes and to four device data files, and the contents of those files are joined into
 * a partial restore file. The tests fill records in the plant, script the typed answers, call
 * mapHead or configureRacks, and then compare console, notes, files and register owners. mapHead
 * also handles the head's racks, so later tests follow drops and modules from their records into
 * node configurations, listings and generated XML. State lives in the fixture's parts, so records
 * must be filled before the call, and results are read back from the same records.
 */
#include "trevanta/head_mapping.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/fatal.h"
#include "trevanta/fixed_sources.h"
#include "trevanta/model/node_config.h"
#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

using testing_support::crlf;
using testing_support::readFile;

// A run whose working folder is a scratch folder, with its console on
// string streams, the notes open and the section files made, as the run
// has them when it comes to the heads.
class HeadMappingTest : public testing::StepFixture {
 protected:
  // The register numbers used below stay under this total; the highest block starts at 1200. The
  // notes and section files must exist before mapHead runs, because it adds to them.
  void SetUp() override {
    plant().addressSpaces.totalNum4x = 2000;
    openNotes();
    writeFixedSources(files().folder);
  }
  // The step over the fixture's parts.
  HeadMapping mapping() {
    // Each call builds a new object over the same parts. Whatever has to outlast one head, such as
    // the section lists and the racks, is therefore kept in the fixture, and a test may call
    // mapping() once per head.
    return HeadMapping(options(), files().folder, console(), files().notes, plant(), registers(),
                       sections());
  }
  std::string file(const std::string& name) { return readFile(folder() / name); }

  // Returns the plant's own record, so changes made through the reference reach the mapping and
  // its answers can be read back. The two IP addresses stay empty and the HVX6 node stays 0, which
  // makes mapHead prompt for them unless a test fills them in.
  NomHead& cpuHead() {
    NomHead& head = plant().heads[0];
    head.partNumber = "140CPU43412A";
    head.version = "02.30";
    head.position = 2;
    head.name = "NetA";
    head.healthBlockStart = 1000;
    return head;
  }
};

// The prompts carry no line end. Typed input is not echoed to the string stream, so in the
// captured console text an error message or the next prompt follows directly on the same line.
const char* kHeadIpPrompt =
    "    HEAD IP:  Enter future IP Address of M580 for this Head Replacement (x.x.x.x)? ";
const char* kHvx6IpPrompt =
    "    HVX6 IP:  Enter HVX6 IP Address for this Head Replacement (x.x.x.x)? ";
const char* kNodePrompt = "    HVX6 Node:  Enter HVX6 MB+ node for this Head Replacement (1-64)? ";

// Follows one head through the whole path: listing, prompts with wrong answers, Peer Cop summary,
// data files, register owners and restore file.
TEST_F(HeadMappingTest, PeerCopDataWithAddressesTypedAtThePrompts) {
  NomHead& head = cpuHead();
  // The values are the BCD flag, the word count, the reference type, its first reference and the
  // register in the head's block. Node 2 thus puts 2 BCD words into %IW 30 and has block register
  // 1023.
  head.specificIn[2] = {1, 2, "%IW", 30, 1023};
  head.specificIn[4] = {0, 1, " %M", 50, 1025};
  head.specificIn[7] = {0, 6, "%MW", 400, 1017};
  head.specificIn[9] = {0, 0, "%MW", 410, 0};  // no words: not mapped
  head.specificInBlockCount = 9;
  head.globalInBlockCount = 32;
  // A node's blockStart counts from this register: node 3 starts at 1100 + 20 = 1120, the value
  // expected in the global input file.
  head.globalInBlockStart = 1100;
  GlobalInputNode& node = head.globalIn[3];
  node.words = 12;
  node.blockStart = 20;
  // A sub-field starts with format, count and offset within the node's data, then the reference
  // type and number. The second one takes 2 words at offset 10 into %M 70.
  node.subField[1] = {0, 4, 0, "%IW", 60, 20};
  node.subField[2] = {0, 2, 10, " %M", 70, 30};
  head.globalOut = {0, 8, "%MW", 800, 0};
  head.globalOutBlockCount = 8;
  head.globalOutBlockStart = 1200;
  // Answers are used up line by line. "10.1.2" is refused as an address, and the next two lines
  // give the head and HVX6 addresses. For the node, 65 is out of range, "abc" reads as 0, and 7 is
  // already a Peer Cop node of this head, so 8 is the first one accepted.
  answer("10.1.2\n192.168.1.20\n192.168.1.30\n65\nabc\n7\n8\n");

  mapping().mapHead(0);

  // Accepted answers are stored in the head's record, where the restore file and the register
  // owners take them from.
  EXPECT_EQ(head.headIp, "192.168.1.20");
  EXPECT_EQ(head.hvx6Ip, "192.168.1.30");
  EXPECT_EQ(head.hvx6Drop, 8);
  const std::string restore = "HVX6_192_168_1_30_Partial_Restore.hvx6";
  // This listing goes to both console and notes. It is written before the prompts, which is why
  // the addresses are still empty and the HVX6 node is still 0 here.
  const std::string shown = crlf({
      " ",
      "  *Found 140CPU43412A v02.30 in Local Rack Slot 2    'NetA'",
      "    NOMhead(0).HeadIP = ",
      "    NOMhead(0).head_index = 0",
      "    NOMhead(0).HVX6_IP = ",
      "    NOMhead(0).HVX6_Drop = 0",
      "    NOMhead(0).MaintainInputs = 0",
      "    NOMhead(0).HealthBlockStart = 1000",
      "    NOMhead(0).SpecificInBlockCount = 9",
      "    NOMhead(0).SpecificOutBlockCount = 0",
      "    NOMhead(0).GlobalInBlockCount = 32",
      "    NOMhead(0).GlobalOutBlockCount = 8",
      "    NOMhead(0).DioInBlockCount = 0",
      "    NOMhead(0).DioOutBlockCount = 0",
  });
  // The console gets the prompts, the refusals and a one-line summary per kind of data. Node 9 is
  // missing from the summary because it has no words.
  EXPECT_EQ(consoleText(),
            shown + kHeadIpPrompt + "'10.1.2' is not a valid IP address, try again.\r\n" +
                kHeadIpPrompt + kHvx6IpPrompt + kNodePrompt +
                "Error: You Entered '65' but MB+ node must be 1-64.\r\n" + kNodePrompt +
                "Error: You Entered '0' but MB+ node must be 1-64.\r\n" + kNodePrompt +
                "ERROR: HVX6 node 7 of head 0 is also Peer Cop node 7 on its network, try "
                "again.\r\n" +
                kNodePrompt +
                crlf({
                    "     ------ Peer Cop -----------",
                    "    Specific Inputs from  2, 4, 7",
                    "   No Specific Outputs",
                    "      Global Inputs from  3",
                    "   Global Output are Sent",
                    "  Build the HVX6_partial_Restore..." + folder().string() + "/" + restore,
                }));
  // The notes get the same listing but no prompts or refusals, and one detailed line per field
  // instead of the summary. The %M lines end without BIN or BCD.
  EXPECT_EQ(
      notesText(),
      shown + crlf({
                  "     Specific Input from Node  2  into %IW     30 count  2    BCD",
                  "     Specific Input from Node  4  into  %M     50 count  1    ",
                  "     Specific Input from Node  7  into %MW    400 count  6    BIN",
                  "   No Specific Outputs",
                  "     Global Input from Node  3  into %IW     60 count  4  at offset  0    "
                  "BIN",
                  "     Global Input from Node  3  into  %M     70 count  2  at offset 10    ",
                  "     Global Output from %MW    800 count  8    BIN",
              }));

  // Each node owns three keys starting at 3 x (node - 1): node 2 has 3 to 5, node 4 has 9 to 11,
  // and node 7 has 18 to 20. The second key holds the block register and the third the word count.
  // Node 9, without words, gets no keys.
  EXPECT_EQ(file("HVX6_SI.hvx6"), crlf({"", "3=0", "4=1023", "5=2", "9=0", "10=1025", "11=1",
                                        "18=0", "19=1017", "20=6"}));
  // A kind of data that the head lacks still leaves a file holding one blank line, which the
  // restore file then shows as an empty part.
  EXPECT_EQ(file("HVX6_SO.hvx6"), "\r\n");
  EXPECT_EQ(file("HVX6_GI.hvx6"), crlf({"", "67=0", "68=1120", "69=1", "70=12"}));
  EXPECT_EQ(file("HVX6_GO.hvx6"), crlf({"", "0=0", "1=1200", "2=8"}));

  // An input claims exactly its count of registers: 6 words from 400 end at 405, and 4 words from
  // 60 end at 63. The owner's text carries the node typed at the prompt, so the claim has to come
  // after the answer.
  for (int32_t r = 400; r <= 405; ++r) EXPECT_EQ(owner(r), "HVX6_8 Specific INPUT from Node 7");
  for (int32_t r = 60; r <= 63; ++r) EXPECT_EQ(owner(r), "HVX6_8 GLOBAL INPUT from Node 3");
  // No owner is expected just past the two ranges (64 and 406), at the %M references 50 and 70, at
  // 410 with its zero words, at 800, which is only read for output, or at 30 in node 2's BCD
  // field.
  for (int32_t r : {30, 50, 64, 70, 406, 410, 800}) EXPECT_EQ(owner(r), "") << r;

  EXPECT_EQ(
      file(restore),
      crlf({
          "# Configuration file for HVX6",
          "{ModuleName=HVX6}",
          "{Version=2}",
          std::string("# Generated from Trevanta.exe  ") + VENDOR_NOTICE + "    Rev 21FEB2025",
          "",
          "# This file is for a partial restore on the HVX6 at 192.168.1.30 with MB+ node "
          "of 8.",
          "# The HVX6 is assumed to already be configured for proper IP Routing, Modbus "
          "Routing, ACL, ect.",
          "# The HVX6 will be configured for as a replacement for the Quantum 140CPU43412A "
          "v02.30 in Local Rack Slot 2    'NetA'",
          "# The replacement M580 will be at IP Address 192.168.1.20",
          "",
          "",
          "# MB+ Proxy Configuration:",
          "[6x:255:23303]",
          "0=xC0A8",
          "1=x0114",
          "2=8",
          "13=x8025",
          "14=1000",
          "15=0",
          "16=100",
          "",
          "# MB+ Config:",
          "[6x:255:22301]",
          "0=264",
          "",
          "# MB+ Proxy Specific Ins:",
          "[6x:255:23306]",
          "",
          "3=0",
          "4=1023",
          "5=2",
          "9=0",
          "10=1025",
          "11=1",
          "18=0",
          "19=1017",
          "20=6",
          "",
          "# MB+ Proxy Specific Outs:",
          "[6x:255:23307]",
          "",
          "",
          "# MB+ Proxy Global Data:",
          "[6x:255:23304]",
          "",
          "0=0",
          "1=1200",
          "2=8",
          "",
          "67=0",
          "68=1120",
          "69=1",
          "70=12",
          "",
          "# User Label:",
          "[6x:255:3000]",
          "37=x4E6F",
          "38=x6465",
          "39=x2030",
          "40=x3820",
          "41=x2020",
          "42=x2020",
          "43=x2020",
          "44=x2020",
          "45=x2020",
          "46=x2020",
          "",
          "[End]",
      }));
}

// With addresses and node already in the record, mapHead must run to its end without reading any
// input; no answers are scripted here.
TEST_F(HeadMappingTest, AHeadWithoutPeerCopDataAndAllAddressesGiven) {
  NomHead& head = cpuHead();
  head.headIp = "10.0.0.1";
  head.hvx6Ip = "10.0.0.2";
  head.hvx6Drop = 12;
  mapping().mapHead(0);
  const std::string none = crlf({"   No Specific Inputs", "   No Specific Outputs",
                                 "   No Global Inputs", "   No Global Output"});
  // Joining the last listing line, the Peer Cop heading and the four "No" lines into one search
  // string proves that nothing is printed between them.
  EXPECT_NE(
      consoleText().find(
          crlf({"    NOMhead(0).DioOutBlockCount = 0", "     ------ Peer Cop -----------"}) + none),
      std::string::npos)
      << consoleText();
  // Each of the three prompts contains "Enter", so its absence shows that none was printed.
  EXPECT_EQ(consoleText().find("Enter"), std::string::npos);
  EXPECT_TRUE(notesText().ends_with(none));
  for (const char* name : {"HVX6_SI.hvx6", "HVX6_SO.hvx6", "HVX6_GI.hvx6", "HVX6_GO.hvx6"}) {
    EXPECT_EQ(file(name), "\r\n") << name;
  }
  const std::string restore = file("HVX6_10_0_0_2_Partial_Restore.hvx6");
  EXPECT_NE(restore.find(crlf({"0=x0A00", "1=x0001", "2=12"})), std::string::npos);
  // Here the node entry is 12 + 256 = 268, and each empty data file adds just its blank line: one
  // for the inputs, one for the outputs, and two in a row for the global data. Label words 39 and
  // 40 differ from the first test because they depend on the node.
  EXPECT_NE(restore.find(crlf({"[6x:255:22301]",
                               "0=268",
                               "",
                               "# MB+ Proxy Specific Ins:",
                               "[6x:255:23306]",
                               "",
                               "",
                               "# MB+ Proxy Specific Outs:",
                               "[6x:255:23307]",
                               "",
                               "",
                               "# MB+ Proxy Global Data:",
                               "[6x:255:23304]",
                               "",
                               "",
                               "",
                               "# User Label:",
                               "[6x:255:3000]",
                               "37=x4E6F",
                               "38=x6465",
                               "39=x2031",
                               "40=x3220"})),
            std::string::npos)
      << restore;
  EXPECT_EQ(head.headIp, "10.0.0.1");
}

TEST_F(HeadMappingTest, TheEndOfInputAtAPromptEndsTheRun) {
  cpuHead();
  // The one line is refused, so the prompt is shown again and then meets the end of the input. The
  // run must end there, since asking again could never succeed.
  answer("not an address\n");
  EXPECT_THROW(mapping().mapHead(0), common::RunEnded);
  // The message starts with a line break because the prompt before it left the cursor on its own
  // line.
  EXPECT_TRUE(consoleText().ends_with("\r\nERROR: End of input while waiting for an answer.\r\n"));
}

// The stations a head's network already has: its DIO drops and the nodes
// of its Peer Cop data, not those of another head's network.
TEST_F(HeadMappingTest, NodesTakenOnAHeadsNetwork) {
  NomHead& head = cpuHead();
  head.specificIn[2] = {0, 1, "%MW", 30, 1023};
  head.specificIn[9] = {0, 0, "%MW", 410, 0};  // no words: no data of node 9
  head.specificOut[4] = {0, 2, "%MW", 40, 1030};
  // The word count alone makes node 6 count as taken; no sub-field is needed.
  head.globalIn[6].words = 3;
  plant().heads[1].position = 3;
  plant().heads[1].specificIn[11] = {0, 1, "%MW", 50, 1040};
  // A drop belongs to the head whose position equals its headSlotLocation: drop 5 goes to head 0
  // in slot 2, and drop 12 to head 1 in slot 3.
  for (const auto& [number, slot] : {std::pair{5, 2}, std::pair{12, 3}}) {
    DioDrop& drop = plant().dioDrops.add();
    drop.dropNumber = number;
    drop.headSlotLocation = slot;
  }
  // An empty text means that the node is free on head 0's network. Node 9 has an entry without
  // words, while 11 and 12 belong to head 1. Nodes 1 and 64 are the ends of the allowed range.
  const std::pair<int32_t, const char*> cases[] = {
      {2, "Peer Cop node 2"},
      {4, "Peer Cop node 4"},
      {6, "Peer Cop node 6"},
      {5, "DIO drop 5"},
      {9, ""},
      {11, ""},
      {12, ""},
      {1, ""},
      {64, ""},
  };
  for (const auto& [node, taken] : cases) {
    EXPECT_EQ(nodeTakenOnNetwork(plant(), 0, node), taken) << node;
  }
  // The same nodes are taken when asked for head 1, so the result depends on the head and not on
  // the node number alone.
  EXPECT_EQ(nodeTakenOnNetwork(plant(), 1, 12), "DIO drop 12");
  EXPECT_EQ(nodeTakenOnNetwork(plant(), 1, 11), "Peer Cop node 11");
}

// Each dot, slash and backslash becomes one underscore, so an odd address cannot name another
// folder. "../x/1.2" becomes "___x_1_2" after the "HVX6_" prefix.
TEST(RestoreFileNameTest, StaysInTheWorkingFolder) {
  EXPECT_EQ(restoreFileName("192.168.1.20"), "HVX6_192_168_1_20_Partial_Restore.hvx6");
  EXPECT_EQ(restoreFileName("../x/1.2"), "HVX6____x_1_2_Partial_Restore.hvx6");
  EXPECT_EQ(restoreFileName("a\\b"), "HVX6_a_b_Partial_Restore.hvx6");
}

// Adds module records to the fixture. A drop record must exist and have its number before module()
// is called for it, because the number is copied from that record at that moment.
class QdioRackTest : public HeadMappingTest {
 protected:
  // A module record read under DIO drop record `record`, in slot `position`.
  Module& module(int32_t record, int32_t position, const std::string& partNumber) {
    Module& m = plant().modules.add();
    m.dioDropNumber = plant().dioDrops[record].dropNumber;
    m.dioDropRecord = record;
    m.position = position;
    m.partNumber = partNumber;
    return m;
  }
};

TEST_F(QdioRackTest, TheRacksOfAHeadGetTheirRecordsListingsAndDeviceEntries) {
  NomHead& head = plant().heads[0];
  head.position = 3;
  head.headIp = "192.168.1.20";
  head.hvx6Ip = "192.168.1.30";
  head.hvx6Drop = 7;
  head.healthBlockStart = 1000;
  // Records are counted from 1, so this makes records 1 to 3. Index 0 stands for a module without
  // a drop record.
  testing::addEntries(plant().dioDrops, 3);
  DioDrop& five = plant().dioDrops[1];
  five.dropNumber = 5;
  five.headSlotLocation = 3;
  five.holdUpTime = 300;
  // Six input words from 1013 end at 1018, so drop 9's input block can start at 1019. Drop 9 has
  // no output words.
  five.inBlockCount = 6;
  five.outBlockCount = 4;
  five.dioInBlockStart = 1013;
  five.dioOutBlockStart = 1030;
  five.rowValue = 11;
  DioDrop& nine = plant().dioDrops[2];
  nine.dropNumber = 9;
  nine.headSlotLocation = 3;
  nine.inBlockCount = 2;
  nine.dioInBlockStart = 1019;
  nine.rowValue = 22;
  plant().dioDrops[3].dropNumber = 3;
  plant().dioDrops[3].headSlotLocation = 4;  // another head's

  Module& adapter = module(1, 1, "140CRA21XX0");
  adapter.description = "DIO DROP END";
  adapter.moduleID = 265;
  adapter.inputNumber = 4;
  Module& bits = module(1, 2, "140DAI34000");
  bits.inputNumber = 2;
  // Together with the simple format, this gives the input flags 128 + 32 = 160 that are looked for
  // in the listing.
  bits.inputIsRegister = 1;
  bits.inputFormatSimple = 1;
  bits.inputRefOffset = 17;
  bits.dioInBlockStart = 2;
  bits.dioInBlockCount = 1;
  Module& words = module(1, 3, "140ACO02000");
  words.outputNumber = 8;
  words.outputRefOffset = 200;
  words.lengthOfModParamWords = 2;
  // Parameter words are counted from 1, and their number is set separately in
  // lengthOfModParamWords. The listing shows the second one as ConfigINT(2).
  words.parameterWords[1] = 11;
  words.parameterWords[2] = 22;
  words.dioOutBlockCount = 4;
  module(2, 2, "140DAI34000").inputNumber = 2;
  // This module sits in another head's drop and is the only one in slot 4, so a "Slot(4)" anywhere
  // in the listing would mean that it leaked into head 0's racks.
  module(3, 4, "140DDO35300").outputNumber = 4;
  // The device data files as the head's mapping left them.
  for (const char* name : {"HVX6_SI.hvx6", "HVX6_SO.hvx6"})
    testing_support::writeFile(folder() / name, "\r\n");

  // Called directly, without mapHead, so the test sees only what the racks add to the data files,
  // the console and the notes.
  mapping().configureRacks(0);

  EXPECT_EQ(plant().racks[0].count(), 2);
  EXPECT_EQ(plant().racks[0][1].targetDrop, 5);
  EXPECT_EQ(plant().racks[0][2].targetDrop, 9);
  // The head's HVX6 node and address are copied into the drops it serves; the drop of slot 4 keeps
  // its 0.
  EXPECT_EQ(five.hvx6Drop, 7);
  EXPECT_EQ(five.headIp, "192.168.1.20");
  EXPECT_EQ(plant().dioDrops[3].hvx6Drop, 0);
  // Drops use the same key rule as Peer Cop nodes, 3 x (node - 1): drop 5 gets 12 to 14 and drop 9
  // gets 24 to 26. The new entries follow the blank line already in the file.
  EXPECT_EQ(file("HVX6_SI.hvx6"), crlf({"", "12=0", "13=1013", "14=6", "24=0", "25=1019", "26=2"}));
  // Drop 9 has no output words, so the output file holds no entry for it.
  EXPECT_EQ(file("HVX6_SO.hvx6"), crlf({"", "12=0", "13=1030", "14=4"}));
  EXPECT_EQ(consoleText(), crlf({"    Found QDIO Rack at DIOdrop(1) node 5",
                                 "    Found QDIO Rack at DIOdrop(2) node 9"}));

  const std::string p = "     nodeconfig(1)";
  const std::string listing = notesText();
  // Compares the rack's heading and its first slot in full, field order included. With a
  // ConfigCount of 0, no ConfigINT line is printed.
  EXPECT_TRUE(listing.starts_with(crlf({
      "    Found QDIO Rack at DIOdrop(1) node 5",
      p + ".Head_IP = '192.168.1.20'",
      p + ".Head_Index = 0",
      p + ".HVX6_IP = '192.168.1.30'",
      p + ".HVX6_Drop = 7",
      p + ".OutboundRoute = '0.0.3'",
      p + ".TargetDrop = 5",
      p + ".Holdup = 300",
      p + ".MaintainInputs = 1",
      p + ".headslotlocation = 3",
      p + ".HealthBlockStart = 1000",
      p + ".DioInBlockStart = 1013",
      p + ".DioOutBlockStart = 1030",
      p + ".DioInBlockCount = 6",
      p + ".DioOutBlockCount = 4",
      p + ".rowvalue = 11",
      "",
      p + ".Slot(1).PartNumber = '140CRA21XX0'",
      p + ".Slot(1).Description = 'DIO DROP END'",
      p + ".Slot(1).ModuleID = '265'",
      p + ".Slot(1).InByteCount = '4'",
      p + ".Slot(1).OutByteCount = '0'",
      p + ".Slot(1).InFlags = '0'",
      p + ".Slot(1).OutFlags = '0'",
      p + ".Slot(1).InStart = '0'",
      p + ".Slot(1).OutStart = '0'",
      p + ".Slot(1).ConfigCount = '0'",
      p + ".Slot(1).InBpStart = '0'",
      p + ".Slot(1).OutBpStart = '0'",
      p + ".Slot(1).DioInBlockStart = '0'",
      p + ".Slot(1).DioInBlockCount = '0'",
      p + ".Slot(1).DioOutBlockStart = '0'",
      p + ".Slot(1).DioOutBlockCount = '0'",
      "",
  }))) << listing;
  for (const std::string& line :
       {p + ".Slot(2).InFlags = '160'", p + ".Slot(2).InStart = '17'",
        p + ".Slot(2).DioInBlockStart = '2'", p + ".Slot(3).OutFlags = '0'",
        p + ".Slot(3).ConfigINT(2) = '22'",
        std::string("     nodeconfig(2).Slot(2).PartNumber = '140DAI34000'")}) {
    EXPECT_NE(listing.find(line + "\r\n"), std::string::npos) << line;
  }
  EXPECT_EQ(listing.find("Slot(4)"), std::string::npos);
}

// Drop 3 on two DIO buses is two racks on two networks: each node
// configuration holds the modules read under its own record, and a module
// of a drop without rack 1 (no record) belongs to none.
TEST_F(QdioRackTest, TwoBusesWithTheSameDropNumberKeepTheirOwnModules) {
  plant().heads[0].position = 3;
  testing::addEntries(plant().dioDrops, 2);
  for (int32_t d = 1; d <= 2; ++d) {
    plant().dioDrops[d].dropNumber = 3;
    plant().dioDrops[d].headSlotLocation = 3;
  }
  // Slot 2 is filled in both drops, so matching modules by drop number alone would mix FIRST and
  // THIRD.
  module(1, 2, "FIRST").inputNumber = 2;
  module(2, 4, "SECOND").outputNumber = 2;
  module(2, 2, "THIRD").inputNumber = 4;
  // Slot 5 is used by no other module, so the orphan would show up in either rack if it were
  // matched by mistake.
  module(0, 5, "ORPHAN").inputNumber = 2;
  mapping().configureRacks(0);
  const NodeConfig& first = plant().racks[0][1];
  const NodeConfig& second = plant().racks[0][2];
  EXPECT_EQ(first.slot[2].partNumber, "FIRST");
  EXPECT_EQ(first.slot[4].partNumber, "");
  EXPECT_EQ(second.slot[2].partNumber, "THIRD");
  EXPECT_EQ(second.slot[4].partNumber, "SECOND");
  EXPECT_EQ(first.slot[5].partNumber, "");
  EXPECT_EQ(second.slot[5].partNumber, "");
}

// A rack without modules still shows its own drop, not what the rack before
// it at the same index left there.
TEST_F(QdioRackTest, ARackWithoutModulesShowsItsOwnDrop) {
  plant().heads[0].position = 3;
  testing::addEntries(plant().dioDrops, 2);
  plant().dioDrops[1].dropNumber = 4;
  plant().dioDrops[1].headSlotLocation = 3;
  plant().dioDrops[1].dioInBlockStart = 1200;
  plant().dioDrops[1].inBlockCount = 3;
  plant().dioDrops[2].dropNumber = 6;
  plant().dioDrops[2].headSlotLocation = 3;
  module(1, 1, "140CRA21XX0").inputNumber = 4;
  NodeConfig& rack = plant().racks[0][1];
  // The first fill puts drop 4's block and module into the record. The second fill reuses that
  // record for drop 6 and has to clear everything drop 6 does not set, the slots included.
  fillNodeConfig(plant(), rack, 1);
  fillNodeConfig(plant(), rack, 2);
  EXPECT_EQ(rack.targetDrop, 6);
  EXPECT_EQ(rack.dioInBlockStart, 0);
  EXPECT_EQ(rack.dioInBlockCount, 0);
  EXPECT_EQ(rack.slot[1].partNumber, "");
}

// Slots without a module are left out of the listing, but the heading and its closing blank line
// are still printed. The number passed in, 12, is used only in the names.
TEST(NodeConfigListingTest, ARecordWithoutUsedSlots) {
  NodeConfig rack;
  common::StringSink sink;
  listNodeConfig(sink, rack, 12);
  const std::string p = "     nodeconfig(12)";
  EXPECT_EQ(sink.text(), crlf({
                             p + ".Head_IP = ''",
                             p + ".Head_Index = 0",
                             p + ".HVX6_IP = ''",
                             p + ".HVX6_Drop = 0",
                             p + ".OutboundRoute = ''",
                             p + ".TargetDrop = 0",
                             p + ".Holdup = 0",
                             p + ".MaintainInputs = 0",
                             p + ".headslotlocation = 0",
                             p + ".HealthBlockStart = 0",
                             p + ".DioInBlockStart = 0",
                             p + ".DioOutBlockStart = 0",
                             p + ".DioInBlockCount = 0",
                             p + ".DioOutBlockCount = 0",
                             p + ".rowvalue = 0",
                             "",
                         }));
}

// The value after the first `name` + "=\"" on each line of `text` that holds
// it, in line order; `name` may begin with its element ("<variables name").
std::vector<std::string> valuesOf(const std::string& text, const std::string& name) {
  std::vector<std::string> values;
  const std::string marker = name + "=\"";
  // Takes at most one value per line: after a match the search jumps to the line's end and goes on
  // from the character after it. Callers put a space before an attribute name so that a longer
  // name with the same ending does not match.
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
    const size_t begin = at + marker.size();
    values.push_back(text.substr(begin, text.find('"', begin) - begin));
    at = text.find('\n', at);
    // Without this exit, the loop's at + 1 would wrap npos round to 0 and search the text from its
    // start again, without end.
    if (at == std::string::npos) break;
  }
  return values;
}

// The generated sources of a head with every kind of Peer Cop data and two
// QDIO racks, then of a head whose only rack no module filled.
TEST_F(QdioRackTest, EachHeadsSourcesGoToTheirFilesInOrder) {
  options().archive = "PLANT.ZEF";
  plant().heads.nomCount = 1;
  NomHead& head = cpuHead();
  head.position = 3;
  head.headIp = "192.168.1.20";
  head.hvx6Ip = "192.168.1.30";
  head.hvx6Drop = 7;
  head.specificIn[5] = {0, 1, "%IW", 101, 1013};
  // The head's blocks follow one another without a gap: specific inputs at 1013, global inputs at
  // 1014, DIO inputs from 1015 to 1020, then specific outputs at 1021, global outputs at 1022 and
  // DIO outputs at 1023.
  head.specificInBlockStart = 1013;
  head.specificInBlockCount = 1;
  head.globalIn[2].words = 1;
  head.globalIn[2].subField[1] = {0, 1, 0, "%MW", 60, 0};
  head.globalInBlockStart = 1014;
  head.globalInBlockCount = 1;
  head.dioInBlockStart = 1015;
  head.dioInBlockCount = 6;
  head.specificOut[4] = {0, 1, "%MW", 70, 1021};
  head.specificOutBlockStart = 1021;
  head.specificOutBlockCount = 1;
  head.globalOut = {0, 1, "%MW", 80, 0};
  head.globalOutBlockStart = 1022;
  head.globalOutBlockCount = 1;
  head.dioOutBlockStart = 1023;
  head.dioOutBlockCount = 1;
  testing::addEntries(plant().dioDrops, 3);
  // Each rack has 4 + 2 input bytes, which make three 16-bit words, so drop 5 starts at 1015 and
  // drop 9 at 1018. Drop 9 has no output module and so no output block.
  const int32_t drops[][4] = {{5, 1015, 1023, 11}, {9, 1018, 0, 22}};  // node, in, out, row
  for (int32_t d = 1; d <= 2; ++d) {
    DioDrop& drop = plant().dioDrops[d];
    drop.dropNumber = drops[d - 1][0];
    drop.headSlotLocation = 3;
    drop.dioInBlockStart = drops[d - 1][1];
    drop.dioOutBlockStart = drops[d - 1][2];
    drop.rowValue = drops[d - 1][3];
    Module& adapter = module(d, 1, "140CRA21XX0");
    adapter.moduleID = 265;
    adapter.inputNumber = 4;
    Module& inputs = module(d, 2, "140DAI34000");
    inputs.moduleID = 27;
    inputs.inputNumber = 2;
    inputs.inputIsRegister = 1;
    inputs.inputRefOffset = 1 + 16 * d;
    inputs.dioInBlockStart = 2;
  }
  Module& outputs = module(1, 3, "140DDO35300");
  outputs.moduleID = 10;
  outputs.outputNumber = 2;
  outputs.outputIsRegister = 1;
  outputs.outputRefOffset = 1;
  // Head 1 in slot 5 serves drop 7, which holds no module.
  NomHead& nom = plant().heads[1];
  nom.partNumber = "140NOM2XX00";
  nom.position = 5;
  nom.headIp = "192.168.1.20";
  nom.hvx6Ip = "192.168.1.31";
  nom.hvx6Drop = 8;
  plant().dioDrops[3].dropNumber = 7;
  plant().dioDrops[3].headSlotLocation = 5;

  // The order of the two calls is the order expected in the files, since the second head's sources
  // are added after the first's.
  mapping().mapHead(0);
  mapping().mapHead(1);

  using Names = std::vector<std::string>;
  // The names are built from the head's slot, the HVX6 node and the drop number, here slot 3, node
  // 7 and drop 5, which keeps racks of different heads apart.
  const std::string r5 = "QDIO_Hs3_Hn7_Rn5";
  const std::string r9 = "QDIO_Hs3_Hn7_Rn9";
  EXPECT_EQ(valuesOf(file("QDIO_INPUTS.xml"), "<identProgram name"),
            (Names{"HVX6_Hs3_Hn7_SI_Assign", "HVX6_Hs3_Hn7_GI_Assign", r5 + "_Input_Assign",
                   r9 + "_Input_Assign"}));
  // The numbering runs on from the Peer Cop sections into the rack sections instead of starting
  // again for each rack.
  EXPECT_EQ(valuesOf(file("QDIO_INPUTS.xml"), " SectionOrder"), (Names{"1", "2", "3", "4"}));
  EXPECT_EQ(valuesOf(file("QDIO_OUTPUTS.xml"), "<identProgram name"),
            (Names{"HVX6_Hs3_Hn7_SO_Assign", "HVX6_Hs3_Hn7_GO_Assign", r5 + "_Output_Assign"}));
  const std::string p = "HVX6_Hs3_Hn7";
  // Watchdog, Config and Health come for both heads, while a block variable appears only where the
  // head has such a block. Head 1 has none and goes straight on to its rack.
  EXPECT_EQ(valuesOf(file("QDIO_VARS.xml"), "<variables name"),
            (Names{p + "_Watchdog",
                   p + "_Config",
                   p + "_Health",
                   p + "_SpecificInputs",
                   p + "_GlobalInputs",
                   p + "_DioInputs",
                   p + "_SpecificOutputs",
                   p + "_GlobalOutputs",
                   p + "_DioOutputs",
                   r5 + "_Config_Health",
                   r5 + "_Control",
                   r5 + "_Config",
                   r9 + "_Config_Health",
                   r9 + "_Control",
                   r9 + "_Config",
                   "HVX6_Hs5_Hn8_Watchdog",
                   "HVX6_Hs5_Hn8_Config",
                   "HVX6_Hs5_Hn8_Health",
                   "QDIO_Hs5_Hn8_Rn7_Config_Health",
                   "QDIO_Hs5_Hn8_Rn7_Control",
                   "QDIO_Hs5_Hn8_Rn7_Config"}));
  // One FBD section per head: the watchdog, the racks' control blocks in
  // their rows, and the text box. Head 1's rack without modules is still
  // its own drop 7, never head 0's rack.
  const std::string config = file("QDIO_CONFIG.xml");
  EXPECT_EQ(valuesOf(config, "<identProgram name"), (Names{p + "_Config", "HVX6_Hs5_Hn8_Config"}));
  EXPECT_EQ(valuesOf(config, " instanceName"),
            (Names{p + "_Watchdog", r5 + "_Control", r9 + "_Control", "HVX6_Hs5_Hn8_Watchdog",
                   "QDIO_Hs5_Hn8_Rn7_Control"}));
  // Head 0 gives 3 for the watchdog, 11 and 22 from its drops' rowValue, and 1 for the text box.
  // Head 1 gives 3, then 0 because drop 7 has no row set, then 1.
  EXPECT_EQ(valuesOf(config, " posY"), (Names{"3", "11", "22", "1", "3", "0", "1"}));
  EXPECT_TRUE(config.ends_with(
      crlf({"\t\t</textBox>", "\t\t</networkFBD>", "\t\t</FBDSource>", "\t</program>"})));

  EXPECT_EQ(sections().input.count(), 4);
  // The section list is counted from 1. Its third entry is drop 5's input section, after the two
  // Peer Cop ones, and carries the same order number as in the XML.
  EXPECT_EQ(sections().input[3], "\t\t\t\t<sectionDesc name=\"" + r5 +
                                     "_Input_Assign\" SectionOrder=\"3\"></sectionDesc>");
  EXPECT_EQ(sections().output.count(), 3);
  EXPECT_EQ(sections().config.count(), 2);
  // The racks of head 0 are still found after head 1 was handled.
  EXPECT_EQ(plant().findRack(0, 5), 1);
  EXPECT_EQ(plant().findRack(0, 9), 2);
  EXPECT_EQ(plant().findRack(1, 7), 1);  // its rack without modules is still drop 7
  // Drop 5 exists, but under head 0; the lookup stays within the given head's racks and yields
  // kNoRack.
  EXPECT_EQ(plant().findRack(1, 5), kNoRack);
}

// Format values at the top of the 32-bit range: the flag words are exact.
TEST_F(QdioRackTest, FlagWordsOfHugeFormatValuesAreExact) {
  testing::addEntries(plant().dioDrops, 1);
  plant().dioDrops[1].dropNumber = 5;
  Module& m = module(1, 2, "140DAI34000");
  m.inputNumber = 2;
  // 128 x 2147483647 is 274877906816, far beyond 32 bits, so the flag words have to be computed in
  // a wider type. The simple input format then adds 32 and the DPM output format 8.
  m.inputIsRegister = 2147483647;
  m.inputFormatSimple = 1;
  m.outputIsRegister = 2147483647;
  m.outputFormatDPM = 1;
  NodeConfig& rack = plant().racks[0][1];
  fillNodeConfig(plant(), rack, 1);
  // Lists straight into the notes file, which the function accepts as it does the string sink in
  // the earlier listing test.
  listNodeConfig(files().notes, rack, 1);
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
TEST_F(HeadMappingTest, NodeEntryOfAHugeNodeIsExact) {
  NomHead& head = cpuHead();
  head.headIp = "10.0.0.1";
  head.hvx6Ip = "10.0.0.2";
  // A node already in the record is not asked for, so the prompt's limit of 1 to 64 does not
  // apply. Adding 256 gives 2147483903, which no longer fits a signed 32-bit number and would turn
  // negative if it wrapped.
  head.hvx6Drop = 2147483647;
  mapping().mapHead(0);
  const std::string restore = file("HVX6_10_0_0_2_Partial_Restore.hvx6");
  EXPECT_NE(restore.find(crlf({"[6x:255:22301]", "0=2147483903"})), std::string::npos) << restore;
}

}  // namespace
}  // namespace trevanta
