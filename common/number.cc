/*
 * Reads 32-bit integers from text and does 64-bit arithmetic that stops at the ends of the range.
 * readNumber has numberLength measure the number, then reads short whole numbers in integer
 * arithmetic and leaves the others to strtod.
 */
#include "common/number.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace common {
namespace {

// Whole numbers of up to this many digits are exact in 64 bits.
constexpr size_t kExactDigits = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix of `text` that forms a decimal number, or 0.
size_t numberLength(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    size_t j = i + 1;
    size_t fraction = 0;
    while (j < text.size() && isDigit(text[j])) ++j, ++fraction;
    // A lone "." is no number, but "5." and ".5" are.
    if (digits + fraction > 0) {
      i = j;
      digits += fraction;
    }
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    size_t exponent = 0;
    while (j < text.size() && isDigit(text[j])) ++j, ++exponent;
    // An exponent without digits is left out: "12e+" has length 2 and reads as 12.
    if (exponent > 0) i = j;
  }
  return i;
}

}  // namespace

int32_t readNumber(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  text.remove_prefix(start);
  const size_t length = numberLength(text);
  if (length == 0) return 0;
  constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
  constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
  // Most numbers are whole: up to 18 digits they are read exactly here,
  // which is what rounding the parsed value would give.
  const size_t sign = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (length - sign <= kExactDigits) {
    int64_t whole = 0;
    size_t i = sign;
    while (i < length && isDigit(text[i])) whole = whole * 10 + (text[i++] - '0');
    // A "." or "e" stops the digits early, so "1.5" goes on to strtod.
    if (i == length) {
      if (text[0] == '-') whole = -whole;
      return static_cast<int32_t>(std::clamp(whole, kLowest, kHighest));
    }
  }
  const std::string number(text.substr(0, length));
  // In the default rounding mode halves go to even: "2.5" gives 2, "3.5" gives 4.
  const double value = std::nearbyint(std::strtod(number.c_str(), nullptr));
  constexpr double kLow = std::numeric_limits<int32_t>::min();
  constexpr double kHigh = std::numeric_limits<int32_t>::max();
  // The range is checked before the cast, which is undefined for a double that does not fit;
  // "1e999" parses as infinity and gives the highest value.
  if (value <= kLow) return std::numeric_limits<int32_t>::min();
  if (value >= kHigh) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(value);
}

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Only addends of the same sign overflow, so the sign of b tells the side.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t saturatingMultiply(int64_t a, int64_t b) {
  int64_t product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  // An overflowing product has no zero factor, so the signs alone tell its side.
  return (a < 0) == (b < 0) ? std::numeric_limits<int64_t>::max()
                            : std::numeric_limits<int64_t>::min();
}

}  // namespace common
