// Variables and program sections checks of the second pass: the sizes of
// the project's data types, the registers of located %MW variables and every
// %MW that a program section names.
#include <string>

#include "common/number.h"
#include "common/text.h"
#include "trevanta/passes/second_pass.h"

namespace trevanta {
namespace {

using enum SecondPassRegion;
constexpr int kSectionColumn = 14;

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// How many elements of which type row a type text stands for.
struct TypeUse {
  int64_t count = 1;
  int32_t row = 0;
};

// The elements of an array type text: high - low + 1, exact for any bounds.
int64_t elementCount(std::string_view type) {
  return int64_t{arrayHighBound(type)} - arrayLowBound(type) + 1;
}

TypeUse typeUse(TypeTable& types, std::string_view type) {
  if (startsWith(type, "ARRAY[")) {
    return {elementCount(type), findType(types, arrayElementType(common::upperCase(type)))};
  }
  return {1, findType(types, common::upperCase(type))};
}

// The bytes of `count` elements of type row `row`.
int64_t bytesOf(const TypeTable& types, int64_t count, int32_t row) {
  return common::saturatingMultiply(count, memberSize(types, row));
}

// Half of `bytes`, rounded to the nearest whole number, a half to the even
// neighbour: the words that `bytes` bytes take in %MW registers.
int64_t wordsOfBytes(int64_t bytes) {
  int64_t words = bytes / 2;  // toward zero
  if (bytes % 2 != 0 && words % 2 != 0) words += bytes < 0 ? -1 : 1;
  return words;
}

void dataTypeLine(SecondPass& pass) {
  const ScanRecord& r = pass.scan;
  TypeTable& types = pass.types;
  if (r.openName == "array" && r.closeName == "/array") {
    const std::string& text = r.elementText;
    const int64_t count = elementCount(text);
    const int32_t row = findType(types, arrayElementType(common::upperCase(text)));
    if (row >= 1)
      addType(types, pass.ddtName, bytesOf(types, count, row), types.rows[row].wordAligned);
  } else if (r.openName == "structure") {
    pass.region = Structure;
    pass.structureSize = 0;
    pass.firstMemberAligned.reset();
  } else if (pass.region == Structure && r.openName == "variables") {
    // A member counts at its opening line, whether or not its closing tag
    // stands there too (members with a comment are written over lines).
    const TypeUse use = typeUse(types, r.attrValue[2]);
    pass.structureSize =
        common::saturatingAdd(pass.structureSize, bytesOf(types, use.count, use.row));
    if (!pass.firstMemberAligned) pass.firstMemberAligned = types.rows[use.row].wordAligned;
  } else if (r.openName == "/structure") {
    if (pass.region == Structure) {
      // A structure without members is word-aligned.
      addType(types, pass.ddtName, pass.structureSize, pass.firstMemberAligned.value_or(true));
    }
    pass.region = DdtSource;
  }
}

// A located %MW variable of the data block reserves its words. It counts at
// its opening line: variables with a comment are written over lines.
void locatedVariable(SecondPass& pass) {
  const ScanRecord& r = pass.scan;
  if (r.attrName[3] != "topologicalAddress" ||
      !common::equalIgnoringCase(std::string_view(r.attrValue[3]).substr(0, 3), "%MW")) {
    return;
  }
  const int32_t first = common::readNumber(std::string_view(r.attrValue[3]).substr(3));
  const TypeUse use = typeUse(pass.types, r.attrValue[2]);
  const int64_t bytes = common::saturatingMultiply(pass.types.rows[use.row].size, use.count);
  pass.registers.reserve("Located variable: " + r.attrValue[1], first, wordsOfBytes(bytes));
}

void sectionHeader(SecondPass& pass) {
  const ScanRecord& r = pass.scan;
  if (r.openName != "identProgram" || r.attrValue[2] != "section" || r.attrValue[3] != "MAST" ||
      r.attrName[4] != "SectionOrder") {
    return;
  }
  std::string text = "  Found Section:  " + std::to_string(common::readNumber(r.attrValue[4]));
  text.append(kSectionColumn - text.size() % kSectionColumn, ' ');
  pass.console.line(text + r.attrValue[1]);
}

}  // namespace

void readVariablesLine(SecondPass& pass, std::string_view line) {
  const ScanRecord& r = pass.scan;
  const std::string_view name = r.openName;
  if (name == "DDTSource") {
    pass.region = DdtSource;
    pass.ddtName = common::upperCase(r.attrValue[1]);
  }
  if (pass.region >= DdtSource) dataTypeLine(pass);
  if (name == "/DDTSource") pass.region = Outside;
  if (name == "dataBlock") pass.region = DataBlock;
  if (pass.region == DataBlock && name == "variables") locatedVariable(pass);
  if (name == "/dataBlock") pass.region = Outside;
  if (name == "program") pass.region = Program;
  if (pass.region == Program) {
    sectionHeader(pass);
    // The owner name is made only for the lines that name a %MW word.
    if (common::findIgnoringCase(line, "%MW") != std::string_view::npos) {
      pass.registers.reserveReferences(line, "Program Section: " + r.attrValue[1], 1);
    }
  }
  if (name == "/program") pass.region = Outside;
}

}  // namespace trevanta
