// Peer Cop and Ethernet checks of the second pass.
#include <string>

#include "common/number.h"
#include "common/text.h"
#include "trevanta/conversion.h"
#include "trevanta/passes/second_pass.h"
#include "trevanta/registers/register_map.h"

namespace trevanta {
namespace {

using common::readNumber;

void note(Conversion& run, const std::string& text) { run.files.notes.line(text); }

void specificHeader(Conversion& run, const char* title) {
  note(run, "");
  note(run, title);
  note(run, " Node  BIN/BCD   Words    Reference   BlockStart");
  note(run, " ----  -------   -----   -----------  ----------");
}

// The Reference column pads the entry's own field: later phases read it so.
void specificRow(Conversion& run, int32_t node, PeerCopEntry& entry) {
  note(run, "  " + common::spacePadded(node, 2) + "     " + binBcdLabel(entry.BinBcd) + "       " +
                common::spacePadded(entry.Words, 2) + "     " +
                common::SPACEPAD(entry.Reference, 3) + common::spacePadded(entry.Register, 6) +
                "    " + common::spacePadded(entry.BlockStart, 4));
}

void globalInputRow(Conversion& run, int32_t node, int32_t k, GlobalInputField& field) {
  note(run, "  " + common::spacePadded(node, 2) + "      " + std::to_string(k) + "       " +
                common::spacePadded(int64_t{field.Index} + 1, 2) + "     " +
                binBcdLabel(field.BinBcd) + "       " + common::spacePadded(field.Words, 2) +
                "      " + common::SPACEPAD(field.Reference, 3) +
                common::spacePadded(field.Register, 6) + "      " +
                common::spacePadded(field.BlockStart, 4));
}

void globalOutputRow(Conversion& run, PeerCopEntry& entry) {
  note(run, "     " + binBcdLabel(entry.BinBcd) + "       " + common::spacePadded(entry.Words, 2) +
                "     " + common::SPACEPAD(entry.Reference, 3) +
                common::spacePadded(entry.Register, 6) + "    " +
                common::spacePadded(entry.BlockStart, 4));
}

std::string attribute(const Conversion& run, int position) { return run.scan.attrValue[position]; }

// A specific input or output line: the entry of the next node. Lines beyond
// node 64 cannot exist on Modbus Plus and are ignored.
void specificEntry(Conversion& run, SecondPassState& pass, bool input) {
  if (pass.entry >= kMaxNode) return;
  NomHead& head = run.plant.heads[pass.head];
  const int32_t node = ++pass.entry;
  PeerCopEntry& entry = input ? head.SpecificIn[node] : head.SpecificOut[node];
  entry.BinBcd = readNumber(attribute(run, 1));
  entry.Words = readNumber(attribute(run, 2));
  entry.Reference = EXTRACTREF(attribute(run, 3));
  entry.Register = EXTRACTREG(attribute(run, 3));
  if (!isValid(entry)) return;
  int64_t& offset = input ? pass.inputOffset : pass.outputOffset;
  (input ? head.SpecificInBlockCount : head.SpecificOutBlockCount) += entry.Words;
  entry.BlockStart = offset;
  offset += entry.Words;
  specificRow(run, node, entry);
  (input ? pass.specificInPrinted : pass.specificOutPrinted) = true;
}

void matchHeads(Conversion& run, SecondPassState& pass) {
  pass.headMatched = false;
  pass.globalInPrinted = false;
  const std::string link = attribute(run, 6);
  for (int32_t h = 0; h <= run.plant.heads.nomCount; ++h) {
    NomHead& head = run.plant.heads[h];
    if (head.topoaddress.empty() ||
        link.compare(0, head.topoaddress.size(), head.topoaddress) != 0) {
      continue;
    }
    pass.inputOffset = pass.globalOffset = pass.outputOffset = 0;
    pass.head = h;
    pass.headMatched = true;
    note(run, "--------------  Peer Cop  for Head(" + std::to_string(h) + ") Slot " +
                  std::to_string(head.position) + " --------------");
    head.Name = attribute(run, 1);
    head.TimeValue = readNumber(attribute(run, 2));
    head.InputFallBackMode = readNumber(attribute(run, 3));
    head.MaintainInputs = head.InputFallBackMode;
    note(run, "               Name = '" + head.Name + "'");
    note(run, "          TimeValue = " + std::to_string(head.TimeValue));
    note(run, "  InputFallBackMode = " + std::to_string(head.InputFallBackMode));
  }
}

void ethernetLine(Conversion& run, SecondPassState& pass) {
  const ScanRecord& r = run.scan;
  if (r.openname == "ethernet" &&
      GETLINEELEMENT(r, "networkCatKey", r.valcount) == "Network_Ethernet_Quantum") {
    pass.ethernetName = GETLINEELEMENT(r, "name", r.valcount);
  } else if (r.openname == "/ethernet") {
    pass.ethernetName.clear();
  }
  if (r.openname != "IOSLine" || pass.ethernetName.empty()) return;
  const int32_t reads = readNumber(GETLINEELEMENT(r, "RDCount", r.valcount));
  if (reads >= 1) {
    run.registers.reserveReferences(GETLINEELEMENT(r, "RDMaster", r.valcount),
                                    pass.ethernetName + " I/O Scanner Read", reads);
  }
  const int32_t writes = readNumber(GETLINEELEMENT(r, "WRCount", r.valcount));
  if (writes >= 1) {
    run.registers.reserveReferences(GETLINEELEMENT(r, "WRMaster", r.valcount),
                                    pass.ethernetName + " I/O Scanner Write", writes);
  }
}

void globalInputLine(Conversion& run, SecondPassState& pass) {
  // Sub-field lines of a node beyond node 64 are ignored with it, and so
  // are sub-fields beyond the eighth.
  if (pass.entry > kMaxNode || pass.subField >= kMaxSubField) return;
  GlobalInputNode& node = run.plant.heads[pass.head].GlobalIn[pass.entry];
  const int32_t k = ++pass.subField;
  GlobalInputField& field = node.SubField[k];
  field.BinBcd = readNumber(attribute(run, 1));
  field.Words = readNumber(attribute(run, 2));
  field.Index = readNumber(attribute(run, 3));
  field.Reference = EXTRACTREF(attribute(run, 4));
  field.Register = EXTRACTREG(attribute(run, 4));
  const int64_t extent = int64_t{field.Index} + field.Words;
  if (isValid(field) && extent > node.Words) node.Words = extent;
}

void globalInputEnd(Conversion& run, SecondPassState& pass) {
  if (pass.entry > kMaxNode) return;
  NomHead& head = run.plant.heads[pass.head];
  GlobalInputNode& node = head.GlobalIn[pass.entry];
  head.GlobalInBlockCount += node.Words;
  node.BlockStart = pass.globalOffset;
  pass.globalOffset += node.Words;
  for (int32_t k = 1; k <= kMaxSubField; ++k) {
    GlobalInputField& field = node.SubField[k];
    if (!isValid(field)) continue;
    field.BlockStart = field.Index + node.BlockStart;
    globalInputRow(run, pass.entry, k, field);
    pass.globalInPrinted = true;
  }
}

void globalOutputLine(Conversion& run, SecondPassState& pass) {
  if (!pass.globalInPrinted) {
    note(run, " ----------------- No GLobal Data Input Entries -----------------");
  }
  note(run, "");
  note(run, " +++++++++  Global Data Output Table  +++++++++++");
  note(run, "   BIN/BCD   Words    Reference    BlockStart");
  note(run, "   -------   -----   -----------   ----------");
  NomHead& head = run.plant.heads[pass.head];
  PeerCopEntry& out = head.GlobalOut;
  const std::string reference = attribute(run, 3);
  out.BinBcd = readNumber(attribute(run, 1));
  out.Words = readNumber(attribute(run, 2));
  out.Reference = reference.substr(0, 3);
  out.Register = readNumber(reference.size() > 3 ? reference.substr(3) : std::string());
  if (isValid(out)) {
    head.GlobalOutBlockCount += out.Words;
    out.BlockStart = pass.outputOffset;
    pass.outputOffset += out.Words;
    globalOutputRow(run, out);
  } else {
    note(run, " ------  No GLobal Data Output Entries ------");
  }
  note(run, "");
}

}  // namespace

void PEERCOP_LINE(Conversion& run, SecondPassState& pass, std::string_view /*line*/) {
  const std::string& name = run.scan.openname;
  if (name == "comm") pass.state = 100;
  if (pass.state < 100) return;
  if (name == "/comm") pass.state = 0;
  ethernetLine(run, pass);
  if (name == "modbus" && attribute(run, 4) == "NetworkFamily_ModbusPlus_Quantum") {
    matchHeads(run, pass);
  }
  if (!pass.headMatched) return;
  NomHead& head = run.plant.heads[pass.head];
  if (name == "comment") {
    head.Comment = attribute(run, 1);
    if (!head.Comment.empty()) note(run, "            Comment = '" + head.Comment + "'");
  } else if (name == "sqArrayInput") {
    pass.entry = 0;
    pass.specificInPrinted = false;
    specificHeader(run, " +++++++++++  Specific Inputs Table  +++++++++++");
  } else if (name == "sqLineInput") {
    specificEntry(run, pass, true);
  } else if (name == "sqArrayOutput") {
    pass.entry = 0;
    pass.specificOutPrinted = false;
    if (!pass.specificInPrinted) note(run, " ------- No Specific Data Input Entries --------");
    specificHeader(run, " +++++++++++  Specific Outputs Table  ++++++++++");
  } else if (name == "sqLineOutput") {
    specificEntry(run, pass, false);
  } else if (name == "globalQuantum") {
    if (!pass.specificOutPrinted) note(run, " ------- No Specific Data Output Entries -------");
    pass.entry = 0;
    note(run, "");
    note(run, " ++++++++++++++++++  Global Data Inputs Table  ++++++++++++++++++");
    note(run, " Node  SubField  Index  BIN/BCD   Words    Reference   BlockStart");
    note(run, " ----  --------  -----  -------   -----   -----------  ----------");
  } else if (name == "gqArrayInput") {
    ++pass.entry;
    pass.subField = 0;
    if (pass.entry <= kMaxNode) head.GlobalIn[pass.entry].Words = 0;
  } else if (name == "gqLineInput") {
    globalInputLine(run, pass);
  } else if (name == "/gqArrayInput") {
    globalInputEnd(run, pass);
  } else if (name == "gqOutput") {
    globalOutputLine(run, pass);
  }
}

}  // namespace trevanta
