#include "trevanta/scan/scanner.h"

#include "common/fatal.h"
#include "common/number.h"

namespace trevanta {
namespace {

// Characters that the scanner acts on; every other character, tab included,
// goes to the work buffer. Runs of them are skipped at once.
struct SpecialChars {
  std::array<bool, 256> is{};
  constexpr SpecialChars() { is['<'] = is['>'] = is['"'] = is['='] = is[' '] = true; }
};
constexpr SpecialChars kSpecial;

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
  auto take = [&](std::string& field) {
    if (held.empty()) {
      field.assign(line.data() + start, p - start);
    } else {
      field.assign(held);
      field.append(line.data() + start, p - start);
    }
  };
  auto clear = [&] {
    held.clear();
    start = p + 1;
  };
  for (; p < n; ++p) {
    while (p < n && !kSpecial.is[static_cast<unsigned char>(line[p])]) ++p;
    if (p == n) break;
    const int32_t position = static_cast<int32_t>(p) + 1;
    switch (line[p]) {
      case '<':
        if (stage == 0) {
          clear();
          stage = 1;
        } else if (stage == 1) {
          take(r.elementText);
          clear();
          stage = 2;
        } else {  // dropped; the buffer goes on after it
          held.append(line.data() + start, p - start);
          start = p + 1;
        }
        break;
      case '>':
        if (stage == 1 && valCount == 0) {
          take(r.openName);
          nameClosed = true;
        } else if (stage == 2) {
          take(r.closeName);
        }
        clear();
        break;
      case '"':
        if (inQuotes) {
          if (!overflow) {
            r.attrEnd[valCount] = position;
            take(r.attrValue[valCount]);
          }
          inQuotes = false;
        } else {
          inQuotes = true;
          if (!overflow) r.attrStart[valCount] = position;
        }
        clear();
        break;
      case '=':
        if (valCount < ScanRecord::kMaxAttributes) {
          ++valCount;
          take(r.attrName[valCount]);
        } else {
          overflow = true;
        }
        clear();
        break;
      default:  // a blank: kept in the buffer inside quotes and after the name
        if (!inQuotes && !nameClosed) {
          if (valCount == 0) take(r.openName);
          clear();
        }
        break;
    }
  }
  r.valCount = valCount;
  r.filled = valCount;
  return valCount;
}

std::string attributeValue(const ScanRecord& r, std::string_view name, int32_t valCount) {
  for (int32_t i = 1; i <= valCount; ++i) {
    checkAttributeIndex(i);
    if (r.attrName[i] == name) return r.attrValue[i];
  }
  return {};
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
