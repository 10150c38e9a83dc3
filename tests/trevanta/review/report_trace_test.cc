// The top of the review page and its sign-off block, rendered from
// hand-made data, and the sign-off rows held against the engineer's guide.
#include "trevanta/review/report_trace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/line_sink.h"

namespace trevanta {
namespace {

// The checks of the README's step "Before going live": its bullets, each
// joined from its lines, without the ";" or "." that ends it.
std::vector<std::string> readmeChecks() {
  // A file that cannot be opened gives no lines, so the result is empty and the caller's size
  // assertion fails.
  std::ifstream file(std::filesystem::path(TEST_SOURCE_DIR) / ".." / "README.md");
  std::vector<std::string> checks;
  bool inStep = false;
  for (std::string line; std::getline(file, line);) {
    // Bullets above this heading are ignored, and the heading line itself is skipped so that it
    // cannot end the step.
    if (line.find("**Before going live**") != std::string::npos) {
      inStep = true;
      continue;
    }
    if (!inStep) continue;
    const size_t text = line.find_first_not_of(' ');
    // A blank line gives npos and an unindented one gives 0. Either ends the step, so a blank line
    // between two bullets would drop the later ones.
    if (text == std::string::npos || text == 0) break;  // the step ends
    if (line.compare(text, 2, "- ") == 0) {
      checks.push_back(line.substr(text + 2));
    } else if (!checks.empty()) {
      // A continuation line loses its indentation and is joined by one space; indented text before
      // the first bullet has nothing to join and is dropped.
      checks.back() += " " + line.substr(text);
    }
  }
  // Done after joining, because the end mark stands on a bullet's last line; one character at most
  // is removed.
  for (std::string& check : checks) {
    if (!check.empty() && (check.back() == ';' || check.back() == '.')) check.pop_back();
  }
  return checks;
}

TEST(ReportTraceTest, TheSignOffRowsAreTheReadmesChecks) {
  const std::vector<std::string> readme = readmeChecks();
  // Stops the test here if bullets are missing, before readme[0] is read.
  ASSERT_EQ(readme.size(), 5u);
  EXPECT_EQ(readme[0], "each device's Modbus Plus node and IP address against the report");
  const std::vector<std::string_view>& page = beforeGoingLiveChecks();
  EXPECT_EQ(std::vector<std::string>(page.begin(), page.end()), readme);

  common::StringSink out;
  writeSignOffSection(out);
  const std::string& html = out.text();
  EXPECT_NE(html.find("<h2>Before going live</h2>"), std::string::npos);
  // Each search starts behind the row found before, so the rows must stand in the README's order.
  size_t at = 0;
  for (const std::string& check : readme) {
    std::string escaped = check;
    // The search resumes at the inserted "&#39;", which holds no apostrophe, so the loop moves on:
    // "device's" becomes "device&#39;s". Other special characters are left as they are.
    for (size_t q = escaped.find('\''); q != std::string::npos; q = escaped.find('\'', q)) {
      escaped.replace(q, 1, "&#39;");
    }
    const std::string row = "<tr class=\"check\"><td>" + escaped +
                            "</td><td class=\"box\"></td><td class=\"box\"></td></tr>";
    const size_t found = html.find(row, at);
    ASSERT_NE(found, std::string::npos) << row;
    at = found + row.size();
  }
}

TEST(ReportTraceTest, TheTopNamesTheArchiveTheAddressesAndTheRestoreFiles) {
  TraceData trace;
  trace.converter = "Trevanta Rev 21FEB2025";
  // The angle brackets show that the name is escaped on the page.
  trace.archiveName = "A<B>.ZEF";
  trace.archiveSize = 2567;
  trace.archiveSha256 = std::string(64, 'a');
  trace.addresses = {{"CPU", "M580 IP", "10.0.0.1", "command line"},
                     {"NOM(1)", "HVX6 node", "7", "prompt"}};
  // The second entry's empty checksum must appear as "cannot be read".
  trace.restoreFiles = {{"CPU", "HVX6_10_0_0_2_Partial_Restore.hvx6", std::string(64, 'b')},
                        {"NOM(1)", "HVX6_10_0_0_3_Partial_Restore.hvx6", ""}};
  common::StringSink out;
  writeTraceSection(trace, out);
  const std::string& html = out.text();
  // The literals are wrapped in std::string because a braced list in a range-for needs one element
  // type.
  for (const std::string& part : {
           std::string("<tr><th>Converter</th><td>Trevanta Rev 21FEB2025</td></tr>"),
           std::string("<tr><th>Input archive</th><td>A&lt;B&gt;.ZEF</td></tr>"),
           std::string("<td class=\"n\" id=\"archive-size\">2567 bytes</td>"),
           "<code id=\"archive-sha256\">" + std::string(64, 'a') + "</code>",
           std::string("<tr class=\"address\"><td>CPU</td><td>M580 IP</td><td><code>10.0.0.1"
                       "</code></td><td>command line</td></tr>"),
           std::string("<tr class=\"address\"><td>NOM(1)</td><td>HVX6 node</td><td><code>7"
                       "</code></td><td>prompt</td></tr>"),
           "<td><code>HVX6_10_0_0_2_Partial_Restore.hvx6</code></td><td><code>" +
               std::string(64, 'b') + "</code></td>",
           std::string("<td><code>HVX6_10_0_0_3_Partial_Restore.hvx6</code></td><td>cannot be "
                       "read</td>"),
       }) {
    // Searched from the start each time, so the order of the parts is not tested.
    EXPECT_NE(html.find(part), std::string::npos) << part << "\n" << html;
  }
}

}  // namespace
}  // namespace trevanta
