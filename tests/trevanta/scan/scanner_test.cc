/*
 * Feeds single lines of text to scanLine and checks what it leaves in a ScanRecord: an opening
 * name, the text after it, a second tag's name, and numbered attribute entries with the positions
 * of their quotes. Attributes count from entry 1, so the count that scanLine returns is also the
 * index of the last one. That count then goes with the record into attributeValue and
 * withAttributeValue, which find an attribute by name. A record is reused from line to line and
 * shows only its latest scan. The helper tests need no record, and the last test runs the scanner
 * over a whole project.
 */
#include "trevanta/scan/scanner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "common/textfile.h"
#include "trevanta/shared_samples.h"

namespace trevanta {
namespace {

// GoogleTest builds a new fixture for each test, so tests share no record, but all scans inside
// one test write to the same one.
class ScannerTest : public ::testing::Test {
 protected:
  int32_t scan(std::string_view line) { return scanLine(*record_, line); }
  ScanRecord& r() { return *record_; }

 private:
  std::unique_ptr<ScanRecord> record_ = std::make_unique<ScanRecord>();
};

TEST_F(ScannerTest, SelfClosingPartItemWithBlanksInsideValues) {
  const std::string line = "\t\t<partItem family=\"Quantum\" partNumber=\"140 CPU 651 60\"/>";
  ASSERT_EQ(scan(line), 2);
  EXPECT_EQ(r().openName, "partItem");
  EXPECT_EQ(r().attrName[1], "family");
  EXPECT_EQ(r().attrValue[1], "Quantum");
  EXPECT_EQ(r().attrName[2], "partNumber");
  EXPECT_EQ(r().attrValue[2], "140 CPU 651 60");
  // Positions count from 1, so attrStart - 1 is the string index of the opening quote and
  // attrStart that of the value's first character.
  EXPECT_EQ(line[r().attrStart[1] - 1], '"');
  // Two tabs, "<partItem family=" (17), then the quote at 20.
  EXPECT_EQ(r().attrStart[1], 20);
  // The closing quote: 20 + 7 letters of Quantum + 1.
  EXPECT_EQ(r().attrEnd[1], 28);
  EXPECT_EQ(r().attrStart[2], 41);
  EXPECT_EQ(r().attrEnd[2], 56);
}

// Blanks inside a value longer than sixteen characters stay in it, and
// the positions count from the line's first character.
TEST_F(ScannerTest, LongValuesKeepTheirBlanksAndPositions) {
  const std::string line =
      "\t\t<variables name=\"Press37 Motor092 Limit 185244\" typeName=\"TIME\">";
  ASSERT_EQ(scan(line), 2);
  EXPECT_EQ(r().openName, "variables");
  EXPECT_EQ(r().attrValue[1], "Press37 Motor092 Limit 185244");
  EXPECT_EQ(r().attrName[2], "typeName");
  EXPECT_EQ(r().attrValue[2], "TIME");
  // Two tabs, "<variables name=" (16), the quote at 19; 29 characters of
  // value, the quote at 49; " typeName=" (10), the quote at 60.
  EXPECT_EQ(r().attrStart[1], 19);
  EXPECT_EQ(r().attrEnd[1], 49);
  EXPECT_EQ(r().attrStart[2], 60);
  EXPECT_EQ(r().attrEnd[2], 65);
}

TEST_F(ScannerTest, LineShapes) {
  struct Case {
    const char* line;
    // Counts each "=" outside quotes, up to the limit of 500, whether or not a quoted value
    // follows: "x := a + b;" gives 1.
    int32_t valCount;
    const char* openName;
    const char* elementText;
    // Name of the line's second tag with its slash. A closing tag alone on its line is the first
    // tag, so it lands in openName instead.
    const char* closeName;
  };
  // Without attributes a slash stays in the name ("br/"), while with one it does not ("item").
  // Element text keeps its blanks after a plain tag, but after a tag with attributes only the last
  // word is left: "x y" gives "y".
  const Case cases[] = {
      {"<IOConf>", 0, "IOConf", "", ""},
      {"\t</IOConf>", 0, "/IOConf", "", ""},
      {"<comment>line one text</comment>", 0, "comment", "line one text", "/comment"},
      {"<variables name=\"a\" typeName=\"INT\">x y</variables>", 2, "variables", "y", "/variables"},
      {"<br/>", 0, "br/", "", ""},
      {"<item a=\"1\"/>", 1, "item", "", ""},
      {"   <dataBlock></dataBlock>", 0, "dataBlock", "", "/dataBlock"},
      {"", 0, "", "", ""},
      {"x := a + b;", 1, "x", "", ""},
      {"<a>t<b<c>", 0, "a", "t", "bc"},
      // Longer lines, whose characters are looked at many at a time.
      {"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t<comment>a long comment text with blanks</comment>", 0,
       "comment", "a long comment text with blanks", "/comment"},
      {"IF Mixer35_Speed875_Trip_280383 THEN", 0, "Mixer35_Speed875_Trip_280383", "", ""},
  };
  for (const Case& c : cases) {
    // The rows share one record, so the empty line also shows that the names from the row before
    // it are cleared.
    EXPECT_EQ(scan(c.line), c.valCount) << c.line;
    EXPECT_EQ(r().openName, c.openName) << c.line;
    EXPECT_EQ(r().elementText, c.elementText) << c.line;
    EXPECT_EQ(r().closeName, c.closeName) << c.line;
  }
}

// After the second tag a "<" is dropped and the buffer goes on: inside a
// value as well, whose quote positions still count the dropped character.
TEST_F(ScannerTest, ALessThanAfterTheSecondTagIsDroppedFromAValue) {
  ASSERT_EQ(scan("<a>t<b c=\"x<y\">"), 1);
  EXPECT_EQ(r().elementText, "t");
  EXPECT_EQ(r().attrName[1], "b c");  // the name is closed: the blank stays
  EXPECT_EQ(r().attrValue[1], "xy");
  EXPECT_EQ(r().attrStart[1], 10);
  // The quotes at 10 and 14 enclose three characters of the line though the value holds two, so a
  // value's length can't be used to work out its end.
  EXPECT_EQ(r().attrEnd[1], 14);
  EXPECT_EQ(r().closeName, "");
}

// An "=" inside quotes is a character of the value like any other; outside
// them each one still ends a name, on a line of program text as well.
TEST_F(ScannerTest, EqualsInsideQuotesStaysInTheValue) {
  struct Case {
    const char* line;
    int32_t valCount;
    const char* name1;
    const char* value1;
    // 0 marks a row whose first attribute has no quoted value; its positions are not compared.
    int32_t start1;
    int32_t end1;
    const char* name2;
    const char* value2;
  };
  const Case cases[] = {
      {"<e a=\"x=y\">", 1, "a", "x=y", 6, 10, "", ""},
      {"<e a=\"=\">", 1, "a", "=", 6, 8, "", ""},
      {"<e a=\"==\" b=\"2\">", 2, "a", "==", 6, 9, "b", "2"},
      // "<v name=" is 8 characters: quotes at 9 and 16, then " typeName=".
      {"<v name=\"Line=2\" typeName=\"INT\">", 2, "name", "Line=2", 9, 16, "typeName", "INT"},
      {"<t descr=\"OUT = ABS(IN)\" n=\"1\">", 2, "descr", "OUT = ABS(IN)", 10, 24, "n", "1"},
      {"s := \"a=b\"; t := 1;", 2, ":", "a=b", 6, 10, ":", ""},
      {"x := a + b;", 1, ":", "", 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(scan(c.line), c.valCount) << c.line;
    EXPECT_EQ(r().attrName[1], c.name1) << c.line;
    EXPECT_EQ(r().attrValue[1], c.value1) << c.line;
    if (c.start1 > 0) {
      EXPECT_EQ(r().attrStart[1], c.start1) << c.line;
      EXPECT_EQ(r().attrEnd[1], c.end1) << c.line;
    }
    EXPECT_EQ(r().attrName[2], c.name2) << c.line;
    EXPECT_EQ(r().attrValue[2], c.value2) << c.line;
  }
  const std::string line = "<v name=\"Line=2\" typeName=\"INT\">";
  // The loop left its last row in the record, so this line is scanned again before its attributes
  // are looked up and replaced.
  const int32_t count = scan(line);
  EXPECT_EQ(attributeValue(r(), "typeName", count), "INT");
  EXPECT_EQ(withAttributeValue(r(), line, "name", count, "L"), "<v name=\"L\" typeName=\"INT\">");
}

TEST_F(ScannerTest, QuotedTextBeforeTheFirstEqualsGoesToEntryZero) {
  // The first "=" still opens entry 1, so text quoted earlier does not shift the numbering.
  scan("<?xml \"v\" a=\"1\"?>");
  EXPECT_EQ(r().attrValue[0], "v");
  EXPECT_EQ(r().attrValue[1], "1");
}

TEST_F(ScannerTest, ARescanClearsWhatTheLongerLineFilled) {
  scan("<m a=\"1\" b=\"2\" c=\"3\">");
  ASSERT_EQ(scan("<n d=\"4\">"), 1);
  EXPECT_EQ(r().attrName[2], "");
  EXPECT_EQ(r().attrValue[3], "");
  // Asks with a count of 3 although the last scan found 1, so a name left over in entry 2 would be
  // found here.
  EXPECT_EQ(attributeValue(r(), "b", 3), "");
  EXPECT_EQ(attributeValue(r(), "d", 1), "4");
}

TEST_F(ScannerTest, MoreThanFiveHundredAttributesKeepTheFirstFiveHundred) {
  std::string line = "<big";
  for (int i = 1; i <= 502; ++i)
    line += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  line += ">";
  // The count stops at the limit too, so it stays usable as an index; with entry 0 set apart, the
  // record needs 501 entries.
  ASSERT_EQ(scan(line), 500);
  EXPECT_EQ(r().attrName[500], "a500");
  EXPECT_EQ(r().attrValue[500], "500");
  EXPECT_EQ(attributeValue(r(), "a500", 500), "500");
}

TEST_F(ScannerTest, GetAndReplaceUseTheFirstAttributeOfThatName) {
  const std::string line =
      "\t<parameterWords parameterName=\"P\" parameterValue=\"200\" parameterValue=\"9\">";
  const int32_t count = scan(line);
  EXPECT_EQ(attributeValue(r(), "parameterValue", count), "200");
  EXPECT_EQ(attributeValue(r(), "missing", count), "");
  // Only the first of the two equal names changes, and the text behind it moves up because 72 is
  // shorter than 200.
  EXPECT_EQ(withAttributeValue(r(), line, "parameterValue", count, "72"),
            "\t<parameterWords parameterName=\"P\" parameterValue=\"72\" parameterValue=\"9\">");
  EXPECT_EQ(withAttributeValue(r(), line, "missing", count, "72"), line);
}

TEST(ScannerHelpersTest, NumbersAndReferences) {
  EXPECT_EQ(lastNumber("%MW100"), 100);
  EXPECT_EQ(lastNumber("ab12cd34"), 34);
  // The digits must end the text; otherwise the result is 0, the same as for no number at all.
  EXPECT_EQ(lastNumber("100%"), 0);
  EXPECT_EQ(lastNumber(""), 0);
  EXPECT_EQ(referenceKind("%MW100"), "%MW");
  EXPECT_EQ(referenceKind(" %IW 7"), "%IW");
  // Blanks may stand before the "%", but another character there gives an empty kind.
  EXPECT_EQ(referenceKind("7%MW"), "");
  EXPECT_EQ(registerNumber("%MW100"), 100);
  // The digits on both sides of the x form one number, 4 and 0101; the trailing digits alone would
  // give 101.
  EXPECT_EQ(registerNumber("4x0101"), 40101);
  EXPECT_EQ(registerNumber("none"), 0);
}

TEST(ScannerHelpersTest, ArrayTypes) {
  EXPECT_EQ(arrayElementType("ARRAY[1..10] OF INT"), "INT");
  EXPECT_EQ(arrayElementType("WORD"), "WORD");
  EXPECT_EQ(arrayLowBound("ARRAY[1..10] OF INT"), 1);
  EXPECT_EQ(arrayLowBound("ARRAY[-5..5] OF WORD"), -5);
  EXPECT_EQ(arrayLowBound("WORD"), 0);
  EXPECT_EQ(arrayHighBound("ARRAY[1..10] OF INT"), 10);
  // Without the closing bracket no upper bound is read, and 0 stands for that.
  EXPECT_EQ(arrayHighBound("ARRAY[1..10 OF INT"), 0);
}

// A real exported project (kept outside the repository): the scanner sees
// every variables element and the four section headers with their attributes.
TEST(ScannerRealProjectTest, ScansAnExportedProject) {
  const std::filesystem::path file =
      std::filesystem::path(SHARED_SAMPLES_DIR) / "estradege_controlexpert_m340.xef";
  // Where CI runs, the check has already recorded a failure by now, so the skip merely ends the
  // test body.
  if (!testing_support::sampleIsThere(file)) GTEST_SKIP() << "no sample projects here";
  common::LineReader reader;
  ASSERT_TRUE(reader.open(file));
  auto record = std::make_unique<ScanRecord>();
  std::string line;
  int lines = 0;
  int variables = 0;
  int sections = 0;
  int mastSections = 0;
  while (reader.next(line)) {
    ++lines;
    const int32_t count = scanLine(*record, line);
    // An end tag on its own line scans as "/variables", so an element spread over several lines is
    // counted once.
    if (record->openName == "variables") ++variables;
    if (record->openName == "identProgram") {
      ++sections;
      // Stops the test on another count, before entry 4 is read.
      ASSERT_EQ(count, 4);
      EXPECT_EQ(record->attrName[4], "SectionOrder");
      if (attributeValue(*record, "task", count) == "MAST") ++mastSections;
      EXPECT_EQ(record->closeName, "/identProgram");
    }
  }
  EXPECT_EQ(lines, 770);
  EXPECT_EQ(variables, 42);
  EXPECT_EQ(sections, 4);
  EXPECT_EQ(mastSections, 2);
}

}  // namespace
}  // namespace trevanta
