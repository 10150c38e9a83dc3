/*
 * Pads, trims, compares and searches byte strings, and writes control characters visibly. All
 * padding to a string goes through padLeft, which changes the string it is given; the variants
 * that must leave their argument alone pass it a copy. The trimming functions return views into
 * the caller's text, so these are valid only as long as that text is.
 */
#include "common/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

namespace common {
namespace {

// Only the ASCII letters have a case here, as in the C locale the programs
// run in.
char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string& padLeft(std::string& text, int32_t width, char pad) {
  // The sign is tested first because a negative width would turn into a huge size_t. A width of 3
  // makes "7" into "007" with zeros.
  if (width > 0 && text.size() < static_cast<size_t>(width)) {
    text.insert(0, static_cast<size_t>(width) - text.size(), pad);
  }
  return text;
}

}  // namespace

std::string& spacePad(std::string& text, int32_t width) { return padLeft(text, width, ' '); }

std::string& zeroPad(std::string& text, int32_t width) { return padLeft(text, width, '0'); }

std::string spacePadded(std::string_view text, int32_t width) {
  std::string copy(text);
  return padLeft(copy, width, ' ');
}

std::string zeroPadded(std::string_view text, int32_t width) {
  std::string copy(text);
  return padLeft(copy, width, '0');
}

std::string spacePadded(int64_t value, int32_t width) {
  return spacePadded(std::to_string(value), width);
}

std::string_view blanksPadding(std::string_view text, int32_t width) {
  static constexpr std::string_view kBlanks = "                ";
  // Ties the literal to the limit promised in the header: changing only one of them stops the
  // build.
  static_assert(kBlanks.size() == static_cast<size_t>(kMaxBlanksPadding));
  if (width <= 0 || text.size() >= static_cast<size_t>(width)) return {};
  // A text of 3 bytes gets 7 blanks for width 10, but 16, not 27, for width 30.
  return kBlanks.substr(0, std::min(static_cast<size_t>(width) - text.size(), kBlanks.size()));
}

// The lowest int64_t takes a sign and 19 digits, so to_chars cannot run out of room. It writes no
// terminating zero, hence the stored size.
DecimalText::DecimalText(int64_t value)
    : size_(static_cast<size_t>(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr -
                                digits_)) {}

std::string_view withoutLeadingBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view withoutTrailingSpace(std::string_view text) {
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r')) {
    --end;
  }
  return text.substr(0, end);
}

std::string upperCase(std::string_view text) {
  std::string result(text);
  // toupper is undefined for negative values other than EOF, which a plain char above 0x7F may be.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes must be compared first: std::equal reads as many characters of b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerAscii(x) == lowerAscii(y);
         });
}

// Candidates are the places of the needle's first character, found with
// memchr when it has no case; only they are compared further.
size_t findIgnoringCase(std::string_view text, std::string_view needle, size_t from) {
  // In this order the subtraction cannot wrap below zero. An empty needle is found at from, even
  // at the very end of the text.
  if (from > text.size() || needle.size() > text.size() - from) return std::string_view::npos;
  if (needle.empty()) return from;
  const char first = lowerAscii(needle[0]);
  const bool caseless = first < 'a' || first > 'z';
  const size_t last = text.size() - needle.size();  // the last place it can begin
  // Whether the needle's other characters follow the first one at `at`.
  auto restMatches = [&](size_t at) {
    for (size_t k = 1; k < needle.size(); ++k) {
      if (lowerAscii(text[at + k]) != lowerAscii(needle[k])) return false;
    }
    return true;
  };
  for (size_t i = from; i <= last; ++i) {
    if (caseless) {
      // The range runs from i up to and including last. Searching "a.b.cd" for ".C", last is 4:
      // the hit at 1 fails on "b", the next search starts at 2, and the hit at 3 matches.
      const void* hit = std::memchr(text.data() + i, first, last - i + 1);
      if (hit == nullptr) break;
      i = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
    } else if (lowerAscii(text[i]) != first) {
      continue;
    }
    if (restMatches(i)) return i;
  }
  return std::string_view::npos;
}

std::string underscoredIp(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == '.') c = '_';
  }
  return result;
}

// A line feed comes out as \x0A. A backslash in the text is not escaped itself, so the result
// cannot always be turned back.
void appendVisible(std::string& out, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (!isControlCharacter(byte)) {
    out += c;
    return;
  }
  constexpr const char* kDigits = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

}  // namespace common
