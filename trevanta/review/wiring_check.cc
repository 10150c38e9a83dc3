/*
 * Checks that each rewritten module reference leads to an address which a generated section really
 * serves and which belongs to the module the old reference named. The readers at the end of the
 * code scan project files line by line into a WiringFacts: flat addresses written and read, MAST
 * sections, and the address runs of the DIO modules. WiringCheck takes these facts at once or
 * through a future, indexes the modules, judges the rewrites as they come in and keeps the faults.
 * The findings are made last, from those faults and from a comparison of the MAST task's list with
 * the sections present.
 */
#include "trevanta/review/wiring_check.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "common/number.h"
#include "common/textfile.h"
#include "trevanta/model/qdio_types.h"
#include "trevanta/scan/scanner.h"

namespace trevanta {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNamePart(char c) { return isDigit(c) || (upper(c) >= 'A' && upper(c) <= 'Z') || c == '_'; }

// More digits than this are no address (and would not fit 64 bits).
constexpr size_t kMaxDigits = 18;

// The flat address that begins at `at` (a "%"), and where it ends.
std::optional<std::pair<FlatAddress, size_t>> flatAt(std::string_view text, size_t at) {
  size_t k = at + 1;
  if (k >= text.size()) return std::nullopt;
  const char kind = upper(text[k]);
  if (kind != 'I' && kind != 'M') return std::nullopt;
  ++k;
  const bool word = k < text.size() && upper(text[k]) == 'W';
  if (word) ++k;
  const size_t digits = k;
  int64_t number = 0;
  while (k < text.size() && isDigit(text[k])) {
    // Reached with 18 digits read and another one waiting. Stopping here keeps the multiplication
    // below within 64 bits.
    if (k - digits == kMaxDigits) return std::nullopt;
    number = number * 10 + (text[k] - '0');
    ++k;
  }
  // Refuses an address without digits ("%MW") and one that runs on into a name ("%MW12a"). A full
  // stop may follow: "%MW100.3" yields %MW100 and the position of the stop, and the caller decides
  // whether a rest is allowed.
  if (k == digits || (k < text.size() && isNamePart(text[k]))) return std::nullopt;
  const FlatSpace space = kind == 'I' ? (word ? FlatSpace::InputWord : FlatSpace::InputBit)
                                      : (word ? FlatSpace::MemoryWord : FlatSpace::MemoryBit);
  return std::pair{FlatAddress{space, number}, k};
}

bool isInput(FlatSpace space) {
  return space == FlatSpace::InputBit || space == FlatSpace::InputWord;
}

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // Cannot fail, since a character other than a blank or tab was found above.
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The module that a topological reference names: the reference from its
// first backslash up to its last full stop (%IW\2.5\1.3.2 names \2.5\1.3).
std::string namedModule(std::string_view reference) {
  const size_t slash = reference.find('\\');
  const size_t dot = reference.rfind('.');
  // An empty result means that the text names no module; a full stop before the first backslash
  // does not count.
  if (slash == std::string_view::npos || dot == std::string_view::npos || dot < slash) return {};
  return std::string(reference.substr(slash, dot - slash));
}

// ---------------------------------------------------------------------------
// The converted project

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  // The length is compared first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Whether a generated section's name ends as an input or an output
// section's does: 1 input, 2 output, else 0.
int generatedSection(std::string_view name) {
  // Both the prefix and the ending must fit, so a section of the project that merely ends in
  // "_SI_Assign" is not taken for a generated one.
  if (!startsWith(name, "HVX6_Hs") && !startsWith(name, "QDIO_Hs")) return 0;
  for (std::string_view ending : {"_SI_Assign", "_GI_Assign", "_Input_Assign"}) {
    if (endsWith(name, ending)) return 1;
  }
  for (std::string_view ending : {"_SO_Assign", "_GO_Assign", "_Output_Assign"}) {
    if (endsWith(name, ending)) return 2;
  }
  return 0;
}

// An assignment of a generated section: an input section writes the flat
// address on the left, an output section reads those on the right.
void readAssignment(std::string_view line, bool input, WiringFacts& facts) {
  const size_t assign = line.find(":=");
  if (assign == std::string_view::npos) return;
  if (input) {
    // The whole left side must be a flat address; a variable name or a bit of a word such as
    // "%IW101.3" adds nothing.
    if (const auto address = parseFlatAddress(trimmed(line.substr(0, assign)))) {
      facts.inputsWritten.insert(*address);
    }
    return;
  }
  const std::string_view right = line.substr(assign + 2);
  // The right side may hold several addresses: "%MW5 + %MW7" adds both. The search goes on one
  // character after each "%", whether or not an address began there.
  for (size_t at = right.find('%'); at != std::string_view::npos; at = right.find('%', at + 1)) {
    if (const auto found = flatAt(right, at)) facts.outputsRead.insert(found->first);
  }
}

std::string attribute(const ScanRecord& scan, std::string_view name) {
  return attributeValue(scan, name, scan.valCount);
}

// Whether `text` begins with the tag name `name`, ended by a blank, ">" or
// "/" or the end of the text.
bool tagNamed(std::string_view text, std::string_view name) {
  if (!startsWith(text, name)) return false;
  if (text.size() == name.size()) return true;
  // The character after the name must end it, so a longer tag that starts with the same letters
  // does not match.
  const char next = text[name.size()];
  return next == ' ' || next == '\t' || next == '>' || next == '/';
}

// Whether a line opens or closes, after its indentation, one of the
// elements that the sections reader follows. An export begins each such
// element on a line of its own; this test is made for every line of the
// converted project, so it looks at no more than it must.
bool tagOfSections(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && (line[at] == '\t' || line[at] == ' ')) ++at;
  // Also ensures that a character follows the "<", which the switch below reads.
  if (at + 1 >= line.size() || line[at] != '<') return false;
  const std::string_view tag = line.substr(at + 1);
  switch (tag[0]) {
    case 't':
      return tagNamed(tag, "taskDesc");
    case 's':
      return tagNamed(tag, "sectionDesc");
    case 'i':
      return tagNamed(tag, "identProgram");
    case '/':
      return tagNamed(tag, "/taskDesc") || tagNamed(tag, "/program");
    default:
      return false;
  }
}

}  // namespace

size_t FlatAddressHash::operator()(const FlatAddress& address) const {
  // The factor 4 gives the four address spaces separate values for one number, so %I7 and %M7 do
  // not collide here.
  return std::hash<uint64_t>{}(static_cast<uint64_t>(address.number) * 4 +
                               static_cast<uint64_t>(address.space));
}

std::optional<FlatAddress> parseFlatAddress(std::string_view text) {
  if (text.empty() || text[0] != '%') return std::nullopt;
  const auto found = flatAt(text, 0);
  // Nothing may follow the address, so "%MW100.3" is refused here although flatAt accepts its
  // beginning.
  if (!found || found->second != text.size()) return std::nullopt;
  return found->first;
}

std::string flatText(const FlatAddress& address) {
  // Indexed by the value of FlatSpace: the order here must stay that of the enumeration.
  static constexpr const char* kPrefix[] = {"%I", "%IW", "%M", "%MW"};
  return kPrefix[static_cast<size_t>(address.space)] + std::to_string(address.number);
}

WiringCheck::WiringCheck(WiringFacts facts) : facts_(std::move(facts)) { index(); }

// The facts may still be in the making; ready() fetches them when they are first needed.
WiringCheck::WiringCheck(std::future<WiringFacts> facts) : pending_(std::move(facts)) {}

void WiringCheck::ready() {
  // get() leaves the future invalid, so the facts are fetched and indexed once, and later calls
  // return here. The first call blocks until the facts are there.
  if (!pending_.valid()) return;
  facts_ = pending_.get();
  index();
}

// Prepares two ways to look up a module: by its topological address, which can have one entry for
// inputs and one for outputs, and by flat address, in one sorted list of runs for each space.
void WiringCheck::index() {
  for (size_t i = 0; i < facts_.modules.size(); ++i) {
    const ModuleAddresses& module = facts_.modules[i];
    modulesByAddress_[module.topoAddress].push_back(i);
    if (module.count < 1) continue;
    // A run ends one past its last address: first 101 and count 16 give 101 to 117. The sum
    // saturates so that a huge count cannot overflow.
    spans_[static_cast<size_t>(module.space)].push_back(
        {module.first, common::saturatingAdd(module.first, module.count), 0, i});
  }
  for (std::vector<Span>& spans : spans_) {
    std::sort(spans.begin(), spans.end(),
              [](const Span& a, const Span& b) { return a.first < b.first; });
    int64_t reach = 0;
    // The furthest end of this run and those before it. It lets ownerOf stop early even when runs
    // overlap, and it is right only after the sort.
    for (Span& span : spans) span.reach = reach = std::max(reach, span.end);
  }
}

// Finds the module whose run holds the address, or returns an empty text. It starts at the last
// run that begins at or before the address and walks back. With runs 1 to 100 and 10 to 20 (ends
// excluded), address 50 passes the second, whose reach is 100, and is found in the first.
std::string WiringCheck::ownerOf(const FlatAddress& address) const {
  const std::vector<Span>& spans = spans_[static_cast<size_t>(address.space)];
  auto it = std::upper_bound(spans.begin(), spans.end(), address.number,
                             [](int64_t number, const Span& span) { return number < span.first; });
  while (it != spans.begin()) {
    --it;
    if (it->reach <= address.number) break;  // no run up to here gets that far
    if (it->end > address.number) return facts_.modules[it->module].topoAddress;
  }
  return {};
}

// Makes up to two faults for one rewrite: one when no generated section serves the address, and
// one when the address is not the named module's. An address that cannot be parsed gives a single
// fault, as there is nothing further to look up.
void WiringCheck::judge(const Relocation& relocation, std::vector<Fault>& faults) const {
  auto fault = [&](WiringFault kind, std::string why) {
    faults.push_back({kind, std::string(relocation.before), std::string(relocation.after),
                      std::move(why), std::string(relocation.place), relocation.lineNumber, 1});
  };
  const auto address = parseFlatAddress(relocation.after);
  if (!address) {
    fault(WiringFault::OtherModule, "which is no flat address");
    return;
  }
  // Inputs must be written by an input section before the program can read them; the memory
  // addresses that outputs moved to must be read by an output section.
  if (isInput(address->space)) {
    if (!facts_.inputsWritten.contains(*address)) {
      fault(WiringFault::InputNotWritten, "which no generated input section writes");
    }
  } else if (!facts_.outputsRead.contains(*address)) {
    fault(WiringFault::OutputNotRead, "which no generated output section reads");
  }

  const std::string named = namedModule(relocation.before);
  const auto modules = modulesByAddress_.find(named);
  if (modules != modulesByAddress_.end()) {
    for (size_t i : modules->second) {
      const ModuleAddresses& module = facts_.modules[i];
      // The space is compared too, because inputs and outputs of a module have separate entries.
      // Subtracting instead of adding avoids an overflow at the end of the run: with first 101 and
      // count 16, 116 gives 15 and fits, 117 gives 16 and does not.
      if (module.space == address->space && address->number >= module.first &&
          address->number - module.first < module.count) {
        return;
      }
    }
  }
  // Not the named module's address: the text tells whether it is another module's or nobody's.
  const std::string owner = ownerOf(*address);
  if (!owner.empty()) {
    fault(WiringFault::OtherModule, "which is an address of module " + owner + ", not of " + named);
  } else {
    fault(WiringFault::OtherModule, "which is not an address of module " + named);
  }
}

void WiringCheck::relocated(const Relocation& relocation) {
  if (relocation.kind == RewriteKind::StatusWord) return;  // not I/O of a module
  ready();
  std::string& key = key_;  // its room is kept from one rewrite to the next
  key.clear();
  // The line break keeps the two texts apart, so different pairs cannot run together into one key.
  // The place is not part of the key: a repeat elsewhere counts toward the fault that carries the
  // first place and line.
  key.append(relocation.before).append("\n").append(relocation.after);
  if (const auto known = judged_.find(key); known != judged_.end()) {
    // The record holds a range of positions in faults_, not pointers, so it stays valid while that
    // vector grows. A sound rewrite has a count of 0 and the loop does nothing.
    for (size_t i = 0; i < known->second.count; ++i) ++faults_[known->second.first + i].lines;
    return;
  }
  // A sound rewrite is kept too: most rewrites repeat one met before.
  std::vector<Fault> found;
  judge(relocation, found);
  // Must come before the faults are appended: the present size of faults_ is the position that the
  // first of them will take.
  judged_.emplace(key, Judged{faults_.size(), found.size()});
  for (Fault& fault : found) faults_.push_back(std::move(fault));
}

// Lists missing MAST sections first, then the faults in the order they were met. It does not wait
// for a pending future, so with that constructor relocated() or takeSections() must have fetched
// the facts before.
std::vector<WiringFinding> WiringCheck::findings() const {
  std::vector<WiringFinding> findings;
  std::unordered_set<std::string> reported;
  for (const std::string& name : facts_.mastSections) {
    // A name that the task lists twice is reported once.
    if (facts_.sections.contains(name) || !reported.insert(name).second) continue;
    WiringFinding& finding = findings.emplace_back();
    finding.why = "which the project does not hold";
    finding.text = "the MAST task lists the section \"" + name + "\", " + finding.why;
    finding.subject = name;
  }
  for (const Fault& fault : faults_) {
    std::string text = "line " + std::to_string(fault.firstLine) + ": " + fault.before +
                       " became " + fault.after + ", " + fault.why;
    if (fault.lines > 1) text += " (" + std::to_string(fault.lines) + " times)";
    findings.push_back({fault.fault, std::move(text), fault.before, fault.after, fault.firstLine,
                        fault.lines, fault.place, fault.why, namedModule(fault.before)});
  }
  return findings;
}

void WiringCheck::takeSections(WiringFacts&& written) {
  // Pending facts are fetched first; fetched later, they would overwrite the sections taken here.
  // The module index stays valid, since only the two section lists are replaced.
  ready();
  facts_.mastSections = std::move(written.mastSections);
  facts_.sections = std::move(written.sections);
}

ProjectSectionsReader::ProjectSectionsReader(WiringFacts& facts, bool sections, bool assignments)
    : facts_(facts),
      sections_(sections),
      assignments_(assignments),
      scan_(std::make_unique<ScanRecord>()) {}

// Follows the project one line at a time, so lines must come in file order: inMast_ and section_
// carry over from earlier lines and decide what a sectionDesc or an assignment means.
void ProjectSectionsReader::readLine(std::string_view line) {
  // Only the lines of a few elements need a scan.
  if (tagOfSections(line)) {
    scanLine(*scan_, line);
    const std::string& name = scan_->openName;
    if (name == "taskDesc") {
      inMast_ = attribute(*scan_, "task") == "MAST";
    } else if (name == "/taskDesc") {
      inMast_ = false;
    } else if (name == "sectionDesc" && inMast_) {
      // Counts only between the opening and the closing tag of the MAST task; sections listed by
      // other tasks are passed over.
      if (sections_) facts_.mastSections.push_back(attribute(*scan_, "name"));
    } else if (name == "identProgram") {
      const std::string program = attribute(*scan_, "name");
      const bool mast =
          attribute(*scan_, "type") == "section" && attribute(*scan_, "task") == "MAST";
      if (mast && sections_) facts_.sections.insert(program);
      // Set anew at each identProgram, so a program that is not a generated MAST section also ends
      // the one before it.
      const int kind = mast ? generatedSection(program) : 0;
      section_ = kind == 1 ? Generated::Input : kind == 2 ? Generated::Output : Generated::None;
    } else if (name == "/program") {
      section_ = Generated::None;
    }
  }
  // Lines without a tag of interest arrive here too; the assignments themselves are such lines.
  if (assignments_ && section_ != Generated::None) {
    readAssignment(line, section_ == Generated::Input, facts_);
  }
}

bool readConvertedProject(const std::filesystem::path& project, WiringFacts& facts) {
  common::LineReader in;
  // A project that cannot be opened leaves the facts as they were.
  if (!in.open(project)) return false;
  ProjectSectionsReader reader(facts, true, true);
  std::string line;
  while (in.next(line)) reader.readLine(line);
  in.close();
  return true;
}

bool readGeneratedSections(const std::vector<std::filesystem::path>& sources, WiringFacts& facts) {
  bool read = true;
  for (const std::filesystem::path& source : sources) {
    common::LineReader in;
    if (!in.open(source)) {
      // A source that cannot be opened makes the result false, but the others are still read and
      // their addresses added.
      read = false;
      continue;
    }
    // A new reader for each source, so a section left open at the end of one does not run on into
    // the next. The section lists are left alone; only the assignments are collected.
    ProjectSectionsReader reader(facts, false, true);
    std::string line;
    while (in.next(line)) reader.readLine(line);
    in.close();
  }
  return read;
}

// Collects the flat address runs of the modules on DIO buses. A module's values are gathered
// between its opening and closing tags and entered at the closing one, so the order of equipInfo
// and moduleInfo within it does not matter.
bool readModuleAddresses(const std::filesystem::path& project, WiringFacts& facts) {
  common::LineReader in;
  if (!in.open(project)) return false;
  const auto scan = std::make_unique<ScanRecord>();
  struct Direction {
    int32_t offset = 0;
    int32_t bytes = 0;
    bool bits = false;
  };
  bool inDioBus = false;
  bool inModule = false;
  std::string topoAddress;
  Direction input;
  Direction output;
  auto add = [&](const Direction& direction, FlatSpace bitSpace, FlatSpace wordSpace) {
    // A direction without an offset or without data gets no entry. For bits the bytes are
    // multiplied by 8: offset 101 with 2 bytes gives 16 addresses, 101 to 116.
    if (direction.offset < 1 || direction.bytes < 1) return;
    facts.modules.push_back(
        {topoAddress, direction.bits ? bitSpace : wordSpace, direction.offset,
         direction.bits ? int64_t{direction.bytes} * 8 : wordsOf(direction.bytes)});
  };
  std::string line;
  while (in.next(line)) {
    // Spares the scan for lines that cannot hold a tag.
    if (line.find('<') == std::string::npos) continue;
    scanLine(*scan, line);
    const std::string& name = scan->openName;
    // Modules are looked for only up to the end of the I/O configuration; the rest of the file is
    // not read.
    if (name == "/IOConf") break;
    if (name == "busQuantum") inDioBus = attribute(*scan, "busType") == kDioBus;
    if (name == "/busQuantum") inDioBus = false;
    if (!inDioBus) continue;
    auto number = [&](std::string_view attributeName) {
      return common::readNumber(attribute(*scan, attributeName));
    };
    if (name == "moduleQuantum") {
      inModule = true;
      // Clears what the previous module left, so that one lacking an element does not inherit its
      // address or ranges.
      topoAddress.clear();
      input = {};
      output = {};
    } else if (name == "equipInfo" && inModule) {
      topoAddress = attribute(*scan, "topoAddress");
    } else if (name == "moduleInfo" && inModule) {
      input = {number("inputRefOffset"), number("inputNumber"), number("inputIsRegister") == 1};
      output = {number("outputRefOffset"), number("outputNumber"), number("outputIsRegister") == 1};
    } else if (name == "/moduleQuantum" && inModule) {
      inModule = false;
      add(input, FlatSpace::InputBit, FlatSpace::InputWord);
      add(output, FlatSpace::MemoryBit, FlatSpace::MemoryWord);
    }
  }
  in.close();
  return true;
}

}  // namespace trevanta
