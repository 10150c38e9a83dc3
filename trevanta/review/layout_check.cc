/*
 * Reads the text files of a conversion back into facts and holds these against one another. The
 * LayoutFacts readers take one line at a time and gather variables, array elements, direct writes,
 * register owners and device entries; what they cannot read goes into `noted`. checkLayout then
 * runs over the facts: the element and device checks also turn what they find into writes of
 * single cells, so the search for double writes has to come last. Places of statements and devices
 * travel as views into strings held in a deque, which must outlive the writes. ProjectWordsReader
 * works apart from this: it is fed a project's lines and collects the project's own words that
 * fall on the generated ones.
 */
#include "trevanta/review/layout_check.h"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "common/host_file.h"
#include "common/number.h"
#include "common/text.h"
#include "common/textfile.h"
#include "trevanta/model/type_table.h"

namespace trevanta {
namespace {

// The words of a head's health block, which the device writes.
constexpr int64_t kHealthWords = 13;
// The configuration tables of a partial restore file that the check reads.
constexpr int64_t kProxyTable = 23303;
constexpr int64_t kSpecificInTable = 23306;
constexpr int64_t kSpecificOutTable = 23307;
constexpr int64_t kGlobalTable = 23304;
// A number read from text has at most this many digits: larger ones cannot
// be registers, indices or entries, and stay exact in 64 bits.
constexpr size_t kMaxDigits = 15;

// The text without blanks and tabs around it, nor a CR at its end.
std::string_view trimmed(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  // For a text of blanks alone `first` equals the size; substr then gives an empty view and does
  // not throw.
  return common::withoutTrailingSpace(text.substr(first));
}

// Compares the char itself, so a byte above 127, negative where char is signed, is simply no
// digit; std::isdigit would need a cast to unsigned char first.
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// readElements walks back from a "[" with this test. The dot is left out on purpose of that walk:
// it stops there, and the member check can see the dot.
bool isNameChar(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The decimal number at `at` in `text`, moving `at` past its digits; -1
// when there is no digit there or too many.
int64_t numberAt(std::string_view text, size_t& at) {
  const size_t begin = at;
  int64_t value = 0;
  while (at < text.size() && isDigit(text[at])) {
    // The sixteenth digit ends the read before it is added, so `value` cannot overflow. `at` then
    // stands behind the fifteenth digit, not behind the number.
    if (at - begin == kMaxDigits) return -1;
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  // Tells "no digit" by the position and not by the value, so that "0" gives 0 and not -1.
  return at == begin ? -1 : value;
}

// The whole text must be the number: "12" gives 12, while "12a", " 12" and an empty text give -1.
int64_t numberOf(std::string_view text) {
  size_t at = 0;
  const int64_t value = numberAt(text, at);
  return at == text.size() ? value : -1;
}

// The value of attribute `name` in an element line, empty when it has none.
std::string_view attribute(std::string_view line, std::string_view name) {
  // The blank in front keeps a longer attribute name that ends in `name` from matching. The result
  // is a view into `line`, with entities such as &quot; left as written; a missing, an unclosed
  // and an empty attribute all give the same empty view.
  const std::string marker = " " + std::string(name) + "=\"";
  const size_t at = line.find(marker);
  if (at == std::string_view::npos) return {};
  const size_t begin = at + marker.size();
  const size_t end = line.find('"', begin);
  return end == std::string_view::npos ? std::string_view() : line.substr(begin, end - begin);
}

// A direct reference at `at` ("%I", "%IW", "%M", "%MW" and a number, with a
// ".bit" for a word), moving `at` past it; false when none stands there.
bool referenceAt(std::string_view text, size_t& at, Cell& cell) {
  // The substr calls here cannot throw: `at` is a position in the text, and `at + 2` is read after
  // two characters have matched, so it is at most the text's length.
  if (text.substr(at, 2) == "%I") {
    const bool word = text.substr(at + 2, 1) == "W";
    cell.space = word ? Space::InputWord : Space::InputBit;
    at += word ? 3 : 2;
  } else if (text.substr(at, 2) == "%M") {
    const bool word = text.substr(at + 2, 1) == "W";
    cell.space = word ? Space::MemoryWord : Space::MemoryBit;
    at += word ? 3 : 2;
  } else {
    return false;
  }
  // May be -1, as for "%MW" with no digits behind it. The function still returns true then, and
  // readStatement notes the reference as not readable instead of passing over it.
  cell.number = numberAt(text, at);
  cell.bit = -1;
  const bool wordSpace = cell.space == Space::InputWord || cell.space == Space::MemoryWord;
  // Bits count for words alone and run from 0 to 15. "%MW12.3" gives number 12, bit 3; "%MW12.20"
  // gives the whole word 12 with bit -1, and `at` stays in front of the dot.
  if (wordSpace && at < text.size() && text[at] == '.') {
    size_t bitAt = at + 1;
    const int64_t bit = numberAt(text, bitAt);
    if (bit >= 0 && bit <= 15) {
      cell.bit = static_cast<int32_t>(bit);
      at = bitAt;
    }
  }
  return true;
}

const char* spaceText(Space space) {
  switch (space) {
    case Space::InputBit:
      return "%I";
    case Space::InputWord:
      return "%IW";
    case Space::MemoryBit:
      return "%M";
    case Space::MemoryWord:
      return "%MW";
  }
  // Reached for a value outside the enumeration. With no default in the switch, a compiler can
  // warn when a new space is added and not handled here.
  return "";
}

// A bit of -1 means the whole cell: word 120 gives "%MW120", its bit 3 gives "%MW120.3".
std::string cellText(const Cell& cell) {
  std::string text = spaceText(cell.space) + std::to_string(cell.number);
  if (cell.bit >= 0) text += "." + std::to_string(cell.bit);
  return text;
}

// Both ends are inclusive, so 13 words from 100 read "%MW100..%MW112". A count of 0, which a
// device entry has until its count is read, shows as a range that ends one below its start.
std::string rangeText(int64_t first, int64_t words) {
  return "%MW" + std::to_string(first) + ".." + "%MW" + std::to_string(first + words - 1);
}

// A generated variable's words as the project declares them.
std::string declaredRange(const LocatedVariable& v) { return rangeText(v.address, v.words); }

// The head part of a generated name: "2" of "HVX6_Hs2_Hn7_DioInputs" or of
// "QDIO_Hs2_Hn0_Rn5_DIO_INPUTS"; empty for another name.
std::string_view headSlotOf(std::string_view name) {
  if (!isGeneratedName(name)) return {};
  // Both prefixes that isGeneratedName accepts are seven characters long, so the slot starts at
  // index 7 for either: "HVX6_Hs12_Hn7_Health" gives "12".
  const size_t end = name.find("_Hn", 7);
  return end == std::string_view::npos ? std::string_view() : name.substr(7, end - 7);
}

// The register list's owner names that a generated located variable may
// lie on: its head's blocks of its kind. The device's node in the owner
// names is left aside: the layout may run before the operator gives it.
bool ownerFits(std::string_view variable, std::string_view owner) {
  static const std::array<std::pair<std::string_view, std::string_view>, 7> kinds = {{
      {"_Health", "_Health"},
      {"_SpecificInputs", "_Specific_INPUTS"},
      {"_GlobalInputs", "_Global_INPUTS"},
      {"_DioInputs", "_DIO_INPUTS"},
      {"_SpecificOutputs", "_Specific_OUTPUTS"},
      {"_GlobalOutputs", "_Global_OUTPUTS"},
      {"_DioOutputs", "_DIO_OUTPUTS"},
  }};
  const std::string_view slot = headSlotOf(variable);
  // A word that no one reserves comes in with an empty owner. Its slot is empty too, so it differs
  // from the variable's and the word counts as a misfit.
  if (slot.empty() || headSlotOf(owner) != slot) return false;
  // No ending in the table is the tail of another, so the first match decides and the order of the
  // rows does not matter. A variable with none of these endings fits no owner.
  for (const auto& [variableEnd, ownerEnd] : kinds) {
    if (variable.ends_with(variableEnd)) return owner.ends_with(ownerEnd);
  }
  return false;
}

// The tables a device entry of `table` may lie in, by the ends of the
// arrays' names.
std::vector<std::string_view> arraysFor(DeviceTable table) {
  // The specific tables serve two arrays in each direction, the global ones a single array.
  // checkDevices adds these endings to the head's prefix to get the full variable names.
  switch (table) {
    case DeviceTable::SpecificIn:
      return {"_SpecificInputs", "_DioInputs"};
    case DeviceTable::SpecificOut:
      return {"_SpecificOutputs", "_DioOutputs"};
    case DeviceTable::GlobalIn:
      return {"_GlobalInputs"};
    case DeviceTable::GlobalOut:
      return {"_GlobalOutputs"};
  }
  return {};
}

const char* tableText(DeviceTable table) {
  switch (table) {
    case DeviceTable::SpecificIn:
      return "specific input";
    case DeviceTable::SpecificOut:
      return "specific output";
    case DeviceTable::GlobalIn:
      return "global input";
    case DeviceTable::GlobalOut:
      return "global output";
  }
  return "";
}

// The direction is seen from the device: it puts input entries into %MW words and so counts as a
// writer in checkWrites. Output entries are held against their arrays but add no write.
bool deviceWrites(DeviceTable table) {
  return table == DeviceTable::SpecificIn || table == DeviceTable::GlobalIn;
}

using Variables = std::unordered_map<std::string, const LocatedVariable*>;

// Gives one finding per variable, with the number of misfitting words and the first of them,
// instead of one per word.
void checkOwners(const LayoutFacts& facts, Findings& findings) {
  for (const LocatedVariable& v : facts.variables) {
    int64_t firstBad = 0;
    int64_t bad = 0;
    std::string badOwner;
    // The owners are keyed by register-list numbers. These match `first`, the declared address
    // less the offset, and not `address`.
    for (int64_t r = v.first; r < v.first + v.words; ++r) {
      const auto owner = facts.owners.find(r);
      const std::string_view name =
          owner == facts.owners.end() ? std::string_view() : std::string_view(owner->second);
      if (ownerFits(v.name, name)) continue;
      // The old value of `bad` is tested, so number and owner are kept from the first misfit while
      // the later ones are just counted.
      if (bad++ == 0) {
        firstBad = r;
        badOwner = std::string(name);
      }
    }
    if (bad == 0) continue;
    findings.push_back(
        {v.name, declaredRange(v),
         std::to_string(bad) +
             " of its words lie outside its blocks in the register list, from %MW" +
             std::to_string(firstBad) + " (" +
             (badOwner.empty() ? std::string("reserved by no one") : "reserved for " + badOwner) +
             ")",
         AttentionKind::Overlap});
  }
}

// Sorts pointers by first word and sweeps once over them, which leaves the facts untouched and
// needs no comparison of all pairs.
void checkOverlaps(const LayoutFacts& facts, Findings& findings) {
  std::vector<const LocatedVariable*> sorted;
  for (const LocatedVariable& v : facts.variables) sorted.push_back(&v);
  std::sort(sorted.begin(), sorted.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  const LocatedVariable* reach = nullptr;  // the variable that reaches highest so far
  for (const LocatedVariable* v : sorted) {
    // Compares with the variable that reaches highest, not with the one just before. With A on
    // 1..100, B on 10..20 and C on 50..60, C is clear of B but lies inside A.
    if (reach != nullptr && v->first < reach->first + reach->words) {
      findings.push_back({v->name, declaredRange(*v),
                          "shares words with " + reach->name + " at " + declaredRange(*reach),
                          AttentionKind::Overlap});
    }
    if (reach == nullptr || v->first + v->words > reach->first + reach->words) reach = v;
  }
}

// Checks every element against its array and turns the written ones into
// writes of %MW words.
void checkElements(const LayoutFacts& facts, const Variables& byName, Findings& findings,
                   std::vector<CellWrite>& writes) {
  for (const ArrayElement& e : facts.elements) {
    const std::string subject = e.array + "[" + std::to_string(e.index) + "]";
    const auto found = byName.find(e.array);
    // A variable that is declared but is no array, such as a health block, cannot be indexed and
    // is reported in the same way as an unknown name.
    if (found == byName.end() || !found->second->isArray) {
      findings.push_back({std::string(e.place), subject,
                          "names an array that no generated variable declares",
                          AttentionKind::IoMiswired});
      continue;
    }
    const LocatedVariable& v = *found->second;
    // `words` is the array's length, so low 0 with 32 words allows 0..31. An element outside adds
    // no write, since its word would belong to something else.
    if (e.index < v.low || e.index >= v.low + v.words) {
      findings.push_back({std::string(e.place), subject,
                          "lies outside the array's indices " + std::to_string(v.low) + ".." +
                              std::to_string(v.low + v.words - 1),
                          AttentionKind::IoMiswired});
      continue;
    }
    if (e.written) {
      // The index counts from the array's lower bound: with first 500 and low 1, element 3 is word
      // 502. Elements that are just read pass the checks above but add nothing here.
      writes.push_back({{Space::MemoryWord, v.first + e.index - v.low, e.bit}, e.place});
    }
  }
}

// The device of each restore file is the head whose health variable lies
// where the file puts the health block. The places of the device's writes
// go into `places`.
void checkDevices(const LayoutFacts& facts, Findings& findings, std::vector<CellWrite>& writes,
                  std::deque<std::string>& places) {
  for (const Device& device : facts.devices) {
    const LocatedVariable* health = nullptr;
    for (const LocatedVariable& v : facts.variables) {
      // The link between file and head is the position alone. A file that gave no health start
      // keeps 0, and readSourceLine accepts no variable that starts below 1, so such a file ends
      // in the finding below.
      if (v.name.ends_with("_Health") && v.first == device.healthStart) health = &v;
    }
    if (health == nullptr) {
      findings.push_back({device.file, "health block %MW" + std::to_string(device.healthStart),
                          "no generated health variable lies there", AttentionKind::IoMiswired});
      continue;
    }
    // The view points into the deque's own string. Adding at a deque's end does not move the
    // strings already in it; a vector could move them and leave the views in `writes` dangling.
    const std::string_view healthPlace = places.emplace_back(device.file + ": health");
    for (int64_t w = 0; w < kHealthWords; ++w) {
      writes.push_back({{Space::MemoryWord, device.healthStart + w, -1}, healthPlace});
    }
    // Cuts the seven characters of "_Health": "HVX6_Hs2_Hn7_Health" leaves "HVX6_Hs2_Hn7", to
    // which the endings of the head's arrays are added.
    const std::string prefix = health->name.substr(0, health->name.size() - 7);
    // The words each of the head's arrays gets from entries, to hold
    // against its length.
    std::map<std::string, int64_t> covered;
    for (const DeviceEntry& entry : device.entries) {
      const std::string subject = std::string(tableText(entry.table)) + " entry of node " +
                                  std::to_string(entry.node) + ", " +
                                  rangeText(entry.first, entry.count);
      const LocatedVariable* home = nullptr;
      for (const LocatedVariable& v : facts.variables) {
        if (!v.name.starts_with(prefix + "_")) continue;
        for (std::string_view end : arraysFor(entry.table)) {
          // The entry must lie in one array as a whole. One that starts in the last word of an
          // array and runs on into the next has no home, even when both arrays belong to this
          // head.
          if (v.name == prefix + std::string(end) && entry.first >= v.first &&
              entry.first + entry.count <= v.first + v.words) {
            home = &v;
          }
        }
      }
      if (home == nullptr) {
        findings.push_back({device.file, subject, "lies outside the arrays of its head " + prefix,
                            AttentionKind::IoMiswired});
        // An entry without a home counts for no array and adds no writes. The array it was meant
        // for may therefore be reported below as well, for words that are not covered.
        continue;
      }
      // Entries of several nodes may share one array: counts of 20 and 12 cover an array of 32
      // words. The sum does not see entries that lie on each other; for inputs checkWrites finds
      // those through the writes added below.
      covered[home->name] += entry.count;
      if (!deviceWrites(entry.table)) continue;
      const std::string_view place = places.emplace_back(device.file + ": " + subject);
      for (int64_t w = entry.first; w < entry.first + entry.count; ++w) {
        writes.push_back({{Space::MemoryWord, w, -1}, place});
      }
    }
    for (const LocatedVariable& v : facts.variables) {
      // The underscore after the prefix matters: without it "HVX6_Hs2_Hn1" would also take in the
      // arrays of "HVX6_Hs2_Hn12".
      if (!v.isArray || !v.name.starts_with(prefix + "_")) continue;
      // An array that no entry touches is missing from the map and counts as 0 words, so it is
      // reported too.
      const int64_t words = covered.count(v.name) != 0 ? covered[v.name] : 0;
      if (words != v.words) {
        findings.push_back({device.file, v.name + " " + declaredRange(v),
                            "its device entries count " + std::to_string(words) +
                                " words, the array declares " + std::to_string(v.words),
                            AttentionKind::IoMiswired});
      }
    }
  }
}

// The section of a statement's place ("NAME `statement`"), or the whole
// place of a device's write.
std::string_view sectionOf(std::string_view place) {
  // Without a " `" in the place, find gives npos and the minimum falls back to the full length.
  return place.substr(0, std::min(place.find(" `"), place.size()));
}

// One finding for a run of cells of one cause: the statements of one
// section write, word after word or bit after bit, what one other section
// or device entry writes. A run of one cell names its statements.
class DoubleWrites {
 public:
  explicit DoubleWrites(Findings& findings) : findings_(findings) {}

  /// The finding of the run so far.
  void flush() {
    // `cells_` is 0 before the first run and after each flush, so flushing with nothing gathered
    // adds no finding.
    if (cells_ == 0) return;
    const bool one = cells_ == 1;
    cells_ = 0;
    findings_.push_back({std::string(one ? place_ : sectionOf(place_)), range(first_, last_),
                         "is also written by " +
                             std::string(one ? earlierPlace_ : sectionOf(earlierPlace_)) + " (" +
                             range(earlierFirst_, earlierLast_) + ")",
                         AttentionKind::WrittenTwice});
  }

  void add(const CellWrite& other, const CellWrite& earlier) {
    // The run goes on while both sections stay the same and the cell follows the last one. The
    // earlier cell may follow too, or stand still: when a word is written whole and its bits 3, 4
    // and 5 are written elsewhere, the earlier cell remains the word and one finding covers the
    // three bits. This relies on checkWrites handing over the cells in sorted order.
    if (cells_ == 0 || sectionOf(other.place) != sectionOf(place_) ||
        sectionOf(earlier.place) != sectionOf(earlierPlace_) || !follows(last_, other.cell) ||
        !(sameCell(earlierLast_, earlier.cell) || follows(earlierLast_, earlier.cell))) {
      flush();
      place_ = other.place;
      earlierPlace_ = earlier.place;
      first_ = other.cell;
      earlierFirst_ = earlier.cell;
    }
    ++cells_;
    last_ = other.cell;
    earlierLast_ = earlier.cell;
  }

 private:
  static bool sameCell(const Cell& a, const Cell& b) {
    return a.space == b.space && a.number == b.number && a.bit == b.bit;
  }
  // Whether `next` is the cell after `cell`: the next bit of its word, or
  // the next word.
  static bool follows(const Cell& cell, const Cell& next) {
    if (cell.space != next.space) return false;
    if (cell.bit < 0) return next.bit < 0 && next.number == cell.number + 1;
    // A run of bits stays inside its word: %MW120.15 and %MW121.0 do not follow each other and
    // make two findings.
    return next.number == cell.number && next.bit == cell.bit + 1;
  }
  static std::string range(const Cell& first, const Cell& last) {
    if (sameCell(first, last)) return cellText(first);
    return cellText(first) + ".." + cellText(last);
  }

  Findings& findings_;
  int64_t cells_ = 0;  // in the run
  // These are views into the strings of the writes' places, which must live until the last flush.
  std::string_view place_;
  std::string_view earlierPlace_;
  Cell first_, last_, earlierFirst_, earlierLast_;
};

// No word written from two places, and no bit of a word that something
// writes whole. Bits and words in a row of one cause make one finding.
void checkWrites(std::vector<CellWrite> writes, Findings& findings) {
  auto key = [](const CellWrite& w) {
    return std::make_tuple(static_cast<int>(w.cell.space), w.cell.number, w.cell.bit);
  };
  // The sort brings the writes of one word together, with bit -1 in front of its bits. Being
  // stable, it keeps writes of the same cell in the order they were gathered: direct references,
  // then array elements, then devices. So a device that collides with a statement is reported as
  // the later writer.
  std::stable_sort(writes.begin(), writes.end(),
                   [&](const CellWrite& a, const CellWrite& b) { return key(a) < key(b); });
  DoubleWrites doubled(findings);
  for (size_t i = 0; i < writes.size();) {
    size_t end = i;
    while (end < writes.size() && writes[end].cell.space == writes[i].cell.space &&
           writes[end].cell.number == writes[i].cell.number) {
      ++end;
    }
    // Writes of one word: the whole word first (bit -1), then its bits.
    const bool whole = writes[i].cell.bit < 0;
    for (size_t j = i + 1; j < end; ++j) {
      const CellWrite& other = writes[j];
      // When the word is written whole, each further write of it clashes with that first one,
      // whatever its bit. Otherwise a write is compared with its neighbour: bits 3, 3, 4 give one
      // clash, for the second write of bit 3.
      const CellWrite& earlier = whole ? writes[i] : writes[j - 1];
      if (!whole && other.cell.bit != earlier.cell.bit) continue;
      doubled.add(other, earlier);
    }
    // `end` is at least i + 1, because the first write matches itself, so the loop moves forward
    // each time.
    i = end;
  }
  // add() reports a run when the next one begins, so the last run is still open here and would be
  // lost without this call.
  doubled.flush();
}

}  // namespace

// Tests the prefix alone. headSlotOf counts on both prefixes having seven characters; one of
// another length would need a change there.
bool isGeneratedName(std::string_view name) {
  return name.starts_with("HVX6_Hs") || name.starts_with("QDIO_Hs");
}

// Expects an element or a statement on a line of its own and keeps its state between lines:
// `section_` is set by the start of a generated section and emptied by any other section's start
// or by the program's end. Lines outside a generated section add no elements or writes.
void LayoutFacts::readSourceLine(std::string_view line) {
  const std::string_view text = trimmed(line);
  if (text.starts_with("<variables ")) {
    const std::string_view name = attribute(text, "name");
    const std::string_view address = attribute(text, "topologicalAddress");
    if (!isGeneratedName(name) || !address.starts_with("%MW")) return;
    LocatedVariable v;
    v.name = std::string(name);
    v.address = numberOf(address.substr(3));
    // Keeps an unreadable address at -1 whatever the offset is, so that the range check below
    // rejects it.
    v.first = v.address < 0 ? v.address : v.address - offset;
    const std::string_view type = attribute(text, "typeName");
    if (type == "HVX6_Health") {
      v.words = kHealthWords;
    } else if (type.starts_with("ARRAY[")) {
      // Starts behind the six characters of "ARRAY[". "ARRAY[0..31] OF INT" gives low 0, high 31
      // and 32 words: each element is taken as one word, and the element type is not looked at.
      size_t at = 6;
      v.low = numberAt(type, at);
      int64_t high = -1;
      if (type.substr(at, 2) == "..") {
        at += 2;
        high = numberAt(type, at);
      }
      v.isArray = true;
      // Bounds that are missing or reversed give 0 words, which sends the variable to the notes
      // below.
      v.words = v.low >= 0 && high >= v.low ? high - v.low + 1 : 0;
    }
    if (v.first < 1 || v.words < 1) {
      noted.push_back({v.name, std::string(text), "a located variable whose words cannot be told",
                       AttentionKind::NotRead});
      return;
    }
    variables.push_back(std::move(v));
    return;
  }
  if (text.starts_with("<identProgram ")) {
    const std::string_view name = attribute(text, "name");
    // The name is copied into `places` because `line` is gone after this call, while the section
    // is needed for the lines that follow.
    section_ = isGeneratedName(name) ? places.emplace_back(name) : std::string_view();
    statementNo_ = 0;
    return;
  }
  if (text.starts_with("</program>")) {
    section_ = {};
    return;
  }
  if (section_.empty()) return;
  if (text.find(" := ") != std::string_view::npos) {
    ++statementNo_;
    // Takes the text up to the first semicolon, or all of it when there is none, since find then
    // gives npos.
    const std::string_view statement = text.substr(0, text.find(';'));
    std::string& place = places.emplace_back(section_);
    // The string is finished before readStatement takes a view of it: appending later could move
    // its characters and leave the views in writes and elements dangling. The " `" put in here is
    // what sectionOf cuts at.
    place.append(" `").append(statement).append("`");
    readStatement(statement, place);
  } else {
    // A line without an assignment can only read elements, so their indices are checked but no
    // write comes of them. The section stands as the place.
    readElements(text, section_, false);
  }
}

// Goes through the statement twice: first for direct references such as %MW12.3, then for array
// elements, the target apart from the value.
void LayoutFacts::readStatement(std::string_view statement, std::string_view place) {
  const size_t assign = statement.find(" := ");
  const std::string_view target = trimmed(statement.substr(0, assign));
  const std::string_view value = trimmed(statement.substr(assign + 4));
  // The else branch of an input section sets its references to 0: the same
  // references as the branch above, written by the same place.
  const bool zero =
      value == "0" || value == "WRITE_INPUT_EBOOL(0)" || value == "WRITE_INPUT_INT(0)";
  for (size_t at = statement.find('%'); at != std::string_view::npos;
       at = statement.find('%', at + 1)) {
    Cell cell;
    size_t end = at;
    if (!referenceAt(statement, end, cell)) continue;
    // Covers both a missing number, which referenceAt gives as -1, and a written 0.
    if (cell.number < 1) {
      noted.push_back({std::string(place), std::string(statement.substr(at, end - at)),
                       "an I/O reference without a number of 1 or more", AttentionKind::NotRead});
    } else if (at == static_cast<size_t>(target.data() - statement.data()) && !zero) {
      // `target` is a view into `statement`, so the distance between their starts is the target's
      // position. A reference that stands right there is the one assigned; others in the statement
      // are just read.
      writes.push_back({cell, place});
    }
  }
  readElements(target, place, !zero);
  readElements(value, place, false);
}

void LayoutFacts::readElements(std::string_view text, std::string_view place, bool firstWritten) {
  // The flag holds for the first generated element kept from the text and is cleared after it, so
  // a target gives at most one written element.
  bool written = firstWritten;
  for (size_t open = text.find('['); open != std::string_view::npos;
       open = text.find('[', open + 1)) {
    size_t begin = open;
    while (begin > 0 && isNameChar(text[begin - 1])) --begin;
    const std::string_view array = text.substr(begin, open - begin);
    // A member's array (Health.SpecificInput[0]) is not a located one.
    if ((begin > 0 && text[begin - 1] == '.') || !isGeneratedName(array)) continue;
    ArrayElement element;
    element.array = std::string(array);
    size_t at = open + 1;
    element.index = numberAt(text, at);
    // The digits must run up to the bracket: "[3]" is taken, while "[i]" and "[0..5]" are noted
    // and add no element.
    if (element.index < 0 || text.substr(at, 1) != "]") {
      noted.push_back({std::string(place), std::string(text), "an array index that is not a number",
                       AttentionKind::NotRead});
      continue;
    }
    // `at` stands on the "]", so `at + 1` is at most the text's length and substr gives an empty
    // view at the end of the text.
    if (text.substr(at + 1, 1) == ".") {
      size_t bitAt = at + 2;
      const int64_t bit = numberAt(text, bitAt);
      if (bit >= 0 && bit <= 15) element.bit = static_cast<int32_t>(bit);
    }
    element.written = written;
    written = false;
    element.place = place;
    elements.push_back(std::move(element));
  }
}

void LayoutFacts::readRegisterListLine(std::string_view line) {
  const std::string_view text = trimmed(line);
  size_t at = 0;
  const int64_t r = numberAt(text, at);
  // Searches from the right, so an owner text that itself holds "  (" is kept up to the last one.
  const size_t end = text.rfind("  (");
  // Lines that do not start with a number, such as headings, drop out here. The last test keeps
  // the length below from wrapping around: in "500  (x)" number and bracket share the same two
  // blanks, `end` is 3 and less than 5, and the line is left aside.
  if (r < 1 || text.substr(at, 2) != "  " || end == std::string_view::npos || end < at + 2) {
    return;
  }
  // A number that comes twice takes the owner of its later line.
  owners[r] = std::string(text.substr(at + 2, end - at - 2));
}

void LayoutFacts::beginDevice(const std::string& file) {
  devices.push_back({file, 0, {}});
  // Lines in front of the new file's first table heading must not count for the table that the
  // previous file ended with.
  table_ = 0;
}

void LayoutFacts::readDeviceLine(std::string_view line) {
  if (devices.empty()) return;
  const std::string_view text = trimmed(line);
  if (text.starts_with("[6x:255:")) {
    // Cuts the eight characters of the heading's start and the bracket at its end:
    // "[6x:255:23306]" gives 23306. Text that is no number gives -1, which matches none of the
    // tables, so the lines below it are passed over.
    table_ = numberOf(text.substr(8, text.size() - 9));
    return;
  }
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos || text.empty() || !isDigit(text[0])) return;
  const int64_t index = numberOf(text.substr(0, equals));
  const int64_t value = numberOf(text.substr(equals + 1));
  // Values that are not plain decimal numbers come back as -1 and are left out.
  if (index >= 0 && value >= 0) readDeviceEntry(index, value);
}

// Start and count of an entry arrive on separate lines. `entry` finds the record of a table and
// node or creates it with zeros, so the two can come in either order.
void LayoutFacts::readDeviceEntry(int64_t index, int64_t value) {
  Device& device = devices.back();
  auto entry = [&](DeviceTable table, int64_t node) -> DeviceEntry& {
    for (DeviceEntry& e : device.entries) {
      if (e.table == table && e.node == node) return e;
    }
    device.entries.push_back({table, node, 0, 0});
    // The reference points into a vector that the next new entry may move, so the callers below
    // assign through it at once and do not keep it.
    return device.entries.back();
  };
  // An entry's start given twice in one table: the device keeps the later.
  auto start = [&](DeviceTable table, int64_t node) -> int64_t& {
    DeviceEntry& e = entry(table, node);
    // A start of 0 stands for "not given yet", so a second start is noticed only when the first
    // was not 0.
    if (e.first != 0) {
      noted.push_back({device.file,
                       std::string(tableText(table)) + " entry of node " + std::to_string(node),
                       "is given twice: the device keeps the later entry, the earlier one's words "
                       "are never exchanged",
                       AttentionKind::IoLost});
    }
    return e.first;
  };
  if (table_ == kProxyTable && index == 14) {
    device.healthStart = value;
  } else if (table_ == kSpecificInTable || table_ == kSpecificOutTable) {
    const DeviceTable table =
        table_ == kSpecificInTable ? DeviceTable::SpecificIn : DeviceTable::SpecificOut;
    // Each node takes three indices: 1 and 2 are start and count of node 1, 4 and 5 those of node
    // 2. Indices that 3 divides are not used here.
    if (index % 3 == 1) start(table, index / 3 + 1) = value;
    if (index % 3 == 2) entry(table, index / 3 + 1).count = value;
  } else if (table_ == kGlobalTable) {
    if (index == 1) start(DeviceTable::GlobalOut, 0) = value;
    if (index == 2) entry(DeviceTable::GlobalOut, 0).count = value;
    // Behind the output entry come blocks of 32 indices, one per node, beginning at index 3. Start
    // and count are at offsets 1 and 3 of a block: 4 and 6 for node 1, 36 and 38 for node 2.
    const int64_t node = (index - 3) / 32 + 1;
    if (index >= 3 && (index - 3) % 32 == 1) start(DeviceTable::GlobalIn, node) = value;
    if (index >= 3 && (index - 3) % 32 == 3) entry(DeviceTable::GlobalIn, node).count = value;
  }
}

ProjectWordsReader::ProjectWordsReader(std::vector<LocatedVariable> generated,
                                       std::function<int64_t(std::string_view type)> wordsOfType,
                                       int64_t lastRegister)
    : generated_(std::move(generated)),
      wordsOfType_(std::move(wordsOfType)),
      lastRegister_(lastRegister) {
  // Runs over the member, because the parameter has been moved from. The result is one span from
  // the lowest first word to just behind the highest last word, with an end of 0 meaning that no
  // variable has been taken yet.
  for (const LocatedVariable& v : generated_) {
    if (generatedEnd_ == 0 || v.first < generatedFirst_) generatedFirst_ = v.first;
    generatedEnd_ = std::max(generatedEnd_, v.first + v.words);
  }
}

void ProjectWordsReader::keep(int64_t first, int64_t words, std::string_view owner,
                              std::string_view kind, std::string_view named,
                              std::string_view address, std::string_view type) {
  // `end` lies one behind the last word. The saturating sum keeps a huge count from overflowing,
  // and the minimum cuts the range at the last register.
  const int64_t end = std::min(common::saturatingAdd(first, words), lastRegister_ + 1);
  // Raised after `end` is computed, so a range of 10 words from 0 becomes 1..9 and does not gain a
  // word at its far end.
  first = std::max<int64_t>(first, 1);
  // Drops empty ranges and those outside the span of the generated words. This is cheap but not
  // enough: the span may have gaps, so the loop still compares with each variable.
  if (first >= end || end <= generatedFirst_ || first >= generatedEnd_) return;
  for (const LocatedVariable& v : generated_) {
    if (first < v.first + v.words && v.first < end) {
      std::string what = std::string(kind) + std::string(named);
      if (!type.empty()) {
        what += " (" + std::string(address) + ", " + std::string(type) + ")";
      } else if (!owner.empty()) {
        what += " of section " + std::string(owner);
      }
      // Kept once, even if the range touches several generated variables; findings() matches it
      // against each of them again.
      kept_.push_back({first, end, std::move(what)});
      return;
    }
  }
}

namespace {

// The attributes of an element's opening tag, from `at` on, one at a time:
// its name and its value between double quotes. False at the tag's end.
bool nextAttribute(std::string_view tag, size_t& at, std::string_view& name,
                   std::string_view& value) {
  while (at < tag.size() && tag[at] == ' ') ++at;
  const size_t equals = tag.find('=', at);
  // Behind the last attribute, the next "=" belongs to later text. The ">" or "/" in front of it
  // shows that the tag has ended.
  if (equals == std::string_view::npos || equals + 1 >= tag.size() || tag[equals + 1] != '"' ||
      tag.substr(at, equals - at).find_first_of(">/") != std::string_view::npos) {
    return false;
  }
  // The value runs to the next quote, so a blank, "=" or ">" inside it does not disturb the
  // reading.
  const size_t close = tag.find('"', equals + 2);
  if (close == std::string_view::npos) return false;
  name = tag.substr(at, equals - at);
  value = tag.substr(equals + 2, close - equals - 2);
  at = close + 1;
  return true;
}

}  // namespace

// Keeps track of the data block, the program and the section across lines, so the lines must come
// in the order of the project file.
void ProjectWordsReader::readLine(std::string_view line) {
  size_t at = 0;
  while (at < line.size() && (line[at] == '\t' || line[at] == ' ')) ++at;
  const std::string_view text = line.substr(at);
  // The first letter of the tag tells most lines apart at once.
  if (text.size() > 2 && text[0] == '<') {
    switch (text[1]) {
      case 'v':
        if (inDataBlock_ && text.starts_with("<variables ")) readVariable(text);
        break;
      case 'd':
        if (text.starts_with("<dataBlock>")) inDataBlock_ = true;
        break;
      case 'p':
        // The second form is a tag that breaks off after its name at the line's end.
        if (text.starts_with("<program>") || text == "<program") inProgram_ = true;
        break;
      case 'i':
        if (inProgram_ && text.starts_with("<identProgram ")) {
          section_ = std::string(attribute(text, "name"));
        }
        break;
      case '/':
        if (text[2] == 'd' && text.starts_with("</dataBlock>")) inDataBlock_ = false;
        if (text[2] == 'p' && text.starts_with("</program>")) {
          inProgram_ = false;
          section_.clear();
        }
        break;
      default:
        break;
    }
  }
  // Comes after the switch, so that the state already fits this line: a program's opening line is
  // searched for tables and its closing line is not.
  if (inProgram_) readTables(line);
}

namespace {

// The name, type and address of a variable's line written as an export
// writes it: name, typeName and, when located, topologicalAddress, in this
// order. False when the line is written otherwise.
bool variableInOrder(std::string_view text, std::string_view& name, std::string_view& type,
                     std::string_view& address) {
  constexpr std::string_view kName = "<variables name=\"";
  constexpr std::string_view kType = " typeName=\"";
  constexpr std::string_view kAddress = " topologicalAddress=\"";
  if (!text.starts_with(kName)) return false;
  const size_t nameEnd = text.find('"', kName.size());
  if (nameEnd == std::string_view::npos || text.substr(nameEnd + 1, kType.size()) != kType) {
    return false;
  }
  const size_t typeStart = nameEnd + 1 + kType.size();
  const size_t typeEnd = text.find('"', typeStart);
  // At least one character must follow the type's closing quote, because the code below reads it.
  if (typeEnd == std::string_view::npos || typeEnd + 1 >= text.size()) return false;
  name = text.substr(kName.size(), nameEnd - kName.size());
  type = text.substr(typeStart, typeEnd - typeStart);
  address = {};
  const char next = text[typeEnd + 1];
  if (next == '>' || next == '/') return true;  // not located
  // Any other attribute or a blank in front of "/>" ends up here as well. Name and type are
  // already set then, which does no harm: readVariable reads them again from the same line.
  if (text.substr(typeEnd + 1, kAddress.size()) != kAddress) return false;
  const size_t addressStart = typeEnd + 1 + kAddress.size();
  const size_t addressEnd = text.find('"', addressStart);
  if (addressEnd == std::string_view::npos) return false;
  address = text.substr(addressStart, addressEnd - addressStart);
  return true;
}

}  // namespace

// A variable of the data block. Most are not located: the line is read in
// the order an export writes it, and only otherwise attribute by
// attribute.
void ProjectWordsReader::readVariable(std::string_view text) {
  std::string_view name;
  std::string_view type;
  std::string_view address;
  if (!variableInOrder(text, name, type, address)) {
    std::string_view attributeName;
    std::string_view value;
    // 11 is the length of "<variables ", so the reading starts at the first attribute.
    for (size_t next = 11; nextAttribute(text, next, attributeName, value);) {
      if (attributeName == "name") name = value;
      if (attributeName == "typeName") type = value;
      if (attributeName == "topologicalAddress") address = value;
    }
  }
  if (address.empty()) return;
  const std::optional<int64_t> first = locatedFirstWord(address);
  // A variable beyond the generated words cannot reach them.
  if (!first || *first >= generatedEnd_ || isGeneratedName(name)) return;
  auto words = typeWords_.find(type);
  if (words == typeWords_.end()) {
    // The size of a type is asked for once and kept under its name, as many variables share a
    // type.
    words = typeWords_.emplace(std::string(type), wordsOfType_(type)).first;
  }
  keep(*first, words->second, name, "the located variable ", name, address, type);
}

// The tables of words of a program's line: "%MW" (any case), the first
// word's digits, ":" and the count's digits ("%MW100:=" is no table).
void ProjectWordsReader::readTables(std::string_view line) {
  for (size_t at = line.find('%'); at != std::string_view::npos; at = line.find('%', at + 1)) {
    if (at + 3 >= line.size() || (line[at + 1] != 'M' && line[at + 1] != 'm') ||
        (line[at + 2] != 'W' && line[at + 2] != 'w')) {
      continue;
    }
    size_t k = at + 3;
    const int64_t first = numberAt(line, k);
    // The digit behind the colon is what tells "%MW100:10" from the assignment "%MW100:=10".
    if (first < 0 || k + 1 >= line.size() || line[k] != ':' || !isDigit(line[k + 1])) continue;
    ++k;
    const int64_t words = numberAt(line, k);
    if (words < 1) continue;
    // "%MW100:10" covers the words 100 to 109. With the type left empty, keep() names the section
    // in its text.
    keep(first, words, section_, "the table ", line.substr(at, k - at), {}, {});
  }
}

Findings ProjectWordsReader::findings() const {
  Findings findings;
  for (const LocatedVariable& v : generated_) {
    const int64_t end = v.first + v.words;
    std::vector<const Use*> shared;
    for (const Use& use : kept_) {
      // Both ranges exclude their end, so a use that stops right where the variable starts does
      // not touch it.
      if (use.first < end && use.end > v.first) shared.push_back(&use);
    }
    if (shared.empty()) continue;
    std::stable_sort(shared.begin(), shared.end(),
                     [](const Use* a, const Use* b) { return a->first < b->first; });
    int64_t words = 0;
    int64_t counted = v.first;  // the words below this are counted
    for (const Use* use : shared) {
      // Words that several uses cover are counted once. For a variable on 500..531 with uses on
      // 490..509 and 505..514, the first adds 500..509 and the second 510..514, 15 words in all.
      const int64_t from = std::max(use->first, counted);
      const int64_t to = std::min(use->end, end);
      if (to > from) {
        words += to - from;
        counted = to;
      }
    }
    std::string what = shared.front()->what;
    if (shared.size() > 1) what += " and " + std::to_string(shared.size() - 1) + " more";
    findings.push_back({v.name, declaredRange(v),
                        std::to_string(words) + " of its words are the project's own, from %MW" +
                            std::to_string(std::max(shared.front()->first, v.first)) + ": " + what,
                        AttentionKind::Overlap});
  }
  return findings;
}

Findings checkLayout(const LayoutFacts& facts) {
  Findings findings = facts.noted;
  Variables byName;
  // The map points into `facts.variables`, which stays unchanged here. Of two variables with one
  // name the first is kept.
  for (const LocatedVariable& v : facts.variables) byName.emplace(v.name, &v);
  checkOwners(facts, findings);
  checkOverlaps(facts, findings);
  // A copy, since the facts are constant and the next two checks add the writes of elements and
  // devices.
  std::vector<CellWrite> writes = facts.writes;
  // Holds the texts that the device writes point to, so it has to live until checkWrites is done.
  std::deque<std::string> devicePlaces;
  checkElements(facts, byName, findings, writes);
  checkDevices(facts, findings, writes, devicePlaces);
  checkWrites(std::move(writes), findings);
  return findings;
}

namespace {

// Calls `each` with every line of `path`; notes a file that cannot be read.
template <typename Each>
void readLines(LayoutFacts& facts, const std::filesystem::path& path, Each each) {
  common::LineReader reader;
  if (!reader.open(path)) {
    facts.noted.push_back({path.filename().string(), "", "cannot be read", AttentionKind::NotRead});
    return;
  }
  // One buffer serves all lines of the file, so a reader must copy whatever it keeps from a line.
  std::string line;
  while (reader.next(line)) each(line);
}

}  // namespace

LayoutFacts readConversionOutputs(const std::filesystem::path& folder,
                                  const std::vector<std::string>& sourceFiles, int64_t offset) {
  LayoutFacts facts = readGeneratedOutputs(folder, sourceFiles, offset);
  // checkOwners needs these owners: without them it would report the words of all variables as
  // reserved by no one.
  readLines(facts, folder / "MW_Register_List.txt",
            [&](const std::string& l) { facts.readRegisterListLine(l); });
  return facts;
}

std::vector<LocatedVariable> readGeneratedVariables(const std::filesystem::path& file,
                                                    int64_t offset) {
  LayoutFacts facts;
  facts.offset = offset;
  readLines(facts, file, [&](const std::string& l) { facts.readSourceLine(l); });
  // A file that cannot be opened gives an empty list here; the note about it stays in `facts` and
  // is not handed on.
  return std::move(facts.variables);
}

LayoutFacts readGeneratedOutputs(const std::filesystem::path& folder,
                                 const std::vector<std::string>& sourceFiles, int64_t offset) {
  LayoutFacts facts;
  facts.offset = offset;
  auto readAll = [&](const std::filesystem::path& path, auto each) {
    readLines(facts, path, each);
  };
  for (const std::string& file : sourceFiles) {
    readAll(folder / file, [&](const std::string& l) { facts.readSourceLine(l); });
  }
  std::vector<std::string> names;
  if (!common::listHostFolder(folder, names)) {
    facts.noted.push_back(
        {common::utf8Of(folder.filename()), "", "cannot be read", AttentionKind::NotRead});
  }
  std::vector<std::string> restoreFiles;
  for (const std::string& name : names) {
    if (name.starts_with("HVX6_") && name.ends_with("_Partial_Restore.hvx6")) {
      restoreFiles.push_back(name);
    }
  }
  // Makes the order of the devices, and with it the order of their findings, independent of the
  // order in which the folder is listed.
  std::sort(restoreFiles.begin(), restoreFiles.end());
  for (const std::string& name : restoreFiles) {
    // Must come before the file's lines, which go to the device added last. A restore file that
    // cannot be read still leaves a device, so checkDevices reports its missing health block
    // besides the note.
    facts.beginDevice(name);
    readAll(folder / common::pathFromUtf8(name),
            [&](const std::string& l) { facts.readDeviceLine(l); });
  }
  return facts;
}

}  // namespace trevanta
