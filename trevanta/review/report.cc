/*
 * Renders a filled ReportData as one HTML page, sent line by line to a LineSink, and builds the
 * records of the CSV files that go with it. writeReviewReport sets the page order and hands each
 * part of the data to a section writer; text from the data goes through escapeHtml, mostly by way
 * of the cell helpers. The register map turns runs of words into pixels: MapGeometry picks the
 * scale, forEachPiece cuts a run at the row ends, and the shape writers draw the pieces. The CSV
 * functions stand apart from the page and have their own quoting rules. Nothing is kept between
 * calls; the only shared state is constant tables.
 */
#include "trevanta/review/report.h"

#include <algorithm>
#include <iterator>

#include "common/text.h"
#include "trevanta/review/io_list.h"
#include "trevanta/review/report_trace.h"

namespace trevanta {
namespace {

using std::to_string;

struct UseStyle {
  WordUse use;
  const char* css;    // class name
  const char* color;  // fill
  const char* label;  // legend
};

// The order here is also the order of the legend. Free has to stay the last entry, because styleOf
// falls back to the last one.
constexpr UseStyle kStyles[] = {
    {WordUse::Health, "health", "#d62728", "Health block"},
    {WordUse::SpecificIn, "si", "#1f77b4", "Specific inputs"},
    {WordUse::GlobalIn, "gi", "#2ca02c", "Global inputs"},
    {WordUse::DioIn, "dioin", "#9467bd", "DIO inputs"},
    {WordUse::SpecificOut, "so", "#17becf", "Specific outputs"},
    {WordUse::GlobalOut, "go", "#98df8a", "Global output"},
    {WordUse::DioOut, "dioout", "#e377c2", "DIO outputs"},
    {WordUse::ProjectVariable, "var", "#7f7f7f", "Project's located variables"},
    {WordUse::ProgramWord, "prog", "#bcbd22", "Words named by program sections"},
    {WordUse::PeerCop, "peercop", "#ff7f0e", "Project's Peer Cop words"},
    {WordUse::ProjectOther, "other", "#8c564b", "Other project use (module I/O, scanner)"},
    {WordUse::StatusTarget, "target", "#000000",
     "Read as the status of Modbus Plus nodes without a rack"},
    {WordUse::Free, "free", "#ececec", "Free"},
};

// Scans the table for the use. A use without an entry gets the style of Free, so a new WordUse
// that is not added to kStyles is drawn and labelled as free words. The reference points into the
// static table and stays valid.
const UseStyle& styleOf(WordUse use) {
  for (const UseStyle& style : kStyles) {
    if (style.use == use) return style;
  }
  return kStyles[std::size(kStyles) - 1];
}

// The page's look: readable printed and on screen, no external font.
constexpr const char* kStyleSheet[] = {
    "body{font-family:Segoe UI,Arial,sans-serif;font-size:14px;margin:24px;color:#222}",
    "h1{font-size:22px}h2{font-size:18px;margin-top:32px;border-bottom:1px solid #bbb}",
    "h3{font-size:15px;margin-top:20px}",
    "table{border-collapse:collapse;margin:8px 0}",
    "th,td{border:1px solid #ccc;padding:3px 8px;text-align:left;vertical-align:top}",
    "th{background:#f4f4f4}td.n{text-align:right}",
    "code{font-family:Consolas,monospace}",
    ".none{color:#2a7a2a}.count{font-weight:bold}",
    ".attention-count{color:#b00000}td.not-served{color:#b00000}",
    ".legend span{display:inline-block;margin-right:14px}",
    (".legend i{display:inline-block;width:12px;height:12px;margin-right:4px;"
     "vertical-align:middle;border:1px solid #999}"),
    "svg text{font-family:Consolas,monospace;font-size:10px}",
    "td.box{width:7em;height:1.6em}",
};

using common::appendVisible;
using common::isControlCharacter;

void attentionSection(const ReportData& data, common::LineSink& out) {
  out.line("<section id=\"attention\">");
  int64_t total = 0;
  // The total comes from the counts, not from the size of the item list, which may hold fewer
  // items than were counted.
  for (int64_t count : data.attentionCounts) total += count;
  out.line("<h2>Needs attention: <span class=\"count attention-count\">" + to_string(total) +
           "</span></h2>");
  if (total == 0) {
    out.line("<p class=\"none\">Nothing needs attention.</p>");
    out.line("</section>");
    return;
  }
  out.line(
      "<p>Every item is listed in <code>attention.csv</code> beside this report (kind, place, "
      "line of orig_unitpro.xef, text, why).</p>");
  // One iterator runs through all the kinds, so data.attention must be grouped by kind in the
  // order of the enum. An item out of that order stops the inner loop early: it and those behind
  // it are then missing from their tables and only show up in the "more" line.
  auto item = data.attention.begin();
  for (int k = 0; k < kAttentionKinds; ++k) {
    const auto kind = static_cast<AttentionKind>(k);
    const int64_t count = data.attentionCounts[static_cast<size_t>(k)];
    if (count == 0) continue;
    out.line("<h3 class=\"attention-kind\">" + escapeHtml(attentionKindText(kind)) +
             ": <span class=\"count\">" + to_string(count) + "</span></h3>");
    out.line("<table class=\"attention-list\">");
    out.line("<tr><th>Place</th><th>Line in orig_unitpro.xef</th><th>Text</th><th>Why</th></tr>");
    int64_t shown = 0;
    for (; item != data.attention.end() && item->kind == kind; ++item, ++shown) {
      // A line of 0 means that the item has no line in the project file. Its cell is left blank,
      // while data-line still carries the 0.
      out.line("<tr class=\"attention\" data-line=\"" + to_string(item->line) + "\">" +
               cell(item->place) +
               (item->line > 0 ? numberCell(item->line) : std::string("<td></td>")) +
               codeCell(item->text) + cell(item->why) + "</tr>");
    }
    out.line("</table>");
    // The count covers all items of the kind and the list may be cut short. With a count of 500
    // and 200 items in the list, the page says "300 more".
    if (count > shown) {
      out.line("<p>" + to_string(count - shown) + " more in <code>attention.csv</code>.</p>");
    }
  }
  out.line("</section>");
}

// The register space as rows of `perRow` words, `scale` pixels a word.
struct MapGeometry {
  int64_t end = 0;  // last word shown
  int64_t perRow = 64;
  int64_t scale = 16;
  int64_t rows = 1;
  static constexpr int64_t kLeft = 70;
  static constexpr int64_t kWidth = 1024;
  static constexpr int64_t kRowHeight = 14;
  static constexpr int64_t kGap = 4;
  static constexpr int64_t kMinBlockWidth = 3;

  // Doubles the words of a row until the map has at most 64 rows or a row holds 1024 words. For
  // 10000 words, 64 a row gives 157 rows, 128 gives 79 and 256 gives 40, so it stops at 256 with a
  // scale of 4 pixels. Because perRow is a power of two up to kWidth, the scale divides evenly and
  // is at least 1. Above 65536 words the map grows past 64 rows instead. An end below 1 is raised
  // to 1, so there is at least one row.
  explicit MapGeometry(int64_t lastWord) : end(std::max<int64_t>(lastWord, 1)) {
    while (perRow < kWidth && (end + perRow - 1) / perRow > 64) perRow *= 2;
    scale = kWidth / perRow;
    rows = (end + perRow - 1) / perRow;
  }
  // One gap above each row and one below the last: 40 rows take 40 * 18 + 4 = 724 pixels.
  int64_t height() const { return rows * (kRowHeight + kGap) + kGap; }
};

// Calls `piece(x, y, width)` for every row piece of a run of words; a
// generated block is at least a few pixels wide, however short.
template <typename Piece>
void forEachPiece(const MapGeometry& g, const MapRun& run, Piece piece) {
  const bool generated = isGenerated(run.use);
  // Words past the end of the map are cut off. A run that starts beyond it, or has a count of 0,
  // yields no piece.
  const int64_t last = std::min(run.first + run.count - 1, g.end);
  // Words count from 1, so the row and the column are taken from first - 1; otherwise the last
  // word of a row would fall into the next one. With 256 words a row at 4 pixels, a run of 10 from
  // word 250 gives x 1066, y 4, width 28 for words 250 to 256, then x 70, y 22, width 12 for words
  // 257 to 259.
  for (int64_t first = run.first; first <= last;) {
    const int64_t row = (first - 1) / g.perRow;
    const int64_t rowLast = std::min(last, (row + 1) * g.perRow);
    const int64_t x = MapGeometry::kLeft + (first - 1 - row * g.perRow) * g.scale;
    int64_t width = (rowLast - first + 1) * g.scale;
    // The minimum matters only at a scale of 1 or 2, where a single word would be 1 or 2 pixels
    // wide. It applies to each row piece, and a widened piece may cover the words to its right, so
    // callers must draw these runs after the others.
    if (generated || run.use == WordUse::StatusTarget) {
      width = std::max(width, MapGeometry::kMinBlockWidth);
    }
    const int64_t y = MapGeometry::kGap + row * (MapGeometry::kRowHeight + MapGeometry::kGap);
    piece(x, y, width);
    first = rowLast + 1;
  }
}

// Appends the digits straight to the text, which spares the path builder a temporary string for
// each coordinate.
void appendNumber(std::string& text, int64_t number) {
  text.append(common::DecimalText(number).view());
}

// A generated block, or the word that status words now read: its own
// group, named with its head, its owner and its range.
void blockShapes(const MapGeometry& g, const MapRun& run, common::LineSink& out) {
  // The title and the data attributes give the whole run, even where the drawn rectangles are
  // clipped. All the row pieces share one group, so pointing at either part of a block that wraps
  // shows the same title.
  const std::string title = (run.head.empty() ? std::string() : run.head + " ") +
                            styleOf(run.use).label + ": " + run.owner + ", " +
                            addressRange("%MW", run.first, run.count) + " (" +
                            to_string(run.count) + (run.count == 1 ? " word)" : " words)");
  out.line(std::string("<g class=\"") + (isGenerated(run.use) ? "block " : "word ") +
           styleOf(run.use).css + "\" data-owner=\"" + escapeHtml(run.owner) + "\" data-first=\"" +
           to_string(run.first) + "\" data-last=\"" + to_string(run.first + run.count - 1) + "\"" +
           (run.head.empty() ? std::string() : " data-head=\"" + escapeHtml(run.head) + "\"") +
           "><title>" + escapeHtml(title) + "</title>");
  forEachPiece(g, run, [&](int64_t x, int64_t y, int64_t width) {
    out.line("<rect x=\"" + to_string(x) + "\" y=\"" + to_string(y) + "\" width=\"" +
             to_string(width) + "\" height=\"" + to_string(MapGeometry::kRowHeight) + "\" fill=\"" +
             styleOf(run.use).color + "\"/>");
  });
  out.line("</g>");
}

// The project's words and the free runs, one path for each use: a project
// has thousands of them, which the register list names one by one.
void useShapes(const MapGeometry& g, const std::vector<MapRun>& map, WordUse use,
               common::LineSink& out) {
  // Builds one path string with a closed rectangle for each row piece. A piece at x 70, y 22 and
  // width 12 becomes "M70 22h12v14h-12z": move to the corner, go right, down and back left, then
  // close.
  std::string path;
  int64_t words = 0;
  for (const MapRun& run : map) {
    if (run.use != use || run.first > g.end) continue;
    // Counts only the words inside the map, so that the total in the title agrees with what is
    // drawn.
    words += std::min(run.count, g.end - run.first + 1);
    // Thousands of pieces: each is appended in place, with no text of its own.
    forEachPiece(g, run, [&](int64_t x, int64_t y, int64_t width) {
      if (!path.empty()) path += ' ';
      path += 'M';
      appendNumber(path, x);
      path += ' ';
      appendNumber(path, y);
      path += 'h';
      appendNumber(path, width);
      path += 'v';
      appendNumber(path, MapGeometry::kRowHeight);
      path += "h-";
      appendNumber(path, width);
      path += 'z';
    });
  }
  // A use with no words on the map writes no element at all, though the legend still names it.
  if (path.empty()) return;
  const UseStyle& style = styleOf(use);
  out.line(std::string("<path class=\"run ") + style.css + "\" fill=\"" + style.color + "\" d=\"" +
           path + "\"><title>" + escapeHtml(style.label) + ": " + to_string(words) +
           (words == 1 ? " word" : " words") + "</title></path>");
}

void mapSection(const ReportData& data, common::LineSink& out) {
  // The map reaches to the CPU's last register, or further if a word in use lies above it. Free
  // runs do not extend it, so no word in use is cut off, but a free run may be.
  int64_t lastUsed = 0;
  for (const MapRun& run : data.map) {
    if (run.use != WordUse::Free) lastUsed = std::max(lastUsed, run.first + run.count - 1);
  }
  const MapGeometry g(std::max(lastUsed, data.topRegister));
  out.line("<section id=\"map\">");
  out.line("<h2>The new %MW layout</h2>");
  out.line("<p>%MW1 to %MW" + to_string(g.end) + " (the CPU has " + to_string(data.topRegister) +
           " %MW words), " + to_string(g.perRow) +
           " words a row. Point at a block to see its owner and range; the project's own words "
           "are drawn by kind, and MW_Register_List.txt names their owners.</p>");
  if (data.locatedOffset != 0) {
    out.line(
        "<p>The generated blocks are drawn at their declared addresses, one word above their "
        "numbers in MW_Register_List.txt (-OFFSET); the project's own words at theirs.</p>");
  }
  out.line("<p class=\"legend\">");
  for (const UseStyle& style : kStyles) {
    out.line(std::string("<span><i style=\"background:") + style.color + "\"></i>" +
             escapeHtml(style.label) + "</span>");
  }
  out.line("</p>");
  // The 10 extra pixels leave room at the right edge: at 1 pixel a word, a block on the last word
  // of a row starts at 1093 and is widened to end at 1096, inside the 1104.
  const std::string width = to_string(MapGeometry::kLeft + MapGeometry::kWidth + 10);
  // The view box lets print scale the map to the page's width.
  out.line("<svg id=\"register-map\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
           "\" height=\"" + to_string(g.height()) + "\" viewBox=\"0 0 " + width + " " +
           to_string(g.height()) + "\" role=\"img\" aria-label=\"%MW register map\">");
  for (int64_t row = 0; row < g.rows; ++row) {
    // SVG places text by its baseline; 11 pixels down puts the label inside the 14 pixel row. With
    // 256 words a row, the second label reads %MW257 at y 33.
    const int64_t y = MapGeometry::kGap + row * (MapGeometry::kRowHeight + MapGeometry::kGap) + 11;
    out.line("<text x=\"0\" y=\"" + to_string(y) + "\">%MW" + to_string(row * g.perRow + 1) +
             "</text>");
  }
  // Generated blocks last, so that the smallest stays on top.
  for (const WordUse use : {WordUse::Free, WordUse::ProjectVariable, WordUse::ProgramWord,
                            WordUse::PeerCop, WordUse::ProjectOther}) {
    useShapes(g, data.map, use, out);
  }
  for (const MapRun& run : data.map) {
    // These are the uses that the list above leaves out. A new use that isGenerated excludes must
    // be added to that list or to this condition, or its words appear in the legend but not on the
    // map.
    const bool own = isGenerated(run.use) || run.use == WordUse::StatusTarget;
    if (own && run.first <= g.end) blockShapes(g, run, out);
  }
  out.line("</svg>");
  out.line("</section>");
}

// The heading's id is made from h, the head's index in data.heads, so the caller has to pass the
// index that belongs to this head.
void headSection(const HeadReport& head, size_t h, common::LineSink& out) {
  out.line("<h3 id=\"" + headAnchor(h) + "\">" + escapeHtml(head.label) + ": " +
           escapeHtml(head.partNumber) + " v" + escapeHtml(head.version) + " in local rack slot " +
           to_string(head.slot) + " '" + escapeHtml(head.name) + "'</h3>");
  out.line("<table class=\"device\">");
  out.line("<tr><th>HVX6 device</th>" + cell(head.deviceIp) + "</tr>");
  out.line("<tr><th>Its Modbus Plus node</th>" + numberCell(head.deviceNode) + "</tr>");
  out.line("<tr><th>M580 for this head</th>" + cell(head.headIp) + "</tr>");
  out.line("</table>");
  out.line("<table class=\"blocks\">");
  out.line("<tr><th>Block</th><th>First word</th><th>Words</th><th>Range</th></tr>");
  for (const HeadBlock& block : head.blocks) {
    out.line("<tr>" + cell(styleOf(block.use).label) + codeCell("%MW" + to_string(block.first)) +
             numberCell(block.count) + codeCell(addressRange("%MW", block.first, block.count)) +
             "</tr>");
  }
  out.line("</table>");
  writeHeadFacts(head, h, out);
  if (!head.peerCop.empty()) {
    out.line("<table class=\"peercop\">");
    out.line(
        "<tr><th>Peer Cop</th><th>Node</th><th>Project's reference</th><th>Words</th>"
        "<th>Device block</th></tr>");
    for (const PeerCopRow& row : head.peerCop) {
      // A node that is not above 0 leaves its cell blank. Registers start at 1, so a blockFirst of
      // 0 means that the reference has no place in the device's block.
      out.line("<tr>" + cell(row.kind) +
               (row.node > 0 ? numberCell(row.node) : std::string("<td></td>")) +
               codeCell(row.reference) + numberCell(row.words) +
               (row.blockFirst > 0 ? codeCell(addressRange("%MW", row.blockFirst, row.words))
                                   : cell("not mapped")) +
               "</tr>");
    }
    out.line("</table>");
  }
  if (!head.modules.empty()) {
    out.line("<table class=\"modules\">");
    out.line(
        "<tr><th>Drop</th><th>Rack</th><th>Slot</th><th>Module</th><th>Inputs before</th>"
        "<th>Inputs now</th><th>Outputs before</th><th>Outputs now</th></tr>");
    for (const ModuleRow& m : head.modules) {
      // A module that its device does not serve has no live addresses: what
      // its references became is said as such.
      auto now = [&m](const ModuleIo& io) {
        // An empty "before" means that the module had no references on this side, so there is
        // nothing to report as not served, and the plain cell is used even for an unserved module.
        // Inputs and outputs are judged separately.
        if (m.served || io.before.empty()) return codeCell(io.after);
        std::string text = "<td class=\"not-served\">not served";
        if (!io.after.empty()) {
          // This cell is put together by hand, not by codeCell, so the addresses must be escaped
          // here.
          text += ": the project's references to it were still rewritten, to <code>" +
                  escapeHtml(io.after) + "</code>";
        }
        return text + "</td>";
      };
      out.line(std::string(m.served ? "<tr>" : "<tr class=\"not-served\">") + numberCell(m.drop) +
               numberCell(m.rack) + numberCell(m.slot) + cell(m.partNumber) +
               codeCell(m.inputs.before) + now(m.inputs) + codeCell(m.outputs.before) +
               now(m.outputs) + "</tr>");
    }
    out.line("</table>");
  }
}

void relocationSection(const ReportData& data, common::LineSink& out) {
  out.line("<section id=\"relocations\">");
  out.line("<h2>Rewritten references: <span class=\"count\">" + to_string(data.rewriteTotal) +
           "</span></h2>");
  out.line(
      "<p>Every rewrite is listed in <code>relocations.csv</code> beside this report (place, "
      "line of orig_unitpro.xef, before, after).</p>");
  // The heading and the totals are built in the same loop over the kinds to keep their columns in
  // step. The rows below print place.counts as they come, so those must hold one count per kind in
  // the order of the enum.
  std::string heads = "<tr><th>Place</th>";
  std::string totals = "<tr><th>All</th>";
  for (int k = 0; k < kRewriteKinds; ++k) {
    heads += "<th>" + escapeHtml(rewriteKindText(static_cast<RewriteKind>(k))) + "</th>";
    totals += numberCell(data.rewriteCounts[static_cast<size_t>(k)]);
  }
  out.line("<table id=\"rewrite-counts\">");
  out.line(heads + "</tr>");
  out.line(totals + "</tr>");
  for (const PlaceCount& place : data.rewritePlaces) {
    std::string row = "<tr>" + cell(place.place);
    for (int64_t count : place.counts) row += numberCell(count);
    out.line(row + "</tr>");
  }
  out.line("</table>");
  if (!data.firstRewrites.empty()) {
    // The list may hold only the beginning of the rewrites. Its size is the first number and
    // rewriteTotal the second; the total is taken as given, not summed from the counts.
    out.line("<p>The first " + to_string(data.firstRewrites.size()) + " of " +
             to_string(data.rewriteTotal) + ":</p>");
    out.line("<table id=\"rewrites\">");
    out.line(
        "<tr><th>Place</th><th>Line in orig_unitpro.xef</th><th>Before</th><th>After</th></tr>");
    for (const Rewrite& r : data.firstRewrites) {
      out.line("<tr>" + cell(r.place) + numberCell(r.line) + codeCell(r.before) +
               codeCell(r.after) + "</tr>");
    }
    out.line("</table>");
  }
  out.line("</section>");
}

}  // namespace

// A count of 1 or less gives the first address alone. From 100, a count of 1 gives "%MW100" and a
// count of 5 gives "%MW100..%MW104".
std::string addressRange(std::string_view prefix, int64_t first, int64_t count) {
  std::string text = std::string(prefix) + to_string(first);
  if (count > 1) text += ".." + std::string(prefix) + to_string(first + count - 1);
  return text;
}

// Defined by exclusion: a new WordUse counts as generated until it is listed here, and is then
// drawn as a block with its own title and minimum width.
bool isGenerated(WordUse use) {
  return use != WordUse::Free && use != WordUse::ProjectVariable && use != WordUse::ProgramWord &&
         use != WordUse::ProjectOther && use != WordUse::PeerCop && use != WordUse::StatusTarget;
}

std::string_view rewriteKindText(RewriteKind kind) {
  // There is no default case, so a compiler can warn when a new kind is left out. The empty text
  // after the switch serves values outside the enum.
  switch (kind) {
    case RewriteKind::Input:
      return "%I";
    case RewriteKind::InputWord:
      return "%IW";
    case RewriteKind::Output:
      return "%Q to %M";
    case RewriteKind::OutputWord:
      return "%QW to %MW";
    case RewriteKind::StatusWord:
      return "%SW to %MW";
  }
  return "";
}

// The cell helpers take raw text and escape it themselves. Text that has been through escapeHtml
// already would be escaped twice, and "&amp;" would show on the page as such.
std::string cell(std::string_view text) { return "<td>" + escapeHtml(text) + "</td>"; }
std::string codeCell(std::string_view text) {
  return "<td><code>" + escapeHtml(text) + "</code></td>";
}
std::string numberCell(int64_t value) { return "<td class=\"n\">" + to_string(value) + "</td>"; }

// Both kinds of quote are escaped as well, since the result also goes into attribute values and
// not just between tags. Other characters go through appendVisible, which deals with control
// characters.
std::string escapeHtml(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        appendVisible(escaped, c);
    }
  }
  return escaped;
}

namespace {

// The characters that keep a CSV field from being copied as it is: those
// that quote it and the control characters.
constexpr std::array<bool, 256> kNotPlain = [] {
  std::array<bool, 256> notPlain{};
  for (size_t c = 0; c < 256; ++c) notPlain[c] = isControlCharacter(static_cast<unsigned char>(c));
  notPlain[','] = notPlain['"'] = true;
  return notPlain;
}();

// The first characters that make a spreadsheet read a field as a formula.
constexpr std::array<bool, 256> kFormula = [] {
  std::array<bool, 256> formula{};
  for (unsigned char c : {'=', '+', '-', '@', '\t'}) formula[c] = true;
  return formula;
}();

// Whether the field is a number: -?[0-9]+(\.[0-9]+)?
bool isNumber(std::string_view field) {
  // The lambda moves p over a run of digits and fails if there are none, so digits are required on
  // both sides of a point. "-12.5" passes; "-", "-.5", "-5." and "-1e5" do not.
  size_t p = field.starts_with('-') ? 1 : 0;
  auto digits = [&] {
    const size_t first = p;
    while (p < field.size() && field[p] >= '0' && field[p] <= '9') ++p;
    return p > first;
  };
  if (!digits()) return false;
  if (p == field.size()) return true;
  if (field[p] != '.') return false;
  ++p;
  return digits() && p == field.size();
}

void appendCsvField(std::string& record, std::string_view field) {
  // The common case: a plain field is copied without building a second string.
  if (csvFieldIsPlain(field)) {
    record += field;
    return;
  }
  std::string text;
  // Control characters are made visible first, so that the tests below look at the text that will
  // really be written.
  for (char c : field) appendVisible(text, c);
  // A leading apostrophe makes a spreadsheet take the field as text. Numbers are exempt, so "-5"
  // stays a number while "-A1" becomes "'-A1" and "+5" becomes "'+5".
  if (!text.empty() && kFormula[static_cast<unsigned char>(text[0])] && !isNumber(text)) {
    text.insert(0, 1, '\'');
  }
  if (text.find_first_of(",\"") == std::string::npos) {
    record += text;
    return;
  }
  // The field is wrapped in quotes and each quote inside it is doubled. The apostrophe is already
  // in the text by now and so ends up within the quotes: =A1,"x" is written as "'=A1,""x""".
  record += '"';
  for (char c : text) {
    if (c == '"') record += '"';
    record += c;
  }
  record += '"';
}

}  // namespace

// One pass over the field, with no branch per character.
bool csvFieldIsPlain(std::string_view field) {
  // The result only says whether the field may be copied unchanged without a further look. A
  // negative number such as "-5" is not plain, yet the slower path writes it unchanged too. The
  // test for an empty field must come before field[0] is read.
  bool notPlain = false;
  for (char c : field) notPlain |= kNotPlain[static_cast<unsigned char>(c)];
  return !notPlain && (field.empty() || !kFormula[static_cast<unsigned char>(field[0])]);
}

// The record has no line end; that is left to the caller. An empty list gives an empty record, and
// an empty field leaves nothing between its commas.
std::string csvRecord(const std::vector<std::string_view>& fields) {
  std::string record;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    appendCsvField(record, fields[i]);
  }
  return record;
}

// Adds to what the record already holds without clearing it, so one string can be used again for
// many records if the caller empties it. The flag looks only at the fields of this call: no comma
// is put between earlier content and the first field.
void appendCsvRecord(std::string& record, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (std::string_view field : fields) {
    if (!first) record += ',';
    first = false;
    appendCsvField(record, field);
  }
}

void writeReviewReport(const ReportData& data, common::LineSink& out) {
  out.line("<!DOCTYPE html>");
  out.line("<html lang=\"en\">");
  out.line("<head>");
  out.line("<meta charset=\"utf-8\">");
  // Nothing may be fetched: no script, no connection, no frame.
  out.line(
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
      "style-src 'unsafe-inline'; img-src data:\">");
  out.line("<title>Conversion review: " + escapeHtml(data.archive) + "</title>");
  out.line("<style>");
  // The rules go into the page itself because the policy above admits inline styles only. The
  // style attributes of the legend rely on the same permission.
  for (const char* rule : kStyleSheet) out.line(rule);
  for (const char* rule : kCheckoutStyleSheet) out.line(rule);
  out.line("</style>");
  out.line("</head>");
  out.line("<body>");
  out.line("<h1>Conversion review: " + escapeHtml(data.archive) + "</h1>");
  writeTraceSection(data.trace, out);
  if (data.locatedOffset != 0) {
    out.line(
        "<p class=\"offset\">Located health and data blocks are declared one word higher "
        "(-OFFSET).</p>");
  }
  out.line(
      "<p><a href=\"#attention\">Needs attention</a> | <a href=\"#map\">%MW layout</a> | "
      "<a href=\"#heads\">Heads and DIO drops</a> | <a href=\"#relocations\">Rewritten "
      "references</a> | <a href=\"#checkout\">I/O checkout</a></p>");
  writeHeadLinks(data.heads, out);
  attentionSection(data, out);
  mapSection(data, out);
  // The id must match the "#heads" link above, as must the ids that the other section writers set
  // for theirs.
  out.line("<section id=\"heads\">");
  out.line("<h2>Heads, their HVX6 devices and DIO drops</h2>");
  for (size_t h = 0; h < data.heads.size(); ++h) headSection(data.heads[h], h, out);
  out.line("</section>");
  relocationSection(data, out);
  writeCheckoutSection(data.ioList, out);
  writeSignOffSection(out);
  out.line("</body>");
  out.line("</html>");
}

}  // namespace trevanta
