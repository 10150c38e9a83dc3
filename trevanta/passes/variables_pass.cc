// Variables and program sections checks of the second pass: the sizes of
// the project's data types, the registers of located %MW variables and every
// %MW that a program section names.
#include <optional>
#include <string>

#include "common/number.h"
#include "common/text.h"
#include "trevanta/passes/second_pass.h"

namespace trevanta {
namespace {

using enum SecondPassRegion;
constexpr int kSectionColumn = 14;

void dataTypeLine(SecondPass& pass) {
  const ScanRecord& r = pass.scan;
  TypeTable& types = pass.types;
  if (r.openName == "array" && r.closeName == "/array") {
    // An array of a type the table does not hold stays unknown, as its
    // name is without a row.
    const TypeSize size = typeSize(types, r.elementText);
    if (size.known || size.bytes > 0) {
      addType(types, pass.ddtName, size.bytes, size.wordAligned, size.known);
    }
  } else if (r.openName == "structure") {
    pass.region = Structure;
    pass.structure = StructureSize();
  } else if (pass.region == Structure && r.openName == "variables") {
    // A member counts at its opening line, whether or not its closing tag
    // stands there too (members with a comment are written over lines).
    pass.structure.addMember(typeSize(types, r.attrValue[2]));
  } else if (r.openName == "/structure") {
    if (pass.region == Structure) {
      const TypeSize size = pass.structure.size();
      addType(types, pass.ddtName, size.bytes, size.wordAligned, size.known);
    }
    pass.region = DdtSource;
  }
}

// A located %MW variable of the data block reserves the words of its type
// that no earlier use holds (an alias of another variable keeps the words
// it shares with it). It counts at its opening line: variables with a
// comment are written over lines. A type whose size cannot be known
// reserves what is known of it, at least its first word, and the review
// lists it.
void locatedVariable(SecondPass& pass) {
  const ScanRecord& r = pass.scan;
  if (r.attrName[3] != "topologicalAddress") return;
  const std::optional<int64_t> first = locatedFirstWord(r.attrValue[3]);
  if (!first) return;
  const TypeSize size = typeSize(pass.types, r.attrValue[2]);
  pass.registers.reserveFree("Located variable: " + r.attrValue[1], *first, locatedWords(size));
  if (!size.known) {
    pass.remarks.push_back(
        {r.attrValue[1], pass.lineNumber, r.attrValue[2] + " at " + r.attrValue[3],
         "size unknown: the words after %MW" + std::to_string(*first) + " may be the project's",
         AttentionKind::NotRead});
  }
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
