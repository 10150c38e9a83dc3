// Fuzz target: the line scanner and its helpers on every line of the input,
// as a pass hands them the lines of a project file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/fatal.h"
#include "common/number.h"
#include "trevanta/scan/scanner.h"

namespace {

using namespace trevanta;

void exerciseScanner(ScanRecord& record, std::string_view line) {
  const int32_t count = scanLine(record, line);
  if (count < 0 || count > ScanRecord::kMaxAttributes) __builtin_trap();
  for (int32_t i = 1; i <= count; ++i) {
    // Looking an attribute up and replacing it take time in proportion to
    // the line; a pass does it for a few names. Done for the first, second,
    // middle and last attribute, an input costs time in proportion to its
    // length, however many attributes its lines hold.
    const std::string& name = record.attrName[i];
    const std::string& value = record.attrValue[i];
    if (i <= 2 || i == (count + 1) / 2 || i == count) {
      attributeValue(record, name, count);
      withAttributeValue(record, line, name, count, "72");
    }
    lastNumber(value);
    referenceKind(value);
    registerNumber(value);
    arrayElementType(value);
    arrayLowBound(value);
    arrayHighBound(value);
    common::readNumber(value);
  }
  // A count beyond this line's attributes, as a caller may pass one.
  try {
    attributeValue(record, "name", count + 1);
    withAttributeValue(record, line, "name", count + 1, "");
  } catch (const common::FatalError&) {
    // Beyond the table's bound: the fatal report, as intended.
  }
  for (std::string_view text : {line, std::string_view(record.elementText)}) {
    lastNumber(text);
    referenceKind(text);
    registerNumber(text);
    arrayElementType(text);
    arrayLowBound(text);
    arrayHighBound(text);
    common::readNumber(text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // One record for all lines, as in a pass: each scan clears what the line
  // before left.
  auto record = std::make_unique<ScanRecord>();
  size_t start = 0;
  while (start <= text.size()) {
    size_t stop = text.find('\n', start);
    if (stop == std::string_view::npos) stop = text.size();
    exerciseScanner(*record, text.substr(start, stop - start));
    start = stop + 1;
  }
  return 0;
}
