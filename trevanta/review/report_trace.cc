/*
 * Writes the two ends of the review page as HTML lines: the tables that identify the conversion,
 * and the sign-off table with its empty boxes. The two sections share no state, and everything
 * comes from the TraceData passed in or from the fixed list of checks. A table's heading row is
 * written even when it has no data rows.
 */
#include "trevanta/review/report_trace.h"

#include "trevanta/review/report.h"

namespace trevanta {

const std::vector<std::string_view>& beforeGoingLiveChecks() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. The third check is two adjacent literals that the language joins, which makes five
  // checks in all; a comma between them would split it into two rows.
  static const std::vector<std::string_view> kChecks = {
      "each device's Modbus Plus node and IP address against the report",
      "each head's health block (its first block in the report) while the devices run",
      "every input of every DIO drop, forced at the module and read at its new address, and "
      "every output written at its new address and seen at the module",
      "the Peer Cop data exchanged with the other nodes of each network",
      "every item of the attention list, resolved or accepted in writing",
  };
  return kChecks;
}

void writeTraceSection(const TraceData& trace, common::LineSink& out) {
  out.line("<section id=\"conversion\">");
  out.line("<table id=\"trace\">");
  out.line("<tr><th>Converter</th>" + cell(trace.converter) + "</tr>");
  out.line("<tr><th>Input archive</th>" + cell(trace.archiveName) + "</tr>");
  out.line("<tr><th>Its size</th><td class=\"n\" id=\"archive-size\">" +
           std::to_string(trace.archiveSize) + " bytes</td></tr>");
  // An unknown hash leaves the code element empty, but the row and its id stay.
  out.line("<tr><th>Its SHA-256</th><td><code id=\"archive-sha256\">" +
           escapeHtml(trace.archiveSha256) + "</code></td></tr>");
  out.line("</table>");
  out.line("<table id=\"addresses\">");
  out.line("<tr><th>Head</th><th>Address</th><th>Value</th><th>Given at</th></tr>");
  for (const GivenAddressRow& row : trace.addresses) {
    out.line("<tr class=\"address\">" + cell(row.head) + cell(row.what) + codeCell(row.value) +
             cell(row.source) + "</tr>");
  }
  out.line("</table>");
  out.line("<table id=\"restore-files\">");
  out.line("<tr><th>Head</th><th>Partial restore file</th><th>SHA-256</th></tr>");
  for (const RestoreFileRow& row : trace.restoreFiles) {
    // A file without a hash keeps its row, with the words "cannot be read" in place of the digits,
    // so that the engineer sees the gap.
    out.line("<tr class=\"restore-file\">" + cell(row.head) + codeCell(row.file) +
             (row.sha256.empty() ? cell("cannot be read") : codeCell(row.sha256)) + "</tr>");
  }
  out.line("</table>");
  out.line("</section>");
}

void writeSignOffSection(common::LineSink& out) {
  out.line("<section id=\"sign-off\">");
  out.line("<h2>Before going live</h2>");
  out.line("<table id=\"sign-off-checks\">");
  out.line("<tr><th>Check</th><th>Initials</th><th>Date</th></tr>");
  // One row a check, in the list's order; the two empty cells are for initials and date.
  for (std::string_view check : beforeGoingLiveChecks()) {
    out.line("<tr class=\"check\">" + cell(check) +
             "<td class=\"box\"></td><td class=\"box\"></td></tr>");
  }
  out.line("</table>");
  out.line("</section>");
}

}  // namespace trevanta
