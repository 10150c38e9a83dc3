#include "trevanta/model/type_table.h"

#include <algorithm>

#include "common/number.h"
#include "common/text.h"

namespace trevanta {
namespace {

// Bounds and lengths beyond this are taken as this: far beyond any memory,
// and small enough that a bound's difference cannot overflow.
constexpr int64_t kLargestNumber = 1'000'000'000'000'000;  // 10^15

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The even number at or above `bytes`, at the 64-bit end for the last odd
// one.
int64_t evenAbove(int64_t bytes) { return common::saturatingAdd(bytes, bytes % 2 != 0 ? 1 : 0); }

// Reads a type text from the front.
class TypeText {
 public:
  explicit TypeText(std::string_view text) : text_(text) {}

  void skipBlanks() {
    while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
  }
  // Takes `word` (any case) when the text goes on with it.
  bool take(std::string_view word) {
    if (!common::equalIgnoringCase(text_.substr(at_, word.size()), word)) return false;
    at_ += word.size();
    return true;
  }
  // Takes a run of digits; none when there is no digit.
  std::optional<int64_t> digits() {
    if (at_ >= text_.size() || !isDigit(text_[at_])) return std::nullopt;
    int64_t value = 0;
    for (; at_ < text_.size() && isDigit(text_[at_]); ++at_) {
      value = std::min(value * 10 + (text_[at_] - '0'), kLargestNumber);
    }
    return value;
  }
  // Takes a whole number with an optional sign, blanks around it.
  std::optional<int64_t> number() {
    skipBlanks();
    const bool negative = take("-");
    if (!negative) take("+");
    const std::optional<int64_t> value = digits();
    skipBlanks();
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
  }
  std::string_view rest() const { return text_.substr(at_); }
  size_t at() const { return at_; }
  void moveTo(size_t at) { at_ = at; }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// The dimensions "[l..h, l..h...]" at the front of a type text, read up to
// and with the "]".
struct Dimensions {
  bool closed = false;           // the "]" was found
  std::optional<int64_t> count;  // none when a bound is not a whole number or reversed
};

Dimensions dimensions(TypeText& text) {
  int64_t count = 1;
  do {
    const std::optional<int64_t> low = text.number();
    const bool dots = text.take("..");
    const std::optional<int64_t> high = text.number();
    if (!low || !dots || !high || *high < *low) {
      // Past the "]", so that what follows still counts.
      const size_t close = text.rest().find(']');
      if (close == std::string_view::npos) return {};
      text.moveTo(text.at() + close + 1);
      return {true, std::nullopt};
    }
    count = common::saturatingMultiply(count, *high - *low + 1);
  } while (text.take(","));
  if (!text.take("]")) return {};
  return {true, count};
}

// The size of a type name of the table (not an array). A STRING[n] takes
// its n characters and the end mark.
TypeSize namedSize(TypeTable& table, std::string_view name) {
  TypeText text(name);
  text.skipBlanks();
  if (text.take("STRING")) {
    text.skipBlanks();
    if (text.take("[")) {
      text.skipBlanks();
      const size_t from = text.at();
      const std::optional<int64_t> length = text.digits();
      const std::string_view written = name.substr(from, text.at() - from);
      text.skipBlanks();
      if (!length || !text.take("]") || !common::withoutTrailingSpace(text.rest()).empty()) {
        return {0, false, false};
      }
      // One row however its blanks and case stand.
      findType(table, "STRING[" + std::string(written) + "]");
      return {*length + 1, true, false};
    }
  }
  text.moveTo(0);
  text.skipBlanks();
  const int32_t row = findType(table, common::upperCase(common::withoutTrailingSpace(text.rest())));
  if (row == 0) return {0, false, false};
  const TypeRow& type = table.rows[row];
  return {type.size, type.sizeKnown, type.wordAligned};
}

}  // namespace

// Row 0 stands for an unknown type; the elementary types follow.
TypeTable::TypeTable() {
  struct Start {
    const char* name;
    int64_t size;
    bool wordAligned;
  };
  static constexpr Start kStart[] = {
      {"", 0, false},    {"BOOL", 1, false}, {"BYTE", 1, false},    {"DATE", 4, true},
      {"DINT", 4, true}, {"DT", 8, true},    {"DWORD", 4, true},    {"EBOOL", 1, false},
      {"INT", 2, true},  {"REAL", 4, true},  {"STRING", 17, false}, {"TIME", 4, true},
      {"TOD", 4, true},  {"UDINT", 4, true}, {"UINT", 2, true},     {"WORD", 2, true},
  };
  for (const Start& row : kStart) addType(*this, row.name, row.size, row.wordAligned);
  rows[0].sizeKnown = false;
}

int32_t addType(TypeTable& table, std::string_view name, int64_t size, bool wordAligned,
                bool sizeKnown) {
  TypeRow& row = table.rows[table.used];
  row.name = std::string(name);
  row.size = size;
  row.wordAligned = wordAligned;
  row.sizeKnown = sizeKnown;
  return ++table.used;
}

int32_t findType(TypeTable& table, std::string_view name) {
  for (int32_t i = 1; i < table.used; ++i) {
    if (table.rows[i].name == name) return i;
  }
  constexpr std::string_view kString = "STRING[";
  if (name.substr(0, kString.size()) == kString) {
    // For "STRING[20]" this skips 7 characters and takes 10 - 7 - 1 = 2, leaving "20".
    const std::string_view length = name.substr(kString.size(), name.size() - kString.size() - 1);
    // Stored under its full name, so the loop above finds it next time.
    addType(table, name, common::readNumber(length), false);
    return table.used - 1;
  }
  return 0;
}

int64_t memberSize(const TypeTable& table, int32_t row) {
  const TypeRow& type = table.rows[row];
  // A word-aligned size of 5 becomes 6. The largest 64-bit value is odd too, so the addition must
  // saturate instead of overflowing.
  return common::saturatingAdd(type.size, (type.wordAligned && type.size % 2 != 0) ? 1 : 0);
}

// Arrays of arrays are read one "ARRAY[...] OF" after the other, so that a
// long text cannot nest calls without bound.
TypeSize typeSize(TypeTable& table, std::string_view type) {
  int64_t count = 1;
  bool countKnown = true;
  TypeText text(type);
  for (;;) {
    text.skipBlanks();
    const size_t start = text.at();
    if (!text.take("ARRAY")) break;
    text.skipBlanks();
    if (!text.take("[")) {
      text.moveTo(start);  // a name that begins with ARRAY
      break;
    }
    const Dimensions elements = dimensions(text);
    text.skipBlanks();
    // "OF" and a blank: the element's name follows.
    if (!elements.closed || !text.take("OF") || text.rest().empty() ||
        !isBlank(text.rest().front())) {
      return {0, false, false};
    }
    if (elements.count) {
      count = common::saturatingMultiply(count, *elements.count);
    } else {
      countKnown = false;
      count = 0;
    }
  }
  const TypeSize element = namedSize(table, text.rest());
  // The elements of a word-aligned type each take an even number of bytes.
  const int64_t each = element.wordAligned ? evenAbove(element.bytes) : element.bytes;
  return {common::saturatingMultiply(count, each), element.known && countKnown,
          element.wordAligned};
}

void StructureSize::addMember(const TypeSize& member) {
  if (member.wordAligned) {
    bytes_ = evenAbove(bytes_);
    wordAligned_ = true;
  }
  bytes_ = common::saturatingAdd(bytes_, member.bytes);
  known_ = known_ && member.known;
  empty_ = false;
}

TypeSize StructureSize::size() const {
  return {wordAligned_ ? evenAbove(bytes_) : bytes_, known_, wordAligned_ || empty_};
}

int64_t wordsOfBytes(int64_t bytes) { return bytes <= 0 ? 0 : bytes / 2 + bytes % 2; }

int64_t locatedWords(const TypeSize& size) {
  const int64_t words = wordsOfBytes(size.bytes);
  return size.known ? words : std::max<int64_t>(words, 1);
}

std::optional<int64_t> locatedFirstWord(std::string_view address) {
  TypeText text(address);
  if (!text.take("%MW")) return std::nullopt;
  text.skipBlanks();
  return text.digits().value_or(0);
}

}  // namespace trevanta
