/*
 * Builds one flat list of checkout rows and writes it in two forms, as CSV records and as HTML
 * tables. IoTally first takes in the relocations; gatherIoList then walks the heads, turns
 * modules, Peer Cop entries and rewritten status words into IoRow records and looks up counts and
 * variable names in the tally. The tally must therefore be complete before gathering starts. The
 * two writers only read the rows, and the HTML tables rely on the order in which gatherIoList left
 * them.
 */
#include "trevanta/review/io_list.h"

#include <algorithm>

#include "common/number.h"
#include "trevanta/generate/qdio_sections.h"
#include "trevanta/merge/project_merge.h"

namespace trevanta {
namespace {

using std::to_string;

// The tables of flat addresses: %I, %IW, %M, %MW; status words have none.
constexpr size_t kNoTable = 4;
// The result serves both as the subscript of `counts_` and as part of the lookup key, so callers
// have to catch kNoTable before they index with it. The last return covers a value outside the
// enumeration.
size_t tableOf(RewriteKind kind) {
  switch (kind) {
    case RewriteKind::Input:
      return 0;
    case RewriteKind::InputWord:
      return 1;
    case RewriteKind::Output:
      return 2;
    case RewriteKind::OutputWord:
      return 3;
    case RewriteKind::StatusWord:
      return kNoTable;
  }
  return kNoTable;
}

// The number that a reference ends with: "%IW101" gives 101, "%SW410"
// 410; -1 when it has none.
int64_t trailingNumber(std::string_view reference) {
  size_t first = reference.size();
  while (first > 0 && reference[first - 1] >= '0' && reference[first - 1] <= '9') --first;
  // At most 9 digits are accepted, so the result fits a 32-bit integer. Only the last run of
  // digits counts: "%MW1200.5" gives 5.
  if (first == reference.size() || reference.size() - first > 9) return -1;
  return common::readNumber(reference.substr(first));
}

// One direction of a module, as the rows need it.
struct Points {
  // The callers fill this struct by position, so reordering the fields would silently change their
  // meaning.
  bool input = true;
  bool bits = false;
  // Bytes for both kinds of module: a byte is 8 points of a bit module, but only half a word of a
  // word module.
  int64_t bytes = 0;
  int64_t start = 0;  // the first flat reference; below 1 when it has none
  int64_t block = 0;  // its first word in the head's block, 0 when it has none
};

// The declared device word of point `channel`: for a point of a bit
// module, with the bit that carries it. A full word holds 16 points from
// bit 15 down; the 8 points of a last half word stand in bits 15..8 when
// the module starts on a word boundary (its first point is 1 modulo 16),
// else in bits 7..0.
std::string deviceWord(const Points& p, int64_t channel, int32_t locatedOffset) {
  if (p.block < 1) return {};
  if (!p.bits) return "%MW" + to_string(p.block + channel - 1 + locatedOffset);
  const int64_t k = (channel - 1) / 16 + 1;
  const int64_t j = (channel - 1) % 16;
  // With 3 bytes, channel 17 gives k = 2 and j = 0, and 24 < 32 marks the last half word. A start
  // of 17 puts the point in bit 15, a start of 25 in bit 7. For block 1000 and offset 0 that is
  // %MW1001.15 or %MW1001.7.
  const int64_t top = 8 * p.bytes >= 16 * k ? 15 : ((p.start - 1) % 16 == 0 ? 15 : 7);
  return "%MW" + to_string(p.block + k - 1 + locatedOffset) + "." + to_string(top - j);
}

// Appends the rows of single modules to `rows`. It holds references only, so the plant, the tally,
// the name map and the list must all outlive it.
struct ModuleRows {
  const Plant& plant;
  const IoTally& tally;
  const IoTally::Names& variables;
  int32_t locatedOffset;
  std::vector<IoRow>& rows;

  // Makes one row a channel, from 1 up. Unserved points get rows too, without a new reference or
  // device word, but their rewrites and variables are still looked up, so the list shows what the
  // project uses there.
  void add(const IoRow& base, const Module& module, const Points& p, bool served) {
    const RewriteKind kind = p.input ? (p.bits ? RewriteKind::Input : RewriteKind::InputWord)
                                     : (p.bits ? RewriteKind::Output : RewriteKind::OutputWord);
    const char* before = p.input ? (p.bits ? "%I" : "%IW") : (p.bits ? "%Q" : "%QW");
    const char* after = p.input ? (p.bits ? "%I" : "%IW") : (p.bits ? "%M" : "%MW");
    const bool adapter = p.input && module.moduleID == kDropAdapterModule;
    // An odd byte count is rounded up to whole words: 3 bytes of a word module give 2 channels.
    const int64_t points = p.bits ? 8 * p.bytes : (p.bytes + 1) / 2;
    for (int64_t c = 1; c <= points; ++c) {
      IoRow row = base;
      row.direction = p.input ? "input" : "output";
      row.channel = c;
      row.oldReference = before + module.topoAddress + "." + to_string(c);
      // The drop adapter's words keep their references: the rack's control
      // block reads them from the device's block.
      const bool copied = served && (adapter || p.start >= 1);
      // Channel 1 stands at the start itself: a start of 101 puts channel 3 at flat number 103.
      // Without a start there is nothing to look up, so the count is set to 0.
      if (p.start >= 1) {
        const int64_t flat = p.start + c - 1;
        if (served) row.newReference = after + to_string(flat);
        row.variables = IoTally::variablesOf(variables, kind, flat);
        row.rewrites = tally.rewrites(kind, flat);
      } else {
        row.rewrites = 0;
      }
      if (copied) row.deviceWord = deviceWord(p, c, locatedOffset);
      row.served = copied ? "yes" : "no";
      rows.push_back(std::move(row));
    }
  }

  // Adds the input rows and then the output rows of module `m`; a direction with no bytes adds
  // none, and a module may have both.
  void module(const IoRow& base, int32_t m) {
    const Module& module = plant.modules[m];
    // A module of a drop without a rack 1 stands in no QDIO rack.
    const DioDrop drop =
        module.dioDropRecord >= 1 ? plant.dioDrops[module.dioDropRecord] : DioDrop{};
    // All three conditions must hold. If one fails, both blocks below stay 0 and every row of the
    // module is marked "no".
    const bool served = module.dioDropRecord >= 1 && !isUnconfiguredModule(module) &&
                        moduleTakingSlot(plant.modules, m) == 0;
    IoRow row = base;
    row.node = module.dioDropNumber;
    row.drop = module.dioDropNumber;
    row.rack = rackOf(module);
    row.slot = module.position;
    row.partNumber = module.partNumber;
    if (module.inputNumber > 0) {
      // The module's start is an offset from 0 within its drop's block: a drop block at 1000 and
      // an offset of 2 give 1002 as the word of channel 1. A drop without a block gives 0, which
      // deviceWord turns into an empty text.
      const int64_t block =
          served && drop.dioInBlockStart >= 1 ? drop.dioInBlockStart + module.dioInBlockStart : 0;
      add(row, module,
          {true, module.inputIsRegister == 1, module.inputNumber, module.inputRefOffset, block},
          served);
    }
    if (module.outputNumber > 0) {
      const int64_t block = served && drop.dioOutBlockStart >= 1
                                ? drop.dioOutBlockStart + module.dioOutBlockStart
                                : 0;
      add(row, module,
          {false, module.outputIsRegister == 1, module.outputNumber, module.outputRefOffset, block},
          served);
    }
  }
};

// The reference of word `k` of a Peer Cop entry written `written`: the
// word itself, or the 16 bits of a bit entry's word.
std::string peerCopWord(std::string_view written, int64_t k) {
  // A reference without a usable number comes back unchanged for every `k`, so its rows differ
  // only in their channel.
  const int64_t number = trailingNumber(written);
  if (number < 0) return std::string(written);
  const std::string_view prefix = written.substr(0, written.size() - to_string(number).size());
  const bool words = !prefix.empty() && (prefix.back() == 'W' || prefix.back() == 'w');
  if (words) return std::string(prefix) + to_string(number + k - 1);
  // Each word of a bit entry covers the next 16 bits: for "%M33", word 2 starts at 33 + 16 = 49. A
  // word entry steps by one instead, so word 3 of "%MW200" is "%MW202".
  return addressRange(prefix, number + 16 * (k - 1), 16);
}

void peerCopRows(const HeadReport& head, std::vector<IoRow>& rows) {
  for (const PeerCopRow& entry : head.peerCop) {
    for (int64_t k = 1; k <= entry.words; ++k) {
      IoRow row{.record = "peercop", .head = head.label, .hvx6Ip = head.deviceIp};
      row.node = entry.node;
      row.direction = entry.kind;
      row.channel = k;
      row.oldReference = peerCopWord(entry.reference, k);
      if (entry.blockFirst > 0) {
        row.newReference = row.oldReference;
        // `blockFirst` is used without `locatedOffset`, unlike the module and status rows, so it
        // has to hold the register number as it is to be shown.
        row.deviceWord = "%MW" + to_string(entry.blockFirst + k - 1);
      }
      row.served = entry.blockFirst > 0 ? "yes" : "no";
      rows.push_back(std::move(row));
    }
  }
}

// Makes one row for each status word that was rewritten at least once. The word's number is
// decoded into a head and node, which lead to the label and to the rack whose status replaces it.
void statusRows(const Plant& plant, const std::vector<HeadReport>& heads,
                const std::vector<int32_t>& headOf, const IoTally& tally, int32_t locatedOffset,
                std::vector<IoRow>& rows) {
  for (int32_t n = IoTally::kFirstStatusWord; n <= IoTally::kLastStatusWord; ++n) {
    const IoTally::StatusWord& word = tally.statusWord(n);
    if (word.rewrites == 0) continue;
    const StatusNode at = statusNodeOf(n);
    IoRow row{.record = "status"};
    // `headOf` and `heads` run in parallel: entry i of one belongs to entry i of the other. A head
    // that is not listed leaves label and address empty, but the row is still made.
    for (size_t i = 0; i < headOf.size(); ++i) {
      if (headOf[i] == at.head) {
        row.head = heads[i].label;
        row.hvx6Ip = heads[i].deviceIp;
      }
    }
    row.node = at.node;
    row.oldReference = "%SW" + to_string(n);
    row.newReference = word.after;
    row.rewrites = word.rewrites;
    // A negative head must not reach findRack or index the racks, so it is treated as having no
    // rack.
    const int32_t rack = at.head < 0 ? kNoRack : plant.findRack(at.head, at.node);
    if (rack != kNoRack) {
      // The rack's status, the second word of its input data.
      row.drop = at.node;
      // A rack whose input data start at 1200 gives %MW1201 when the offset is 0.
      row.deviceWord = "%MW" + to_string(int64_t{plant.racks[at.head][rack].dioInBlockStart} + 1 +
                                         locatedOffset);
    }
    row.served = rack != kNoRack ? "yes" : "no";
    rows.push_back(std::move(row));
  }
}

// The local rack slot of the head that serves a module's drop: its DIO
// drop record's, or for a drop without one its bus's (the first number of
// the topological address); 0 when neither is known.
int32_t headSlotOf(const Plant& plant, const Module& module) {
  if (module.dioDropRecord >= 1) return plant.dioDrops[module.dioDropRecord].headSlotLocation;
  const std::string_view topo = module.topoAddress;
  if (!topo.starts_with('\\')) return 0;
  const size_t dot = topo.find('.');
  // The bus number must have one to three digits' room between the backslash and the dot: in
  // "\3.12" the dot is at position 2 and the bus is 3. Anything else gives 0, as does a bus above
  // kMaxBus, which also keeps the index within range.
  if (dot == std::string_view::npos || dot == 1 || dot > 4) return 0;
  const int64_t bus = common::readNumber(topo.substr(1, dot - 1));
  return bus >= 1 && bus <= kMaxBus ? plant.buses[static_cast<int32_t>(bus)].headSlotLocation : 0;
}

// For CSV cells: 0 or less means that the column does not apply to the row and gives an empty
// text.
std::string number(int64_t value) { return value > 0 ? to_string(value) : std::string(); }

}  // namespace

// Sorts a relocation into one of four stores: status words by their old number, located variables
// by name, and other references as counts by new number, in a vector or in `beyond_`. A new
// reference without a usable number is ignored.
void IoTally::add(const Relocation& relocation) {
  const size_t table = tableOf(relocation.kind);
  const int64_t number = trailingNumber(relocation.after);
  if (number < 0) return;
  if (table == kNoTable) {
    const int64_t n = trailingNumber(relocation.before);
    if (n < kFirstStatusWord || n > kLastStatusWord) return;
    StatusWord& word = status_[static_cast<size_t>(n - kFirstStatusWord)];
    // Only the first replacement text is kept; later rewrites of the same status word just raise
    // its count.
    if (word.rewrites++ == 0) word.after.assign(relocation.after);
    return;
  }
  // The data block's own rewrites are its located variables.
  if (relocation.group == "Variables") {
    located_.push_back({table, number, std::string(relocation.place)});
    return;
  }
  // Numbers below kTabled are counted in a vector indexed by number. Larger ones go to the keyed
  // store, so that one very high address cannot make the vector huge.
  if (number >= kTabled) {
    ++beyond_[key(table, number)];
    return;
  }
  std::vector<int32_t>& counts = counts_[table];
  // The vector grows only as far as the highest number met, and the new entries start at 0.
  if (counts.size() <= static_cast<size_t>(number)) counts.resize(static_cast<size_t>(number) + 1);
  ++counts[static_cast<size_t>(number)];
}

int64_t IoTally::rewrites(RewriteKind kind, int64_t number) const {
  const size_t table = tableOf(kind);
  if (table == kNoTable || number < 0) return 0;
  if (number >= kTabled) {
    const auto it = beyond_.find(key(table, number));
    return it == beyond_.end() ? 0 : it->second;
  }
  const std::vector<int32_t>& counts = counts_[table];
  // A number past the end of the vector was never counted, so it has 0 rewrites.
  return static_cast<size_t>(number) < counts.size() ? counts[static_cast<size_t>(number)] : 0;
}

// Packs table and number into one integer. Keys stay distinct as long as `table` is below
// kAddressKinds, because the number is multiplied by that count first.
int64_t IoTally::key(size_t table, int64_t number) {
  return number * static_cast<int64_t>(kAddressKinds) + static_cast<int64_t>(table);
}

// Joins the names located at the same address with ";" in the order they were added. gatherIoList
// calls this once and passes the map on, which spares a scan of `located_` for each point.
IoTally::Names IoTally::variables() const {
  Names names;
  for (const Located& v : located_) {
    std::string& joined = names[key(v.kind, v.number)];
    if (!joined.empty()) joined += ';';
    joined += v.name;
  }
  return names;
}

std::string IoTally::variablesOf(const Names& names, RewriteKind kind, int64_t number) {
  const auto it = names.find(key(tableOf(kind), number));
  return it == names.end() ? std::string() : it->second;
}

// Returns the "io" rows head by head, then the "peercop" rows, then the "status" rows. `headOf[i]`
// is the plant's index of the head reported in `heads[i]`, so `heads` needs at least as many
// entries as `headOf`.
std::vector<IoRow> gatherIoList(const Plant& plant, const std::vector<HeadReport>& heads,
                                const std::vector<int32_t>& headOf, const IoTally& tally,
                                int32_t locatedOffset) {
  std::vector<IoRow> rows;
  const IoTally::Names variables = tally.variables();
  ModuleRows modules{plant, tally, variables, locatedOffset, rows};
  for (size_t i = 0; i < headOf.size(); ++i) {
    const NomHead& head = plant.heads[headOf[i]];
    // Marks where this head's rows begin, so that the sort below leaves the rows of earlier heads
    // in place.
    const size_t first = rows.size();
    const IoRow base{.record = "io", .head = heads[i].label, .hvx6Ip = heads[i].deviceIp};
    for (int32_t m = 1; m <= plant.modules.count(); ++m) {
      // A module is matched by the rack slot of its serving head. One whose slot matches no listed
      // head gets no row.
      if (headSlotOf(plant, plant.modules[m]) == head.position) modules.module(base, m);
    }
    // A module's points stand in order already; the modules are put in the
    // order of their drops, racks and slots, inputs before outputs.
    std::stable_sort(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end(),
                     [](const IoRow& a, const IoRow& b) {
                       if (a.drop != b.drop) return a.drop < b.drop;
                       if (a.rack != b.rack) return a.rack < b.rack;
                       if (a.slot != b.slot) return a.slot < b.slot;
                       // Two rows of the same direction must compare as equal here: the stable
                       // sort then keeps their channels in order, and the comparison stays a valid
                       // strict ordering.
                       return a.direction == "input" && b.direction != "input";
                     });
  }
  for (const HeadReport& head : heads) peerCopRows(head, rows);
  statusRows(plant, heads, headOf, tally, locatedOffset, rows);
  return rows;
}

// The order of the cells has to follow the columns of kIoListHeader. A rewrite count of 0 is
// written as "0", since it says the point is unused; only a negative count leaves the cell empty.
void writeIoList(const std::vector<IoRow>& rows, common::LineSink& out) {
  out.line(kIoListHeader);
  std::string record;
  for (const IoRow& row : rows) {
    record.clear();
    appendCsvRecord(
        record,
        {row.record, row.head, row.hvx6Ip, number(row.node), number(row.drop), number(row.rack),
         number(row.slot), row.partNumber, row.direction, number(row.channel), row.oldReference,
         row.newReference, row.deviceWord, row.variables,
         row.rewrites >= 0 ? to_string(row.rewrites) : std::string(), row.served});
    out.line(record);
  }
}

namespace {

// A number that does not apply (0 or less) leaves its cell empty.
std::string numberOf(int64_t value) {
  return value > 0 ? numberCell(value) : std::string("<td></td>");
}

// The box the engineer ticks once the loop is checked.
constexpr const char* kBox = "<td class=\"box\"><span></span></td>";

std::string rowOpen(const IoRow& row) {
  return row.served == "yes" ? "<tr>" : "<tr class=\"not-served\">";
}

// Adds the "Checked" column itself, to match the box that ends every row. The headings go out
// unescaped, so they must be plain literals.
void tableOpen(common::LineSink& out, std::initializer_list<const char*> heads) {
  out.line("<table class=\"checkout\">");
  std::string line = "<thead><tr>";
  for (const char* head : heads) line += std::string("<th>") + head + "</th>";
  out.line(line + "<th>Checked</th></tr></thead>");
  out.line("<tbody>");
}

void tableClose(common::LineSink& out) {
  out.line("</tbody>");
  out.line("</table>");
}

// Opens a new table whenever the head or the drop changes from the row before. This needs the rows
// of a drop to stand together, as the sort in gatherIoList leaves them.
void ioTables(const std::vector<IoRow>& rows, common::LineSink& out) {
  const IoRow* last = nullptr;
  for (const IoRow& row : rows) {
    if (row.record != "io") continue;
    const bool newHead = last == nullptr || last->head != row.head;
    // `newHead` is tested first because it is true while `last` is still null; only then may
    // `last->drop` be read.
    if (newHead || last->drop != row.drop) {
      if (last != nullptr) tableClose(out);
      if (newHead) {
        out.line("<h3>" + escapeHtml(row.head) + ": HVX6 device " + escapeHtml(row.hvx6Ip) +
                 "</h3>");
      }
      out.line("<h4>DIO drop " + to_string(row.drop) + "</h4>");
      tableOpen(out, {"Rack", "Slot", "Module", "Direction", "Channel", "Old reference",
                      "New reference", "Device word", "Variables", "Rewrites", "Served"});
    }
    out.line(rowOpen(row) + numberOf(row.rack) + numberOf(row.slot) + cell(row.partNumber) +
             cell(row.direction) + numberOf(row.channel) + codeCell(row.oldReference) +
             codeCell(row.newReference) + codeCell(row.deviceWord) + "<td class=\"vars\">" +
             escapeHtml(row.variables) + "</td>" + "<td class=\"n\">" + to_string(row.rewrites) +
             "</td>" + cell(row.served) + kBox + "</tr>");
    last = &row;
  }
  if (last != nullptr) tableClose(out);
}

// Works like ioTables, but with one table for each head, as Peer Cop words belong to no drop.
void peerCopTables(const std::vector<IoRow>& rows, common::LineSink& out) {
  const IoRow* last = nullptr;
  for (const IoRow& row : rows) {
    if (row.record != "peercop") continue;
    if (last == nullptr || last->head != row.head) {
      if (last != nullptr) tableClose(out);
      out.line("<h3>" + escapeHtml(row.head) + ": Peer Cop words</h3>");
      tableOpen(out, {"Kind", "Node", "Word", "Project's reference", "Device word", "Served"});
    }
    out.line(rowOpen(row) + cell(row.direction) + numberOf(row.node) + numberOf(row.channel) +
             codeCell(row.oldReference) + codeCell(row.deviceWord) + cell(row.served) + kBox +
             "</tr>");
    last = &row;
  }
  if (last != nullptr) tableClose(out);
}

// The heading and table are opened at the first status row, so a plant without any leaves no empty
// table.
void statusTable(const std::vector<IoRow>& rows, common::LineSink& out) {
  bool any = false;
  for (const IoRow& row : rows) {
    if (row.record != "status") continue;
    if (!any) {
      out.line("<h3>Modbus Plus status words</h3>");
      tableOpen(out, {"Head", "Node", "Status word", "Now", "Device word", "Rewrites", "Served"});
      any = true;
    }
    out.line(rowOpen(row) + cell(row.head) + numberOf(row.node) + codeCell(row.oldReference) +
             codeCell(row.newReference) + codeCell(row.deviceWord) + "<td class=\"n\">" +
             to_string(row.rewrites) + "</td>" + cell(row.served) + kBox + "</tr>");
  }
  if (any) tableClose(out);
}

}  // namespace

// The order of the entries matters: the "@media print{" entry stays open until the closing brace
// in the last one, so a rule meant for the screen has to come before it. Within the print block,
// the exact colour setting keeps the tint of unserved rows on paper, and the header group repeats
// the column headings on each page.
const std::vector<const char*> kCheckoutStyleSheet = {
    "table.checkout td.box{width:24px}",
    ("table.checkout td.box span{display:inline-block;width:12px;height:12px;"
     "border:1px solid #333;background:#fff}"),
    "table.checkout tr.not-served td{background:#fbe3e3}",
    "@media print{",
    "@page{size:A4;margin:12mm}",
    "body{margin:0;font-size:10px}",
    "*{-webkit-print-color-adjust:exact;print-color-adjust:exact}",
    "#checkout{break-before:page}",
    "tr{break-inside:avoid}",
    "thead{display:table-header-group}",
    "table{max-width:100%}",
    "th,td{padding:2px 4px;overflow-wrap:anywhere}",
    "table.checkout{font-size:9px}",
    "table.checkout th,table.checkout td{overflow-wrap:normal}",
    "table.checkout td.vars{overflow-wrap:anywhere}",
    "svg{max-width:100%;height:auto}",
    "}",
};

// Writes a complete section even when there is nothing to check: the early return closes the
// element itself, so both ways out leave balanced markup.
void writeCheckoutSection(const std::vector<IoRow>& rows, common::LineSink& out) {
  out.line("<section id=\"checkout\">");
  out.line("<h2>I/O checkout</h2>");
  if (rows.empty()) {
    out.line("<p class=\"none\">No I/O point, Peer Cop word or status word to check.</p>");
    out.line("</section>");
    return;
  }
  out.line(
      "<p>One row per I/O point of every DIO module, per Peer Cop word and per rewritten status "
      "word, as in <code>io_list.csv</code> beside this report. Force each input at its module "
      "and read it at its new reference; write each output at its new reference and see it at "
      "its module; tick the box. A row marked not served has no new reference: nothing carries "
      "it between the device and the program, though the project's references to it were "
      "rewritten (Rewrites).</p>");
  ioTables(rows, out);
  peerCopTables(rows, out);
  statusTable(rows, out);
  out.line("</section>");
}

}  // namespace trevanta
