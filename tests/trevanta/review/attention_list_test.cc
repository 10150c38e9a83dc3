// The attention list: every item in attention.csv, the page's groups by
// kind with their counts and at most the first 50 rows of each.
#include "trevanta/review/attention_list.h"

#include <gtest/gtest.h>

#include <string>

#include "common/line_sink.h"

namespace trevanta {
namespace {

size_t occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// 53 references left as written, two items of lost I/O and one remark,
// added out of order: the file has them all, the page groups them in the
// kinds' order and lists 50 of the 53.
TEST(AttentionListTest, TheFileHoldsEveryItemThePageFiftyOfAKind) {
  common::StringSink csv;
  AttentionList list(csv);
  list.add({"Main", 0, "%MW1", "a remark"});
  for (int64_t line = 1; line <= 53; ++line) {
    list.add({"Main", line, "%I\\9.9\\9.9.1", "left as written", AttentionKind::NotRead});
  }
  list.add({"DIO drop 2 rack 1 slot 3", 7, "140DDO35300", "=lost, really", AttentionKind::IoLost});
  list.add({"MAST task", 0, "QDIO_Out", "lost", AttentionKind::IoLost});

  const std::string file = csv.text();
  EXPECT_EQ(occurrences(file, "\r\n"), 57u);
  EXPECT_TRUE(
      file.starts_with("kind,place,line,text,why\r\nremark,Main,,%MW1,a remark\r\n"
                       "not read,Main,1,%I\\9.9\\9.9.1,left as written\r\n"));
  // Kept from a spreadsheet's formulas, then quoted for its comma.
  EXPECT_TRUE(
      file.ends_with("I/O lost,DIO drop 2 rack 1 slot 3,7,140DDO35300,\"'=lost, really\"\r\n"
                     "I/O lost,MAST task,,QDIO_Out,lost\r\n"));

  ReportData data;
  list.fill(data);
  EXPECT_EQ(data.attentionCounts, (std::array<int64_t, kAttentionKinds>{2, 0, 0, 0, 53, 1}));
  ASSERT_EQ(data.attention.size(), 53u);  // 2 + 50 + 1
  EXPECT_EQ(data.attention[0].place, "DIO drop 2 rack 1 slot 3");
  EXPECT_EQ(data.attention[51].line, 50);
  EXPECT_EQ(data.attention[52].why, "a remark");

  common::StringSink out;
  writeReviewReport(data, out);
  const std::string page = out.text();
  EXPECT_NE(page.find("<span class=\"count attention-count\">56</span>"), std::string::npos);
  const size_t lost = page.find("<h3 class=\"attention-kind\">I/O lost: <span class=\"count\">2");
  const size_t notRead =
      page.find("<h3 class=\"attention-kind\">not read: <span class=\"count\">53");
  const size_t more = page.find("<p>3 more in <code>attention.csv</code>.</p>");
  const size_t remark = page.find("<h3 class=\"attention-kind\">remark: <span class=\"count\">1");
  ASSERT_NE(lost, std::string::npos);
  EXPECT_LT(lost, notRead);
  EXPECT_LT(notRead, more);
  EXPECT_LT(more, remark);
  EXPECT_NE(remark, std::string::npos);
  EXPECT_EQ(page.find("miswired"), std::string::npos);  // kinds without items have no group
  EXPECT_EQ(occurrences(page, "<tr class=\"attention\""), 53u);
  EXPECT_EQ(occurrences(page, "<th>Line in orig_unitpro.xef</th>"), 3u);
  EXPECT_EQ(page.find("data-line=\"51\""), std::string::npos);
}

// A module that its device does not serve shows no live addresses: its
// "now" cells say so and what its references became.
TEST(AttentionListTest, AModuleNotServedShowsNoLiveAddresses) {
  ReportData data;
  HeadReport head;
  head.modules = {{3, 1, 5, "140DII33000", {"%I\\3.6\\1.5", "%I17..%I48"}, {}, false},
                  {3, 2, 5, "140DDO35300", {}, {"%QW\\3.6\\2.5", "%MW200..%MW201"}, true}};
  data.heads = {head};
  common::StringSink out;
  writeReviewReport(data, out);
  const std::string page = out.text();
  EXPECT_NE(page.find("<tr class=\"not-served\"><td class=\"n\">3</td><td class=\"n\">1</td><td "
                      "class=\"n\">5</td><td>140DII33000</td><td><code>%I\\3.6\\1.5</code></td>"
                      "<td class=\"not-served\">not served: the project's references to it "
                      "were still rewritten, to <code>%I17..%I48</code></td><td><code></code></td>"
                      "<td><code></code></td></tr>"),
            std::string::npos)
      << page;
  EXPECT_NE(page.find("<td><code>%QW\\3.6\\2.5</code></td><td><code>%MW200..%MW201</code></td>"),
            std::string::npos);
}

}  // namespace
}  // namespace trevanta
