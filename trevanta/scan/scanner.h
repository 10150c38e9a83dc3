// The line scanner over the project exchange file. The project is never
// parsed as a tree: every pass reads one line at a time and cuts it into the
// element name, the attributes with the positions of their quotes, the text
// after the first tag and the name of the second tag. The rules are exact,
// odd corners included: the passes compare these pieces with fixed names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace trevanta {

/// The pieces of the line scanned last.
struct ScanRecord {
  static constexpr int kMaxAttributes = 500;

  int32_t valCount = 0;
  std::string openName;
  std::array<std::string, kMaxAttributes + 1> attrName;
  std::array<std::string, kMaxAttributes + 1> attrValue;
  std::array<int32_t, kMaxAttributes + 1> attrStart{};
  std::array<int32_t, kMaxAttributes + 1> attrEnd{};
  std::string elementText;
  std::string closeName;

  /// How many attribute slots the previous line filled (cleared next time).
  int32_t filled = 0;
  std::string buffer;
};

/// Scans `line` into `record` and returns the number of attributes found.
/// Attributes after the 500th are not stored; the count stays 500.
int32_t scanLine(ScanRecord& record, std::string_view line);

/// The value of the first of attributes 1..valcount named `name` (case
/// counts); empty when none is. It stands in `record` until the next scan.
const std::string& attributeValue(const ScanRecord& record, std::string_view name,
                                  int32_t valCount);

/// `line` (the line scanned last) with the value of attribute `name`
/// replaced by `value`; unchanged when no attribute has that name.
std::string withAttributeValue(const ScanRecord& record, std::string_view line,
                               std::string_view name, int32_t valCount, std::string_view value);

/// The number formed by the last run of decimal digits (%MW100 gives 100,
/// 100% gives 0).
int32_t lastNumber(std::string_view text);

/// The reference kind in front of a register number (" %IW 7" gives "%IW").
std::string referenceKind(std::string_view text);

/// All decimal digits of the text read as one number (4x0101 gives 40101).
int32_t registerNumber(std::string_view text);

/// The element type of an array type text (ARRAY[1..10] OF INT gives INT).
std::string arrayElementType(std::string_view typeText);
/// The lower bound of an array type text (ARRAY[-5..5] OF WORD gives -5).
int32_t arrayLowBound(std::string_view typeText);
/// The upper bound of an array type text (ARRAY[1..10] OF INT gives 10).
int32_t arrayHighBound(std::string_view typeText);

}  // namespace trevanta
