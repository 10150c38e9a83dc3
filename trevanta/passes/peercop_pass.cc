// Peer Cop and Ethernet checks of the second pass.
#include <string>

#include "common/number.h"
#include "common/text.h"
#include "trevanta/passes/second_pass.h"

namespace trevanta {
namespace {

using common::readNumber;

void note(SecondPass& pass, const std::string& text) { pass.notes.line(text); }

void specificHeader(SecondPass& pass, const char* title) {
  note(pass, "");
  note(pass, title);
  note(pass, " Node  BIN/BCD   Words    Reference   BlockStart");
  note(pass, " ----  -------   -----   -----------  ----------");
}

// The Reference column pads the entry's own field: later steps read it so.
void specificRow(SecondPass& pass, int32_t node, PeerCopEntry& entry) {
  note(pass, "  " + common::spacePadded(node, 2) + "     " + binBcdLabel(entry.binBcd) + "       " +
                 common::spacePadded(entry.words, 2) + "     " +
                 common::spacePad(entry.reference, 3) +
                 common::spacePadded(entry.registerNumber, 6) + "    " +
                 common::spacePadded(entry.blockStart, 4));
}

// The index counts from 0 and is shown from 1; widening to 64 bits keeps the + 1 from overflowing.
// Like specificRow, this pads the stored reference itself, so later comparisons of a short kind
// such as %M have to allow for a blank.
void globalInputRow(SecondPass& pass, int32_t node, int32_t k, GlobalInputField& field) {
  note(pass, "  " + common::spacePadded(node, 2) + "      " + std::to_string(k) + "       " +
                 common::spacePadded(int64_t{field.index} + 1, 2) + "     " +
                 binBcdLabel(field.binBcd) + "       " + common::spacePadded(field.words, 2) +
                 "      " + common::spacePad(field.reference, 3) +
                 common::spacePadded(field.registerNumber, 6) + "      " +
                 common::spacePadded(field.blockStart, 4));
}

void globalOutputRow(SecondPass& pass, PeerCopEntry& entry) {
  note(pass, "     " + binBcdLabel(entry.binBcd) + "       " + common::spacePadded(entry.words, 2) +
                 "     " + common::spacePad(entry.reference, 3) +
                 common::spacePadded(entry.registerNumber, 6) + "    " +
                 common::spacePadded(entry.blockStart, 4));
}

// Takes the value by its place in the line, so callers depend on the order in which the attributes
// are written; attributeValue, used for Ethernet, looks them up by name.
std::string attribute(const SecondPass& pass, int position) {
  return pass.scan.attrValue[position];
}

// A specific input or output line: the entry of the next node. Lines beyond
// node 64 cannot exist on Modbus Plus and are ignored.
void specificEntry(SecondPass& pass, bool input) {
  if (pass.entry >= kMaxNode) return;
  NomHead& head = pass.heads[pass.head];
  // The node number is not read from the line: its place since the table's opening line gives it.
  // The third line is node 3, and invalid entries use up a number too.
  const int32_t node = ++pass.entry;
  PeerCopEntry& entry = input ? head.specificIn[node] : head.specificOut[node];
  entry.binBcd = readNumber(attribute(pass, 1));
  entry.words = readNumber(attribute(pass, 2));
  entry.reference = referenceKind(attribute(pass, 3));
  entry.registerNumber = registerNumber(attribute(pass, 3));
  entry.written = attribute(pass, 3);
  entry.line = pass.lineNumber;
  // An invalid entry stays stored but takes no block space and prints no row.
  if (!isValid(entry)) return;
  int64_t& offset = input ? pass.inputOffset : pass.outputOffset;
  (input ? head.specificInBlockCount : head.specificOutBlockCount) += entry.words;
  // Offsets count from 0 within the head's block. After an entry of 10 words at 0, the next valid
  // one starts at 10; the block layout later turns this into a register number.
  entry.blockStart = offset;
  offset += entry.words;
  specificRow(pass, node, entry);
  (input ? pass.specificInPrinted : pass.specificOutPrinted) = true;
}

void matchHeads(SecondPass& pass) {
  // Cleared first, so the tables of a network that no head serves are skipped until a later
  // network matches.
  pass.headMatched = false;
  pass.globalInPrinted = false;
  const std::string link = attribute(pass, 6);
  // Runs over entry 0 and one entry for each NOM module. There is no early exit: each matching
  // head gets the name and settings, and the last match receives the table lines that follow.
  for (int32_t h = 0; h <= pass.heads.nomCount; ++h) {
    NomHead& head = pass.heads[h];
    // The link has to begin with the head's address: 1.4 accepts 1.4.2 and rejects 1.5.2. An empty
    // address is a prefix of every link and would match all networks.
    if (head.topoAddress.empty() ||
        link.compare(0, head.topoAddress.size(), head.topoAddress) != 0) {
      continue;
    }
    pass.inputOffset = pass.globalOffset = pass.outputOffset = 0;
    pass.head = h;
    pass.headMatched = true;
    note(pass, "--------------  Peer Cop  for Head(" + std::to_string(h) + ") Slot " +
                   std::to_string(head.position) + " --------------");
    head.name = attribute(pass, 1);
    head.timeValue = readNumber(attribute(pass, 2));
    head.inputFallBackMode = readNumber(attribute(pass, 3));
    head.maintainInputs = head.inputFallBackMode;
    note(pass, "               Name = '" + head.name + "'");
    note(pass, "          TimeValue = " + std::to_string(head.timeValue));
    note(pass, "  InputFallBackMode = " + std::to_string(head.inputFallBackMode));
  }
}

void ethernetLine(SecondPass& pass) {
  const ScanRecord& r = pass.scan;
  // The name doubles as a flag: IOSLine lines reserve registers only while it is set, which lasts
  // from the opening line of a Quantum Ethernet network to the closing tag.
  if (r.openName == "ethernet" &&
      attributeValue(r, "networkCatKey", r.valCount) == "Network_Ethernet_Quantum") {
    pass.ethernetName = attributeValue(r, "name", r.valCount);
  } else if (r.openName == "/ethernet") {
    pass.ethernetName.clear();
  }
  if (r.openName != "IOSLine" || pass.ethernetName.empty()) return;
  const int32_t reads = readNumber(attributeValue(r, "RDCount", r.valCount));
  if (reads >= 1) {
    pass.registers.reserveReferences(attributeValue(r, "RDMaster", r.valCount),
                                     pass.ethernetName + " I/O Scanner Read", reads);
  }
  const int32_t writes = readNumber(attributeValue(r, "WRCount", r.valCount));
  if (writes >= 1) {
    pass.registers.reserveReferences(attributeValue(r, "WRMaster", r.valCount),
                                     pass.ethernetName + " I/O Scanner Write", writes);
  }
}

void globalInputLine(SecondPass& pass) {
  // Sub-field lines of a node beyond node 64 are ignored with it, and so
  // are sub-fields beyond the eighth.
  if (pass.entry > kMaxNode || pass.subField >= kMaxSubField) return;
  GlobalInputNode& node = pass.heads[pass.head].globalIn[pass.entry];
  const int32_t k = ++pass.subField;
  GlobalInputField& field = node.subField[k];
  field.binBcd = readNumber(attribute(pass, 1));
  field.words = readNumber(attribute(pass, 2));
  field.index = readNumber(attribute(pass, 3));
  field.reference = referenceKind(attribute(pass, 4));
  field.registerNumber = registerNumber(attribute(pass, 4));
  field.written = attribute(pass, 4);
  field.line = pass.lineNumber;
  // The node needs room up to its furthest sub-field, not the sum of them. Index 0 with 4 words
  // and index 6 with 2 words give extents 4 and 8, so the node takes 8 words, gap included.
  const int64_t extent = int64_t{field.index} + field.words;
  if (isValid(field) && extent > node.words) node.words = extent;
}

void globalInputEnd(SecondPass& pass) {
  if (pass.entry > kMaxNode) return;
  NomHead& head = pass.heads[pass.head];
  GlobalInputNode& node = head.globalIn[pass.entry];
  // Done at the closing line because the node's size is final only after its last sub-field.
  head.globalInBlockCount += node.words;
  node.blockStart = pass.globalOffset;
  pass.globalOffset += node.words;
  for (int32_t k = 1; k <= kMaxSubField; ++k) {
    GlobalInputField& field = node.subField[k];
    if (!isValid(field)) continue;
    // In a node that starts at 20, the sub-field with index 6 starts at 26.
    field.blockStart = field.index + node.blockStart;
    globalInputRow(pass, pass.entry, k, field);
    pass.globalInPrinted = true;
  }
}

void globalOutputLine(SecondPass& pass) {
  if (!pass.globalInPrinted) {
    note(pass, " ----------------- No GLobal Data Input Entries -----------------");
  }
  note(pass, "");
  note(pass, " +++++++++  Global Data Output Table  +++++++++++");
  note(pass, "   BIN/BCD   Words    Reference    BlockStart");
  note(pass, "   -------   -----   -----------   ----------");
  NomHead& head = pass.heads[pass.head];
  PeerCopEntry& out = head.globalOut;
  const std::string reference = attribute(pass, 3);
  out.binBcd = readNumber(attribute(pass, 1));
  out.words = readNumber(attribute(pass, 2));
  out.reference = reference.substr(0, 3);
  // The text is split after three characters, so %MW120 gives %MW and 120. Calling substr(3) on a
  // text shorter than that would throw, hence the size test.
  out.registerNumber = readNumber(reference.size() > 3 ? reference.substr(3) : std::string());
  out.written = reference;
  out.line = pass.lineNumber;
  if (isValid(out)) {
    head.globalOutBlockCount += out.words;
    // Continues after the specific outputs: if they took 40 words, this block starts at offset 40.
    out.blockStart = pass.outputOffset;
    pass.outputOffset += out.words;
    globalOutputRow(pass, out);
  } else {
    note(pass, " ------  No GLobal Data Output Entries ------");
  }
  note(pass, "");
}

}  // namespace

void readPeerCopLine(SecondPass& pass) {
  const std::string_view name = pass.scan.openName;
  if (name == "comm") pass.region = SecondPassRegion::Communication;
  // Regions compare by number, so these checks run from the comm line on, pause while the region
  // is Outside, and run again in the data type, data block and program regions.
  if (pass.region < SecondPassRegion::Communication) return;
  if (name == "/comm") pass.region = SecondPassRegion::Outside;
  // Called before the head test below, since Ethernet networks need no matching head.
  ethernetLine(pass);
  if (name == "modbus" && attribute(pass, 4) == "NetworkFamily_ModbusPlus_Quantum") {
    matchHeads(pass);
  }
  if (!pass.headMatched) return;
  NomHead& head = pass.heads[pass.head];
  if (name == "comment") {
    head.comment = attribute(pass, 1);
    if (!head.comment.empty()) note(pass, "            Comment = '" + head.comment + "'");
  } else if (name == "sqArrayInput") {
    // The same counter numbers the nodes of all three tables, so each table restarts it.
    pass.entry = 0;
    pass.specificInPrinted = false;
    specificHeader(pass, " +++++++++++  Specific Inputs Table  +++++++++++");
  } else if (name == "sqLineInput") {
    specificEntry(pass, true);
  } else if (name == "sqArrayOutput") {
    pass.entry = 0;
    pass.specificOutPrinted = false;
    // Whether the inputs table stayed empty is known only once the next table opens, so its notice
    // is written here.
    if (!pass.specificInPrinted) note(pass, " ------- No Specific Data Input Entries --------");
    specificHeader(pass, " +++++++++++  Specific Outputs Table  ++++++++++");
  } else if (name == "sqLineOutput") {
    specificEntry(pass, false);
  } else if (name == "globalQuantum") {
    if (!pass.specificOutPrinted) note(pass, " ------- No Specific Data Output Entries -------");
    pass.entry = 0;
    note(pass, "");
    note(pass, " ++++++++++++++++++  Global Data Inputs Table  ++++++++++++++++++");
    note(pass, " Node  SubField  Index  BIN/BCD   Words    Reference   BlockStart");
    note(pass, " ----  --------  -----  -------   -----   -----------  ----------");
  } else if (name == "gqArrayInput") {
    // The count may run past kMaxNode here, and the sub-field and end lines test for that to skip
    // such nodes. specificEntry instead stops counting at the limit.
    ++pass.entry;
    pass.subField = 0;
    // globalInputLine only raises this value, so it has to start from 0.
    if (pass.entry <= kMaxNode) head.globalIn[pass.entry].words = 0;
  } else if (name == "gqLineInput") {
    globalInputLine(pass);
  } else if (name == "/gqArrayInput") {
    globalInputEnd(pass);
  } else if (name == "gqOutput") {
    globalOutputLine(pass);
  }
}

}  // namespace trevanta
