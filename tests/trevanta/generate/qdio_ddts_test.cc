/*
 * Pins the text of the data type sources that the writer functions push into a LineSink. kExpected
 * holds that text without line ends, and the tests compare it as a whole through
 * writeAllDataTypes, type by type through the single writers, and as raw bytes. linesOf strips the
 * CR LF ends for the line comparisons and joined puts them back for the byte comparison. A changed
 * line in a writer needs the same change in kExpected, and an added or removed line also needs new
 * counts in the tests.
 */
#include "trevanta/generate/qdio_ddts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/line_sink.h"
#include "trevanta/generate/generate_support.h"

namespace trevanta {
namespace {

using testing::joined;
using testing::linesOf;

// The whole of "QDIO_DDT.xml", line by line.
const std::vector<std::string> kExpected = {
    // HVX6_Config
    "\t<DDTSource DDTName=\"HVX6_Config\" version=\"1.01\" dateTime=\"dt#2025-01-28-14:25:32\">",
    "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
    "\t\t<structure>",
    "\t\t\t<variables name=\"HVX6_IPaddress\" typeName=\"string[16]\">",
    "\t\t\t\t<comment>Form 192.168.10.xx</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"OutboundRoute\" typeName=\"string[10]\">",
    "\t\t\t\t<comment>Usually '0.0.3'</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"MaintainInputs\" typeName=\"BOOL\">",
    "\t\t\t\t<comment>1=Yes, 0=Zero on comms loss (PEER COP Only)</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"Orig_Slot\" typeName=\"INT\">",
    "\t\t\t\t<comment>CPU Rack Slot number of original MB+ port</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"Clear_Stats\" typeName=\"BOOL\">",
    "\t\t\t\t<comment>Rising Edge Resets Stats to zero</comment>",
    "\t\t\t</variables>",
    "\t\t</structure>",
    "\t</DDTSource>",
    // HVX6_Health
    "\t<DDTSource DDTName=\"HVX6_Health\" version=\"1.01\" dateTime=\"dt#2024-07-08-08:59:11\">",
    "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
    "\t\t<structure>",
    "\t\t\t<variables name=\"GlobalInput\" typeName=\"ARRAY[0..3] OF INT\">",
    "\t\t\t\t<comment>Bitmap</comment>",
    "\t\t\t\t<instanceElementDesc name=\"[0]\">",
    "\t\t\t\t\t<comment>Nodes 16..1</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t\t<instanceElementDesc name=\"[1]\">",
    "\t\t\t\t\t<comment>Nodes 32..17</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t\t<instanceElementDesc name=\"[2]\">",
    "\t\t\t\t\t<comment>Nodes 48..31</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t\t<instanceElementDesc name=\"[3]\">",
    "\t\t\t\t\t<comment>Nodes 64..49</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"SpecificOutput\" typeName=\"ARRAY[0..3] OF INT\">",
    "\t\t\t\t<comment>Bitmap</comment>",
    "\t\t\t\t<instanceElementDesc name=\"[0]\">",
    "\t\t\t\t\t<comment>Nodes 16..1</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t\t<instanceElementDesc name=\"[1]\">",
    "\t\t\t\t\t<comment>Nodes 32..17</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t\t<instanceElementDesc name=\"[2]\">",
    "\t\t\t\t\t<comment>Nodes 48..31</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t\t<instanceElementDesc name=\"[3]\">",
    "\t\t\t\t\t<comment>Nodes 64..49</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"SpecificInput\" typeName=\"ARRAY[0..3] OF INT\">",
    "\t\t\t\t<comment>Bitmap</comment>",
    "\t\t\t\t<instanceElementDesc name=\"[0]\">",
    "\t\t\t\t\t<comment>Nodes 16..1</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t\t<instanceElementDesc name=\"[1]\">",
    "\t\t\t\t\t<comment>Nodes 32..17</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t\t<instanceElementDesc name=\"[2]\">",
    "\t\t\t\t\t<comment>Nodes 48..31</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t\t<instanceElementDesc name=\"[3]\">",
    "\t\t\t\t\t<comment>Nodes 64..49</comment>",
    "\t\t\t\t</instanceElementDesc>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"WatchdogTick\" typeName=\"INT\">",
    "\t\t\t\t<comment>MSB is MB+ Status, LSB is Tick</comment>",
    "\t\t\t</variables>",
    "\t\t</structure>",
    "\t</DDTSource>",
    // QDIO_Config
    "\t<DDTSource DDTName=\"QDIO_Config\" version=\"1.01\" dateTime=\"dt#2024-09-13-14:37:05\">",
    "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
    "\t\t<structure>",
    "\t\t\t<variables name=\"TargetDrop\" typeName=\"INT\">",
    "\t\t\t\t<comment>QDIO Rack MB+ Node</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"HoldUp\" typeName=\"INT\">",
    "\t\t\t\t<comment>x100mS</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"MaintainInputs\" typeName=\"BOOL\">",
    "\t\t\t\t<comment>1=Maintain, 0=Zero</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"Slot\" typeName=\"ARRAY[1..16] OF QDIO_Slot\"></variables>",
    "\t\t</structure>",
    "\t</DDTSource>",
    // QDIO_Slot
    "\t<DDTSource DDTName=\"QDIO_Slot\" version=\"1.01\" dateTime=\"dt#2024-09-13-14:36:59\">",
    "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
    "\t\t<structure>",
    "\t\t\t<variables name=\"PartNumber\" typeName=\"string[16]\"></variables>",
    "\t\t\t<variables name=\"Description\" typeName=\"string[30]\"></variables>",
    "\t\t\t<variables name=\"ModuleID\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"InByteCount\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"OutByteCount\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"InFlags\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"In_DPM\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"3\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"Interrupt\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"4\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"In_Simple\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"5\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"In_BCD\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"6\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"In_Coil\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"7\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"OutFlags\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"Out_DPM\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"3\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"Out_Hold\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"4\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"Out_Simple\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"5\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"Out_BCD\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"6\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"Out_Coil\" typeName=\"BOOL\">",
    "\t\t\t\t<attribute name=\"ExtractBit\" value=\"7\"></attribute>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"InStart\" typeName=\"UINT\">",
    "\t\t\t\t<comment>Plc Input Start</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"OutStart\" typeName=\"UINT\">",
    "\t\t\t\t<comment>Plc Output Start</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"ConfigCount\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"ConfigINT\" typeName=\"ARRAY[1..51] OF INT\"></variables>",
    "\t\t\t<variables name=\"InBpStart\" typeName=\"UINT\">",
    "\t\t\t\t<comment>Input Block Offset</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"OutBpStart\" typeName=\"UINT\">",
    "\t\t\t\t<comment>Output Block Offset</comment>",
    "\t\t\t</variables>",
    "\t\t</structure>",
    "\t</DDTSource>",
    // QDIO_Module_Status
    "\t<DDTSource DDTName=\"QDIO_Module_Status\" version=\"1.01\" "
    "dateTime=\"dt#2024-07-03-11:26:00\">",
    "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
    "\t\t<array>ARRAY[1..16] OF BYTE</array>",
    "\t</DDTSource>",
    // QDIO_Config_Health
    "\t<DDTSource DDTName=\"QDIO_Config_Health\" version=\"1.01\" "
    "dateTime=\"dt#2024-09-11-16:17:56\">",
    "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
    "\t\t<structure>",
    "\t\t\t<variables name=\"Freshness\" typeName=\"BOOL\"></variables>",
    "\t\t\t<variables name=\"HVX6_Offline_Count\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"Node_SI_Offline_Count\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"Node_SO_Offline_Count\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"DIOH\" typeName=\"WORD\"></variables>",
    "\t\t\t<variables name=\"Module_Status\" typeName=\"QDIO_Module_Status\"></variables>",
    "\t\t\t<variables name=\"Error\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"Error_Description\" typeName=\"string[20]\"></variables>",
    "\t\t\t<variables name=\"CheckDIOtx\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"GoodCheckDIOrx\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"BadCheckDIOrx\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"ConfigDIOtx\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"GoodConfigDIOrx\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"BadConfigDIOrx\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"StatusDIOtx\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"GoodStatusDIOrx\" typeName=\"INT\"></variables>",
    "\t\t\t<variables name=\"BadStatusDIOrx\" typeName=\"INT\"></variables>",
    "\t\t</structure>",
    "\t</DDTSource>",
    // QDIO_Health
    "\t<DDTSource DDTName=\"QDIO_Health\" version=\"1.01\" dateTime=\"dt#2024-09-11-09:28:12\">",
    "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
    "\t\t<structure>",
    "\t\t\t<variables name=\"HVX6_Freshness\" typeName=\"BOOL\"></variables>",
    "\t\t\t<variables name=\"HVX6_Error\" typeName=\"INT\">",
    "\t\t\t\t<comment>0=No Error, 1=No Token, 2=Duplicate Drop, 3=Tick Timeout</comment>",
    "\t\t\t</variables>",
    "\t\t\t<variables name=\"Global_Input_Freshenss\" typeName=\"BOOL\"></variables>",
    "\t\t\t<variables name=\"Specific_Out_Freshness\" typeName=\"BOOL\"></variables>",
    "\t\t\t<variables name=\"Specific_In_Freshness\" typeName=\"BOOL\"></variables>",
    "\t\t</structure>",
    "\t</DDTSource>",
};

// Compares the complete output position by position, so that a failure names the single lines that
// differ instead of printing two long texts. The checks go from coarse to fine: the size of the
// table, the size of the output, then the content.
TEST(QdioDdts, WholeFileLineByLine) {
  // Guards the table itself. Two long opening lines are split into adjacent literals without a
  // comma, which the compiler joins into one entry; a comma forgotten elsewhere would merge two
  // lines in the same way and leave 181 entries. The number is the sum of the types' line counts,
  // 20 + 53 + 15 + 56 + 4 + 22 + 12, and fixed_sources_test.cc expects the same count in the
  // written file.
  ASSERT_EQ(kExpected.size(), 182u);
  // linesOf reports a missing CR LF or a stray CR or LF by itself, so the line ends are checked
  // here although kExpected does not contain them.
  const std::vector<std::string> actual = linesOf(writeAllDataTypes);
  // This has to stop the test, because the loop uses positions of actual to index kExpected and a
  // longer output would read past the end of the table.
  ASSERT_EQ(actual.size(), kExpected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i], kExpected[i]) << "line " << i + 1;
  }
}

// Calls each type's writer alone and matches its output with its own slice of kExpected. This
// shows which writer is at fault when the whole text differs, and that the single writers and
// writeAllDataTypes give the same lines.
TEST(QdioDdts, EachTypeInItsPlaceWithItsLineCount) {
  // One writer with the name and the number of lines it must produce, the opening and closing
  // DDTSource lines included. A plain function pointer is enough because the writers share one
  // signature, and it converts to the std::function that linesOf takes.
  struct Case {
    void (*push)(common::LineSink&);
    const char* type;
    size_t lines;
  };
  // The rows must stand in the order of the types in kExpected, since the position of each slice
  // is the sum of the line counts before it. A new type needs its row at the matching place.
  const Case cases[] = {
      {writeHvx6ConfigType, "HVX6_Config", 20},
      {writeHvx6HealthType, "HVX6_Health", 53},
      {writeQdioConfigType, "QDIO_Config", 15},
      {writeQdioSlotType, "QDIO_Slot", 56},
      {writeQdioModuleStatusType, "QDIO_Module_Status", 4},
      {writeQdioConfigHealthType, "QDIO_Config_Health", 22},
      {writeQdioHealthType, "QDIO_Health", 12},
  };
  // Index in kExpected where the current type begins. It takes the values 0, 20, 73, 88, 144, 148
  // and 170 for the rows above.
  size_t at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::vector<std::string> lines = linesOf(c.push);
    // Stops at the first wrong count, since the later slices would be shifted. It also makes sure
    // that there is a first and a last line to look at below.
    ASSERT_EQ(lines.size(), c.lines);
    // Searching backwards from position 0 can match only at the start of the line, so the result
    // is 0 for a match and npos otherwise. The quote after the name belongs to the prefix; without
    // it "QDIO_Config" would also accept the opening line of "QDIO_Config_Health".
    EXPECT_EQ(lines.front().rfind(std::string("\t<DDTSource DDTName=\"") + c.type + "\"", 0), 0u);
    EXPECT_EQ(lines.back(), "\t</DDTSource>");
    // Has to come before the slice is built, because an iterator past the end of kExpected would
    // be undefined behaviour.
    ASSERT_LE(at + lines.size(), kExpected.size());
    // Iterator offsets are signed while at and the counts are size_t, hence the casts. For
    // QDIO_Module_Status the slice runs from entry 144 up to, but not including, entry 148.
    EXPECT_EQ(lines, std::vector<std::string>(kExpected.begin() + static_cast<long>(at),
                                              kExpected.begin() + static_cast<long>(at + c.lines)));
    at += c.lines;
  }
  // The slices touch each other without gaps, so ending at 182 proves that the rows cover the
  // whole table and that no type at its end was left out.
  EXPECT_EQ(at, 182u);
}

// Compares the raw text of the shortest type without going through linesOf or kExpected, so the CR
// LF ends are spelled out in the expected value and do not depend on the helpers.
TEST(QdioDdts, ModuleStatusIsTheFourLinesOfTheArrayType) {
  common::StringSink sink;
  writeQdioModuleStatusType(sink);
  EXPECT_EQ(sink.text(),
            "\t<DDTSource DDTName=\"QDIO_Module_Status\" version=\"1.01\" "
            "dateTime=\"dt#2024-07-03-11:26:00\">\r\n"
            "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>\r\n"
            "\t\t<array>ARRAY[1..16] OF BYTE</array>\r\n"
            "\t</DDTSource>\r\n");
}

TEST(QdioDdts, InDpmNamesBitThreeOfInFlags) {
  common::StringSink sink;
  writeQdioSlotType(sink);
  // The In_DPM member carries a bit number but not the name of the word it belongs to, so the
  // search text begins with the InFlags line and requires In_DPM to follow it directly. Searching
  // for the attribute alone would prove little, because Out_DPM has the value 3 as well.
  const std::string member =
      "\t\t\t<variables name=\"InFlags\" typeName=\"INT\"></variables>\r\n"
      "\t\t\t<variables name=\"In_DPM\" typeName=\"BOOL\">\r\n"
      "\t\t\t\t<attribute name=\"ExtractBit\" value=\"3\"></attribute>\r\n"
      "\t\t\t</variables>\r\n";
  EXPECT_NE(sink.text().find(member), std::string::npos);
}

// Writes the text twice in one process, so a writer that kept state between calls or put the
// current time into a dateTime attribute would be noticed.
TEST(QdioDdts, SameBytesEveryTime) {
  common::StringSink first;
  common::StringSink second;
  writeAllDataTypes(first);
  writeAllDataTypes(second);
  EXPECT_EQ(first.text(), second.text());
  // Two equal outputs could both be wrong, so one of them is also held against the table. joined
  // adds CR LF after each entry, the last one included, which makes this a comparison of the full
  // text with its line ends.
  EXPECT_EQ(first.text(), joined(kExpected));
}

}  // namespace
}  // namespace trevanta
