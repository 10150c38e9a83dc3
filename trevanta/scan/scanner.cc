#include "trevanta/scan/scanner.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/fatal.h"
#include "common/number.h"

namespace trevanta {
namespace {

// Characters that the scanner acts on outside quotes; every other
// character, tab included, goes to the work buffer. A blank matters only
// before the element name is closed; after it, it is skipped like any other.
struct SpecialChars {
  std::array<bool, 256> is{};
  constexpr explicit SpecialChars(bool blank) {
    is['<'] = is['>'] = is['"'] = is['='] = true;
    is[' '] = blank;
  }
};
constexpr SpecialChars kWithBlank(true);
constexpr SpecialChars kWithoutBlank(false);

// The first character from `p` on that the scanner acts on; the line's
// size when none is left. Sixteen characters at a time where the processor
// can compare them at once.
size_t nextSpecial(std::string_view line, size_t p, bool blank) {
  const size_t n = line.size();
#if defined(__SSE2__)
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i space = _mm_set1_epi8(blank ? ' ' : '<');
  for (; p + 16 <= n; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + p));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(chunk, less), _mm_cmpeq_epi8(chunk, greater)),
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote), _mm_cmpeq_epi8(chunk, equals)),
                     _mm_cmpeq_epi8(chunk, space)));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return p + static_cast<size_t>(std::countr_zero(mask));
  }
#endif
  const SpecialChars& special = blank ? kWithBlank : kWithoutBlank;
  while (p < n && !special.is[static_cast<unsigned char>(line[p])]) ++p;
  return p;
}

// The same inside quotes, where only "<", ">" and the closing quote act:
// an "=" there is a character of the value like any other.
size_t nextSpecialInQuotes(std::string_view line, size_t p) {
  const size_t n = line.size();
#if defined(__SSE2__)
  const __m128i less = _mm_set1_epi8('<');
  const __m128i greater = _mm_set1_epi8('>');
  const __m128i quote = _mm_set1_epi8('"');
  for (; p + 16 <= n; p += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + p));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, less), _mm_cmpeq_epi8(chunk, greater)),
                     _mm_cmpeq_epi8(chunk, quote));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    if (mask != 0) return p + static_cast<size_t>(std::countr_zero(mask));
  }
#endif
  while (p < n && line[p] != '<' && line[p] != '>' && line[p] != '"') ++p;
  return p;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void checkAttributeIndex(int32_t index) {
  if (index < 0 || index > ScanRecord::kMaxAttributes) {
    common::fatal(common::FatalKind::OutOfBounds, "attrName(" + std::to_string(index) + ")");
  }
}

}  // namespace

// The work buffer is the text of the line from `start` to the character at
// hand, behind `held`: what was kept of it when a "<" after the second tag
// was dropped from its middle. Pieces are copied out of the line only when a
// field takes the buffer.
int32_t scanLine(ScanRecord& r, std::string_view line) {
  r.openName.clear();
  r.closeName.clear();
  r.elementText.clear();
  for (int32_t i = 1; i <= r.filled; ++i) {
    r.attrName[i].clear();
    r.attrValue[i].clear();
  }
  r.filled = 0;

  std::string& held = r.buffer;
  held.clear();
  size_t start = 0;
  int stage = 0;
  bool inQuotes = false;
  bool nameClosed = false;
  bool overflow = false;  // an attribute beyond the 500th is being read
  int32_t valCount = 0;

  const size_t n = line.size();
  size_t p = 0;
  // The buffer up to `at` into `field`.
  auto take = [&held, &start, line](std::string& field, size_t at) {
    if (held.empty()) {
      field.assign(line.data() + start, at - start);
    } else {
      field.assign(held);
      field.append(line.data() + start, at - start);
    }
  };
  // The buffer emptied; it starts again after `at`.
  auto clear = [&held, &start](size_t at) {
    held.clear();
    start = at + 1;
  };
  for (; p < n; ++p) {
    p = inQuotes ? nextSpecialInQuotes(line, p) : nextSpecial(line, p, !nameClosed);
    if (p == n) break;
    const int32_t position = static_cast<int32_t>(p) + 1;
    switch (line[p]) {
      case '<':
        if (stage == 0) {
          clear(p);
          stage = 1;
        } else if (stage == 1) {
          take(r.elementText, p);
          clear(p);
          stage = 2;
        } else {  // dropped; the buffer goes on after it
          held.append(line.data() + start, p - start);
          start = p + 1;
        }
        break;
      case '>':
        if (stage == 1 && valCount == 0) {
          take(r.openName, p);
          nameClosed = true;
        } else if (stage == 2) {
          take(r.closeName, p);
        }
        clear(p);
        break;
      case '"':
        if (inQuotes) {
          if (!overflow) {
            r.attrEnd[valCount] = position;
            take(r.attrValue[valCount], p);
          }
          inQuotes = false;
        } else {
          inQuotes = true;
          if (!overflow) r.attrStart[valCount] = position;
        }
        clear(p);
        break;
      case '=':  // outside quotes
        if (valCount < ScanRecord::kMaxAttributes) {
          ++valCount;
          take(r.attrName[valCount], p);
        } else {
          overflow = true;
        }
        clear(p);
        break;
      default:  // a blank: kept in the buffer inside quotes and after the name
        if (!inQuotes && !nameClosed) {
          if (valCount == 0) take(r.openName, p);
          clear(p);
        }
        break;
    }
  }
  r.valCount = valCount;
  r.filled = valCount;
  return valCount;
}

const std::string& attributeValue(const ScanRecord& r, std::string_view name, int32_t valCount) {
  static const std::string kNone;
  for (int32_t i = 1; i <= valCount; ++i) {
    checkAttributeIndex(i);
    if (r.attrName[i] == name) return r.attrValue[i];
  }
  return kNone;
}

std::string withAttributeValue(const ScanRecord& r, std::string_view line, std::string_view name,
                               int32_t valCount, std::string_view value) {
  for (int32_t i = 1; i <= valCount; ++i) {
    checkAttributeIndex(i);
    if (r.attrName[i] != name) continue;
    const size_t head = std::min(static_cast<size_t>(std::max(r.attrStart[i], 0)), line.size());
    const size_t tail = std::min(static_cast<size_t>(std::max(r.attrEnd[i] - 1, 0)), line.size());
    std::string result(line.substr(0, head));
    result.append(value);
    result.append(line.substr(tail));
    return result;
  }
  return std::string(line);
}

int32_t lastNumber(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (isDigit(c)) {
      digits.push_back(c);
    } else {
      digits.clear();
    }
  }
  return common::readNumber(digits);
}

std::string referenceKind(std::string_view text) {
  std::string ref;
  for (char c : text) {
    if (isDigit(c)) break;
    if (c != ' ') ref.push_back(c);
  }
  return ref;
}

int32_t registerNumber(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (isDigit(c)) digits.push_back(c);
  }
  return common::readNumber(digits);
}

std::string arrayElementType(std::string_view typeText) {
  std::string buffer;
  for (char c : typeText) {
    if (c == ']' || c == ' ') {
      buffer.clear();
    } else {
      buffer.push_back(c);
    }
  }
  return buffer;
}

int32_t arrayLowBound(std::string_view typeText) {
  std::string buffer;
  for (char c : typeText) {
    if (c == '[') {
      buffer.clear();
    } else if (c == '.') {
      return common::readNumber(buffer);
    } else {
      buffer.push_back(c);
    }
  }
  return 0;
}

int32_t arrayHighBound(std::string_view typeText) {
  std::string buffer;
  for (char c : typeText) {
    if (c == '.') {
      buffer.clear();
    } else if (c == ']') {
      return common::readNumber(buffer);
    } else {
      buffer.push_back(c);
    }
  }
  return 0;
}

}  // namespace trevanta
