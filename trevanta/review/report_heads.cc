/*
 * Turns the gathered facts of the heads into HTML lines: a list of links for the top of the page,
 * then for one head its Peer Cop sentence, drop table, health table and watchdog line. Links and
 * drop rows meet through the same anchor functions, so the index passed to writeHeadFacts must be
 * the head's position in the vector given to writeHeadLinks. Text from the data is escaped on its
 * way out; numbers are written directly.
 */
#include "trevanta/review/report_heads.h"

#include "trevanta/review/report.h"

namespace trevanta {
namespace {

using std::to_string;

// An empty cell stays empty, without a code element.
std::string codeTd(std::string_view text) {
  return text.empty() ? std::string("<td></td>") : codeCell(text);
}

std::string holdUpText(const DropReport& drop) {
  std::string text = to_string(drop.holdUpTime) +
                     " ms in the project; the rack's configuration block sends " +
                     to_string(drop.holdUpSent) + " x 100 ms";
  // The time is sent in steps of 100 ms: 300 ms sent as 3 agrees, while 250 ms sent as 3 makes 300
  // and is marked as differing.
  if (drop.holdUpSent * 100 != drop.holdUpTime) text += ", which differs";
  return text;
}

std::string adapterText(const DropReport& drop) {
  std::string text = "checksum and status at " + addressRange("%MW", drop.statusFirst, 2) +
                     " of the DIO input block, read by " + drop.controlBlock;
  // Without an adapter there are no references to tell of, so the text ends after the checksum and
  // status words.
  if (drop.adapter.empty()) return text;
  text += "; the project's references to " + drop.adapter;
  text += drop.adapterNow.empty() ? " stay as written" : " now read " + drop.adapterNow;
  return text;
}

}  // namespace

std::string headAnchor(size_t h) { return "head-" + to_string(h + 1); }

// The head's part keeps equal drop numbers of two heads apart: drop 5 of the second head is
// "head-2-drop-5".
std::string dropAnchor(size_t h, int64_t drop) {
  return headAnchor(h) + "-drop-" + to_string(drop);
}

void writeHeadLinks(const std::vector<HeadReport>& heads, common::LineSink& out) {
  if (heads.empty()) return;
  out.line("<ul id=\"head-links\">");
  for (size_t h = 0; h < heads.size(); ++h) {
    std::string item = "<li><a href=\"#" + headAnchor(h) + "\">" + escapeHtml(heads[h].label) +
                       " " + escapeHtml(heads[h].partNumber) + "</a>";
    // The separator changes after the first drop: drops 3 and 5 give ": DIO drop 3, 5", and a head
    // without drops shows its own link alone.
    const char* separator = ": DIO drop ";
    for (const DropReport& drop : heads[h].drops) {
      item += std::string(separator) + "<a href=\"#" + dropAnchor(h, drop.drop) + "\">" +
              to_string(drop.drop) + "</a>";
      separator = ", ";
    }
    out.line(item + "</li>");
  }
  out.line("</ul>");
}

void writeHeadFacts(const HeadReport& head, size_t h, common::LineSink& out) {
  bool peerCopInputs = false;
  for (const HeadBlock& block : head.blocks) {
    peerCopInputs =
        peerCopInputs || block.use == WordUse::SpecificIn || block.use == WordUse::GlobalIn;
  }
  // The setting matters only where a block of Peer Cop inputs exists. Any value but 0 reads as
  // keeping the values, and the number itself is printed beside it.
  if (peerCopInputs) {
    out.line(std::string("<p class=\"maintain\">On loss of communication its Peer Cop inputs ") +
             (head.maintainInputs != 0 ? "keep their last values" : "are set to zero") +
             " (MaintainInputs " + to_string(head.maintainInputs) + ").</p>");
  }
  if (!head.drops.empty()) {
    out.line("<table class=\"drops\">");
    out.line("<tr><th>Drop</th><th>Hold-up time</th><th>Drop adapter's status words</th></tr>");
    for (const DropReport& drop : head.drops) {
      out.line("<tr id=\"" + dropAnchor(h, drop.drop) + "\"><td class=\"n\">" +
               to_string(drop.drop) + "</td>" + cell(holdUpText(drop)) + cell(adapterText(drop)) +
               "</tr>");
    }
    out.line("</table>");
  }
  if (!head.healthNodes.empty()) {
    out.line("<table class=\"health\">");
    out.line(
        "<tr><th>Node</th><th>Belongs to</th><th>Global input fresh</th>"
        "<th>Specific output fresh</th><th>Specific input fresh</th></tr>");
    for (const HealthNode& node : head.healthNodes) {
      out.line("<tr><td class=\"n\">" + to_string(node.node) + "</td>" + cell(node.belongsTo) +
               codeTd(node.globalInput) + codeTd(node.specificOutput) + codeTd(node.specificInput) +
               "</tr>");
    }
    out.line("</table>");
  }
  // 0 means that no watchdog word is known, and the paragraph is left out.
  if (head.watchdogWord > 0) {
    out.line("<p class=\"watchdog\"><code>%MW" + to_string(head.watchdogWord) +
             "</code>: the device's watchdog, its low byte the tick, its high byte the Modbus "
             "Plus status.</p>");
  }
}

}  // namespace trevanta
