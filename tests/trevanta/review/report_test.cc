// The review page and the relocation CSV rendered from hand-made data.
#include "trevanta/review/report.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "common/line_sink.h"
#include "trevanta/review/rewrite_log.h"

namespace trevanta {
namespace {

TEST(ReviewReportTest, CsvFieldsAreEscapedQuotedAndKeptFromFormulas) {
  const struct {
    std::string field;
    const char* written;
  } cases[] = {
      {"ST_Main", "ST_Main"},
      {"12", "12"},
      {"%IW\\2.1\\3.4.2", "%IW\\2.1\\3.4.2"},
      {"%MW100", "%MW100"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      // Control characters but tab, wherever they stand; bytes of UTF-8
      // and backslashes stay.
      {"x\r\ny", "x\\x0D\\x0Ay"},
      {std::string("\0\x08\x1f\x7f", 4), "\\x00\\x08\\x1F\\x7F"},
      {"a\tb", "a\tb"},
      {"\xc3\xbc\x80\xff", "\xc3\xbc\x80\xff"},
      // What a spreadsheet would run as a formula, unless it is a number.
      {"=SUM(A1)", "'=SUM(A1)"},
      {"+1", "'+1"},
      {"@x", "'@x"},
      {"\tx", "'\tx"},
      {"-", "'-"},
      {"-x", "'-x"},
      {"-1", "-1"},
      {"-1.5", "-1.5"},
      {"-1.", "'-1."},
      {"-.5", "'-.5"},
      {"-1.5.2", "'-1.5.2"},
      {"-1e5", "'-1e5"},
      {"1.5", "1.5"},
      {"%=x", "%=x"},
      {" =x", " =x"},
      {"x=1", "x=1"},
      // Escaped first, then kept from formulas, then quoted.
      {"=\n", "'=\\x0A"},
      {"\x01=x", "\\x01=x"},
      {"=a,b", "\"'=a,b\""},
      {"-\"x\"", "\"'-\"\"x\"\"\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(csvRecord({c.field}), c.written) << c.field;
    // A number beginning with "-" is looked at again before it is copied.
    if (c.field != c.written) {
      EXPECT_FALSE(csvFieldIsPlain(c.field)) << c.field;
    }
  }
  EXPECT_EQ(csvRecord({"ST_Main", "12", "=x", "a,b"}), "ST_Main,12,'=x,\"a,b\"");
}

// A field is copied as it is unless a character that quotes it or is
// written otherwise stands in it, at any place of a field longer than two
// words, or one that makes a formula stands first.
TEST(ReviewReportTest, AFieldIsPlainUnlessOneOfItsCharactersSaysOtherwise) {
  std::string anywhere = ",\"\r\n\x7f";
  for (char c = 0; c < 0x20; ++c) {
    if (c != '\t') anywhere += c;
  }
  const std::string harmless = "+-=@\t!#%\\'\x80\xff";
  const std::string first = "+-=@\t";
  for (size_t size = 0; size <= 19; ++size) {
    for (size_t at = 0; at < size; ++at) {
      for (char c : anywhere) {
        std::string field(size, 'x');
        field[at] = c;
        EXPECT_FALSE(csvFieldIsPlain(field)) << size << " " << at << " " << int(c);
      }
      for (char c : harmless) {
        std::string field(size, 'x');
        field[at] = c;
        const bool formula = at == 0 && first.find(c) != std::string::npos;
        EXPECT_EQ(csvFieldIsPlain(field), !formula) << size << " " << at << " " << int(c);
      }
    }
  }
  EXPECT_TRUE(csvFieldIsPlain({}));
}

TEST(ReviewReportTest, TextIsEscaped) {
  EXPECT_EQ(escapeHtml("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
  EXPECT_EQ(escapeHtml(std::string("A\x01\r\n\tB\x7f\\C\0", 10)),
            "A\\x01\\x0D\\x0A\tB\\x7F\\C\\x00");
  EXPECT_EQ(escapeHtml("=SUM(A1) -1 \xc3\xbc"), "=SUM(A1) -1 \xc3\xbc");
}

// A map of 1040 words: 64 words a row at 16 pixels a word. Every generated
// block is one group with its head, owner and range, and a block that
// crosses a row is drawn in two pieces; the word that status words now read
// is a group of its own; the project's words are one path a kind.
TEST(ReviewReportTest, TheMapDrawsEveryBlockWithItsRange) {
  ReportData data;
  data.archive = "PLANT.ZEF";
  data.topRegister = 1040;
  data.map = {{1, 59, WordUse::Free, ""},
              {60, 10, WordUse::ProjectVariable, "Located variable: <Level>"},
              {70, 950, WordUse::Free, ""},
              {1020, 13, WordUse::Health, "HVX6_Hs2_Hn7_Health", "CPU"},
              {1033, 1, WordUse::SpecificIn, "QDIO_Hs2_Hn7_Node2_Specific_INPUTS"},
              {1034, 6, WordUse::Free, ""},
              {1040, 1, WordUse::StatusTarget, "%SW341"}};
  data.attention = {{"ST_Main", 120, "%IW\\2.9\\1.3.1", "no module of the project has this address",
                     AttentionKind::NotRead}};
  data.attentionCounts[static_cast<size_t>(AttentionKind::NotRead)] = 1;
  common::StringSink out;
  writeReviewReport(data, out);
  const std::string page = out.text();
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\r\n"));
  EXPECT_EQ(page.find("<script"), std::string::npos);
  // Words 961..1024 are row 15 (y = 4 + 15 * 18), 1025..1088 row 16.
  EXPECT_NE(page.find("<g class=\"block health\" data-owner=\"HVX6_Hs2_Hn7_Health\" "
                      "data-first=\"1020\" data-last=\"1032\" data-head=\"CPU\"><title>CPU "
                      "Health block: HVX6_Hs2_Hn7_Health, %MW1020..%MW1032 (13 words)</title>\r\n"
                      "<rect x=\"1014\" y=\"274\" width=\"80\" height=\"14\" fill=\"#d62728\"/>\r\n"
                      "<rect x=\"70\" y=\"292\" width=\"128\" height=\"14\" fill=\"#d62728\"/>\r\n"
                      "</g>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("data-first=\"1033\" data-last=\"1033\"><title>Specific inputs: "
                      "QDIO_Hs2_Hn7_Node2_Specific_INPUTS, %MW1033 (1 word)</title>\r\n"
                      "<rect x=\"198\" y=\"292\" width=\"16\""),
            std::string::npos);
  // Word 1040 is the 16th of row 16.
  EXPECT_NE(page.find("<g class=\"word target\" data-owner=\"%SW341\" data-first=\"1040\" "
                      "data-last=\"1040\"><title>Read as the status of Modbus Plus nodes without "
                      "a rack: %SW341, %MW1040 (1 word)</title>\r\n"
                      "<rect x=\"310\" y=\"292\" width=\"16\" height=\"14\" "
                      "fill=\"#000000\"/>\r\n</g>"),
            std::string::npos);
  // The project's words by kind, in as many pieces as rows.
  EXPECT_NE(page.find("<path class=\"run var\" fill=\"#7f7f7f\" d=\"M1014 4h80v14h-80z "
                      "M70 22h80v14h-80z\"><title>Project&#39;s located variables: 10 "
                      "words</title></path>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr class=\"attention\" data-line=\"120\"><td>ST_Main</td><td "
                      "class=\"n\">120</td><td><code>%IW\\2.9\\1.3.1</code></td>"),
            std::string::npos);
}

// With -OFFSET the page says so at its top; every head and drop is linked
// from the top to an id of the page; a drop tells its hold-up time and
// where its adapter's status words went, a head its Peer Cop inputs on
// loss of communication and its health block's bits.
TEST(ReviewReportTest, TheTopLinksEveryHeadAndDrop) {
  ReportData data;
  data.archive = "PLANT.ZEF";
  data.locatedOffset = 1;
  HeadReport cpu;
  cpu.label = "CPU";
  cpu.partNumber = "140CPU65160";
  cpu.blocks = {{WordUse::Health, 1001, 13}, {WordUse::GlobalIn, 1014, 1}};
  cpu.drops = {{.drop = 1,
                .holdUpTime = 300,
                .holdUpSent = 3,
                .adapter = "%IW\\2.1\\1.1",
                .adapterNow = "",
                .statusFirst = 1015,
                .controlBlock = "QDIO_Hs2_Hn63_Rn1_Control"},
               {.drop = 4,
                .holdUpTime = 500,
                .holdUpSent = 3,
                .adapter = "",
                .adapterNow = "",
                .statusFirst = 1017,
                .controlBlock = "QDIO_Hs2_Hn63_Rn4_Control"}};
  cpu.maintainInputs = 0;
  cpu.healthNodes = {{.node = 17,
                      .belongsTo = "Peer Cop global input",
                      .globalInput = "%MW1002.0",
                      .specificOutput = "",
                      .specificInput = ""}};
  cpu.watchdogWord = 1013;
  HeadReport nom = cpu;
  nom.label = "NOM(1)";
  nom.drops.resize(1);
  nom.maintainInputs = 1;
  HeadReport spare = cpu;  // no Peer Cop inputs: nothing to say of them
  spare.label = "NOM(2)";
  spare.blocks.resize(1);
  spare.drops.clear();
  data.heads = {cpu, nom, spare};
  common::StringSink out;
  writeReviewReport(data, out);
  const std::string page = out.text();

  const size_t sentence = page.find(
      "<p class=\"offset\">Located health and data blocks are declared one word "
      "higher (-OFFSET).</p>");
  ASSERT_NE(sentence, std::string::npos);
  EXPECT_LT(sentence, page.find("<section id=\"attention\">"));
  EXPECT_NE(page.find("<li><a href=\"#head-1\">CPU 140CPU65160</a>: DIO drop <a "
                      "href=\"#head-1-drop-1\">1</a>, <a href=\"#head-1-drop-4\">4</a></li>"),
            std::string::npos);
  size_t links = 0;
  for (size_t at = page.find("href=\"#"); at != std::string::npos;
       at = page.find("href=\"#", at + 1), ++links) {
    const size_t first = at + 7;
    const std::string id = page.substr(first, page.find('"', first) - first);
    EXPECT_NE(page.find(" id=\"" + id + "\""), std::string::npos) << id;
  }
  EXPECT_EQ(links, 5u + 3 + 3);  // the sections, the heads and their drops

  EXPECT_NE(page.find("<tr id=\"head-1-drop-1\"><td class=\"n\">1</td><td>300 ms in the "
                      "project; the rack&#39;s configuration block sends 3 x 100 ms</td><td>"
                      "checksum and status at %MW1015..%MW1016 of the DIO input block, read by "
                      "QDIO_Hs2_Hn63_Rn1_Control; the project&#39;s references to %IW\\2.1\\1.1 "
                      "stay as written</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>500 ms in the project; the rack&#39;s configuration block sends 3 x "
                      "100 ms, which differs</td>"),
            std::string::npos);
  EXPECT_NE(page.find("On loss of communication its Peer Cop inputs are set to zero "
                      "(MaintainInputs 0)."),
            std::string::npos);
  EXPECT_NE(page.find("On loss of communication its Peer Cop inputs keep their last values "
                      "(MaintainInputs 1)."),
            std::string::npos);
  EXPECT_EQ(page.find("On loss of communication", page.find("<h3 id=\"head-3\">")),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td class=\"n\">17</td><td>Peer Cop global input</td><td><code>"
                      "%MW1002.0</code></td><td></td><td></td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<code>%MW1013</code>: the device's watchdog"), std::string::npos);
}

// Every rewrite is a CSV record at once; the page gets the counts by kind
// and by section or block, and only the first rewrites.
TEST(ReviewReportTest, TheRewriteLogStreamsAndCounts) {
  common::StringSink csv;
  RewriteLog log(csv);
  log.add(RewriteKind::InputWord, "OvenTemp", "Data block", 12, "%IW\\3.6\\1.3.2", "%IW101");
  for (int64_t line = 40; line < 100; ++line) {
    log.add(RewriteKind::Output, "Main, \"A\"", "Main, \"A\"", line, "%Q\\3.7\\1.2.3", "%M35");
  }
  log.add(RewriteKind::StatusWord, "Main, \"A\"", "Main, \"A\"", 120, "%SW409", "%MW3948");
  ReportData data;
  log.fill(data);
  EXPECT_TRUE(
      csv.text().starts_with("place,line,before,after\r\n"
                             "OvenTemp,12,%IW\\3.6\\1.3.2,%IW101\r\n"
                             "\"Main, \"\"A\"\"\",40,%Q\\3.7\\1.2.3,%M35\r\n"));
  EXPECT_TRUE(csv.text().ends_with("\"Main, \"\"A\"\"\",120,%SW409,%MW3948\r\n"));
  EXPECT_EQ(data.rewriteTotal, 62);
  EXPECT_EQ(data.rewriteCounts, (std::array<int64_t, kRewriteKinds>{0, 1, 60, 0, 1}));
  ASSERT_EQ(data.rewritePlaces.size(), 2u);
  EXPECT_EQ(data.rewritePlaces[0].place, "Data block");
  EXPECT_EQ(data.rewritePlaces[1].counts, (std::array<int64_t, kRewriteKinds>{0, 0, 60, 0, 1}));
  ASSERT_EQ(data.firstRewrites.size(), kShownRewrites);
  EXPECT_EQ(data.firstRewrites[1].line, 40);
}

// A reference that needs quotes is quoted in its own field only; the line
// number takes all its digits; a long record after short ones is whole.
TEST(ReviewReportTest, RewriteRecordsQuoteOnlyTheFieldsThatNeedIt) {
  common::StringSink csv;
  RewriteLog log(csv);
  log.add(RewriteKind::Input, "P", "P", 7, "%I\\1,2", "%M\"1");
  log.add(RewriteKind::Input, "P", "P", std::numeric_limits<int64_t>::max(), "%I1", "%M2");
  log.add(RewriteKind::Input, "P", "P", -1, std::string(300, 'a'), "b\r\nc");
  log.add(RewriteKind::Input, "P", "P", 8, "", "%M3");
  log.add(RewriteKind::Input, "=HYPERLINK(1)", "G", 9, "@a", "-1");
  log.add(RewriteKind::Input, "=HYPERLINK(1)", "G", 10, "%I1", "+1");
  EXPECT_EQ(csv.text(),
            "place,line,before,after\r\n"
            "P,7,\"%I\\1,2\",\"%M\"\"1\"\r\n"
            "P,9223372036854775807,%I1,%M2\r\n"
            "P,-1," +
                std::string(300, 'a') +
                ",b\\x0D\\x0Ac\r\n"
                "P,8,,%M3\r\n"
                "'=HYPERLINK(1),9,'@a,-1\r\n"
                "'=HYPERLINK(1),10,%I1,'+1\r\n");
}

}  // namespace
}  // namespace trevanta
