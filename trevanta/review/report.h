// The review report of a conversion: one self-contained HTML page (inline
// CSS and SVG, no script, nothing fetched) that an engineer reads before the
// converted project goes near a plant, and the CSV of every rewritten
// reference. What the report shows is gathered into plain data first; this
// module only renders it, so the same data give the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_sink.h"
#include "trevanta/merge/relocation.h"
#include "trevanta/model/remarks.h"
#include "trevanta/review/finding.h"
#include "trevanta/review/report_heads.h"
#include "trevanta/review/report_trace.h"

namespace trevanta {

/// One item that needs the engineer's attention.
struct AttentionItem {
  std::string place;  // element, section or variable name; a drop and slot
  int64_t line = 0;   // line of the project as it came (orig_unitpro.xef), 0 when none applies
  std::string text;   // the text concerned
  std::string why;
  AttentionKind kind = AttentionKind::Remark;
};

/// The items of one kind that the page lists; attention.csv holds them all.
constexpr size_t kShownAttention = 50;

/// What a run of %MW words holds in the picture of the register space.
enum class WordUse {
  Free,
  ProjectVariable,  // the project's own located variables
  ProgramWord,      // words the project's program sections name
  ProjectOther,     // module I/O, scanner lines
  Health,
  SpecificIn,
  SpecificOut,
  GlobalIn,
  GlobalOut,
  DioIn,
  DioOut,
  PeerCop,       // the project's Peer Cop words of every head
  StatusTarget,  // the word that status words of nodes without a rack now read
};

/// Whether the converter made the run: a block of a head.
bool isGenerated(WordUse use);

/// One run of words of one use (and, for generated blocks, one owner). A
/// generated block stands at its declared address: with -OFFSET one word
/// above its number in the register list.
struct MapRun {
  int64_t first = 0;
  int64_t count = 0;
  WordUse use = WordUse::Free;
  std::string owner;   // the register list's owner, or what the run holds
  std::string head{};  // the label of the head whose block it is
};

/// One block of a head's device.
struct HeadBlock {
  WordUse use = WordUse::Health;
  int64_t first = 0;
  int64_t count = 0;
};

/// One Peer Cop entry of a head and where it went.
struct PeerCopRow {
  std::string kind;       // "Specific input", "Global input", ...
  int64_t node = 0;       // 0 for the global output
  std::string reference;  // the project's reference, "%MW1980"
  int64_t words = 0;
  int64_t blockFirst = 0;  // first word of its place in the head's block; 0 when unmapped
};

/// One direction of a module: its old topological address and the flat
/// range its references now take ("%IW\2.1\3.4", "%IW101..%IW116").
struct ModuleIo {
  std::string before;  // empty when the module has none in this direction
  std::string after;   // empty when its references are left as written
};

/// One module of a head's DIO drops.
struct ModuleRow {
  int64_t drop = 0;
  int64_t rack = 0;
  int64_t slot = 0;
  std::string partNumber;
  ModuleIo inputs;
  ModuleIo outputs;
  bool served = true;  // false: its device gets no entry and no section code for it
};

struct HeadReport {
  std::string label;       // "CPU", "NOM(1)"
  std::string partNumber;  // of the replaced head
  std::string version;
  int64_t slot = 0;
  std::string name;  // its Modbus Plus network
  std::string deviceIp;
  int64_t deviceNode = 0;
  std::string headIp;  // the M580's
  std::vector<HeadBlock> blocks;
  std::vector<PeerCopRow> peerCop;
  std::vector<ModuleRow> modules;
  std::vector<DropReport> drops;
  int32_t maintainInputs = 0;  // the Peer Cop inputs keep their values on loss of communication
  std::vector<HealthNode> healthNodes;
  int64_t watchdogWord = 0;  // the health block's last word, as declared
};

/// One row of the I/O list. A number below 1 (a count below 0) and an
/// empty text stand for a cell that does not apply.
struct IoRow {
  std::string_view record{};  // "io", "peercop" or "status"
  std::string head{};         // "CPU", "NOM(1)"
  std::string hvx6Ip{};
  int64_t node = 0;  // the Modbus Plus node the data come from or go to
  int64_t drop = 0;
  int64_t rack = 0;
  int64_t slot = 0;
  std::string partNumber{};
  std::string direction{};  // "input", "output"; the kind of a Peer Cop word
  int64_t channel = 0;      // the point of the module, the word of the entry
  std::string oldReference{};
  std::string newReference{};  // empty when nothing serves it
  std::string deviceWord{};    // as declared: "%MW1773.15" for a point of a word
  std::string variables{};     // the project's located variables on it, joined by ";"
  int64_t rewrites = -1;       // program references rewritten to it
  std::string_view served{};   // "yes", "no"
};

/// The heading of a rewrite kind: "%I", "%IW", "%Q → %M", ...
std::string_view rewriteKindText(RewriteKind kind);

/// One rewritten reference.
struct Rewrite {
  std::string place;
  int64_t line = 0;
  std::string before;
  std::string after;
};

/// The rewrites of one section or variable block, by kind.
struct PlaceCount {
  std::string place;
  std::array<int64_t, kRewriteKinds> counts{};
};

struct ReportData {
  std::string archive;  // as the operator named it
  TraceData trace;      // what identifies the conversion, at the top
  int64_t topRegister = 0;
  int32_t locatedOffset = 0;  // 1 with -OFFSET: the generated variables lie one word higher
  std::vector<AttentionItem> attention;  // at most kShownAttention a kind, in the kinds' order
  std::array<int64_t, kAttentionKinds> attentionCounts{};  // the rows of attention.csv by kind
  std::vector<MapRun> map;                                 // ascending, covering 1 .. the map's end
  std::vector<HeadReport> heads;
  std::array<int64_t, kRewriteKinds> rewriteCounts{};
  std::vector<PlaceCount> rewritePlaces;
  std::vector<Rewrite> firstRewrites;  // at most kShownRewrites
  int64_t rewriteTotal = 0;
  std::vector<IoRow> ioList;  // the rows of io_list.csv
};

/// The rewrites the page shows; the CSV holds them all.
constexpr size_t kShownRewrites = 50;

/// "%IW101" for one word or bit, "%IW101..%IW116" for more.
std::string addressRange(std::string_view prefix, int64_t first, int64_t count);

/// Writes the page.
void writeReviewReport(const ReportData& data, common::LineSink& out);

/// The text with the characters that HTML gives a meaning escaped, and the
/// control characters but tab (0x00-0x08, 0x0A-0x1F, 0x7F) written "\x"
/// and two upper-case hexadecimal digits; a backslash stays as it is.
std::string escapeHtml(std::string_view text);

/// A table cell of the page holding `text`, escaped: plain, as code, and a
/// number (right-aligned).
std::string cell(std::string_view text);
std::string codeCell(std::string_view text);
std::string numberCell(int64_t value);

/// One CSV record (RFC 4180): fields separated by commas. In a field the
/// control characters are written as on the page; then a field that begins
/// with "=", "+", "-", "@" or a tab gets a leading apostrophe, so that a
/// spreadsheet does not run it as a formula, unless it is a number
/// (-?[0-9]+(\.[0-9]+)?); then a field with a comma or a double quote goes
/// in double quotes with its quotes doubled.
std::string csvRecord(const std::vector<std::string_view>& fields);
/// The same appended to `record`.
void appendCsvRecord(std::string& record, std::initializer_list<std::string_view> fields);
/// Whether `field` goes into a CSV record as it is.
bool csvFieldIsPlain(std::string_view field);

/// The header of relocations.csv.
inline constexpr const char* kRelocationsHeader = "place,line,before,after";

/// The header of io_list.csv.
inline constexpr const char* kIoListHeader =
    "record,head,hvx6_ip,node,drop,rack,slot,part_number,direction,channel,old_reference,"
    "new_reference,device_word,variables,rewrites,served";

}  // namespace trevanta
