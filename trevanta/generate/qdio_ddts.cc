/*
 * Writes, as lines of project exchange XML, the structure and array types that the converted
 * project uses and then the variables declared with them, filled with a head's or rack's values.
 * Small helpers each emit an opening tag, a one-line member or a closing tag, and the public
 * writers chain them. No document is kept in memory: the lines go straight to the sink, so the
 * order of calls is the order in the file and an opened element stays open until its closing
 * helper is called. The member names given initial values in the second half must match those
 * declared in the first.
 */
#include "trevanta/generate/qdio_ddts.h"

#include <array>
#include <string>
#include <string_view>

#include "common/devconf.h"
#include "trevanta/generate/source_text.h"
#include "trevanta/model/qdio_types.h"

namespace trevanta {
namespace {

using common::LineSink;

// Leaves the DDTSource element open for closeSource to end. The stamp is fixed text passed by each
// type writer, not the current time, so the types come out the same on every run.
void openSource(LineSink& out, std::string_view type, std::string_view stamp) {
  out.line(joinText(
      {"\t<DDTSource DDTName=\"", type, "\" version=\"1.01\" dateTime=\"dt#", stamp, "\">"}));
  out.line("\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>");
}

void closeSource(LineSink& out) { out.line("\t</DDTSource>"); }

// Returns the tag without ending the line, so that plain() can close the element on the same line
// while the other writers put content below it.
std::string memberOpen(std::string_view member, std::string_view type) {
  return joinText({"\t\t\t<variables name=\"", member, "\" typeName=\"", type, "\">"});
}

void memberClose(LineSink& out) { out.line("\t\t\t</variables>"); }

// A structure member without content: one line.
void plain(LineSink& out, std::string_view member, std::string_view type) {
  out.line(memberOpen(member, type) + "</variables>");
}

void commentLine(LineSink& out, std::string_view text) {
  out.line(joinText({"\t\t\t\t<comment>", text, "</comment>"}));
}

void commented(LineSink& out, std::string_view member, std::string_view type,
               std::string_view comment) {
  out.line(memberOpen(member, type));
  commentLine(out, comment);
  memberClose(out);
}

// A BOOL member naming one bit of the flags word written before it.
void flagBit(LineSink& out, std::string_view member, char bit) {
  out.line(memberOpen(member, "BOOL"));
  // The view is built from the address and length 1 because a single char has no terminating zero.
  out.line(joinText({"\t\t\t\t<attribute name=\"ExtractBit\" value=\"", std::string_view(&bit, 1),
                     "\"></attribute>"}));
  memberClose(out);
}

// One of the health block's freshness bitmaps: a bit per Modbus Plus node,
// 16 nodes per element.
void nodeBitmap(LineSink& out, std::string_view member) {
  // "Nodes 48..31" is the established text of the third element; keep it.
  static constexpr std::string_view kNodes[] = {"Nodes 16..1", "Nodes 32..17", "Nodes 48..31",
                                                "Nodes 64..49"};
  // Four INTs of 16 bits cover 64 nodes. Node 20, for example, is word (20 - 1) / 16 = 1, bit 19
  // mod 16 = 3, so it falls in element [1], described as "Nodes 32..17".
  out.line(memberOpen(member, "ARRAY[0..3] OF INT"));
  commentLine(out, "Bitmap");
  char index = '0';
  for (std::string_view nodes : kNodes) {
    out.line(
        joinText({"\t\t\t\t<instanceElementDesc name=\"[", std::string_view(&index, 1), "]\">"}));
    out.line(joinText({"\t\t\t\t\t<comment>", nodes, "</comment>"}));
    out.line("\t\t\t\t</instanceElementDesc>");
    // Steps through the characters '0' to '3'; a single character can serve as the index only up
    // to element 9.
    ++index;
  }
  memberClose(out);
}

// Pairs with closeStructure, which ends the structure and its source together.
void openStructure(LineSink& out, std::string_view type, std::string_view stamp) {
  openSource(out, type, stamp);
  out.line("\t\t<structure>");
}

void closeStructure(LineSink& out) {
  out.line("\t\t</structure>");
  closeSource(out);
}

}  // namespace

void writeHvx6ConfigType(LineSink& out) {
  openStructure(out, "HVX6_Config", "2025-01-28-14:25:32");
  commented(out, "HVX6_IPaddress", "string[16]", "Form 192.168.10.xx");
  commented(out, "OutboundRoute", "string[10]", "Usually '0.0.3'");
  commented(out, "MaintainInputs", "BOOL", "1=Yes, 0=Zero on comms loss (PEER COP Only)");
  commented(out, "Orig_Slot", "INT", "CPU Rack Slot number of original MB+ port");
  commented(out, "Clear_Stats", "BOOL", "Rising Edge Resets Stats to zero");
  closeStructure(out);
}

void writeHvx6HealthType(LineSink& out) {
  openStructure(out, "HVX6_Health", "2024-07-08-08:59:11");
  // The order and sizes here fix the word offsets kHealth...Word in the header: three bitmaps of 4
  // words at 0, 4 and 8, then WatchdogTick at 12. Moving a member means changing those constants
  // too.
  nodeBitmap(out, "GlobalInput");
  nodeBitmap(out, "SpecificOutput");
  nodeBitmap(out, "SpecificInput");
  commented(out, "WatchdogTick", "INT", "MSB is MB+ Status, LSB is Tick");
  closeStructure(out);
}

void writeQdioConfigType(LineSink& out) {
  openStructure(out, "QDIO_Config", "2024-09-13-14:37:05");
  commented(out, "TargetDrop", "INT", "QDIO Rack MB+ Node");
  commented(out, "HoldUp", "INT", "x100mS");
  commented(out, "MaintainInputs", "BOOL", "1=Maintain, 0=Zero");
  plain(out, "Slot", "ARRAY[1..16] OF QDIO_Slot");
  closeStructure(out);
}

void writeQdioSlotType(LineSink& out) {
  openStructure(out, "QDIO_Slot", "2024-09-13-14:36:59");
  plain(out, "PartNumber", "string[16]");
  plain(out, "Description", "string[30]");
  plain(out, "ModuleID", "INT");
  plain(out, "InByteCount", "INT");
  plain(out, "OutByteCount", "INT");
  // The five BOOL members that follow are bits 3 to 7 of this word and take no initial values of
  // their own. They must stay directly behind it, as the Out_ members must behind OutFlags,
  // because an extracted bit belongs to the word written before it.
  plain(out, "InFlags", "INT");
  flagBit(out, "In_DPM", '3');
  flagBit(out, "Interrupt", '4');
  flagBit(out, "In_Simple", '5');
  flagBit(out, "In_BCD", '6');
  flagBit(out, "In_Coil", '7');
  plain(out, "OutFlags", "INT");
  flagBit(out, "Out_DPM", '3');
  flagBit(out, "Out_Hold", '4');
  flagBit(out, "Out_Simple", '5');
  flagBit(out, "Out_BCD", '6');
  flagBit(out, "Out_Coil", '7');
  commented(out, "InStart", "UINT", "Plc Input Start");
  commented(out, "OutStart", "UINT", "Plc Output Start");
  plain(out, "ConfigCount", "INT");
  // The elements count from 1, as slotConfigWords writes them. A ConfigCount above 51 would give
  // initial values to elements this type does not have.
  plain(out, "ConfigINT", "ARRAY[1..51] OF INT");
  commented(out, "InBpStart", "UINT", "Input Block Offset");
  commented(out, "OutBpStart", "UINT", "Output Block Offset");
  closeStructure(out);
}

void writeQdioModuleStatusType(LineSink& out) {
  // An array type has no structure element, so the source is opened and closed directly.
  openSource(out, "QDIO_Module_Status", "2024-07-03-11:26:00");
  out.line("\t\t<array>ARRAY[1..16] OF BYTE</array>");
  closeSource(out);
}

void writeQdioConfigHealthType(LineSink& out) {
  openStructure(out, "QDIO_Config_Health", "2024-09-11-16:17:56");
  plain(out, "Freshness", "BOOL");
  plain(out, "HVX6_Offline_Count", "INT");
  plain(out, "Node_SI_Offline_Count", "INT");
  plain(out, "Node_SO_Offline_Count", "INT");
  plain(out, "DIOH", "WORD");
  plain(out, "Module_Status", "QDIO_Module_Status");
  plain(out, "Error", "INT");
  plain(out, "Error_Description", "string[20]");
  for (const char* counter :
       {"CheckDIOtx", "GoodCheckDIOrx", "BadCheckDIOrx", "ConfigDIOtx", "GoodConfigDIOrx",
        "BadConfigDIOrx", "StatusDIOtx", "GoodStatusDIOrx", "BadStatusDIOrx"}) {
    plain(out, counter, "INT");
  }
  closeStructure(out);
}

void writeQdioHealthType(LineSink& out) {
  openStructure(out, "QDIO_Health", "2024-09-11-09:28:12");
  plain(out, "HVX6_Freshness", "BOOL");
  commented(out, "HVX6_Error", "INT", "0=No Error, 1=No Token, 2=Duplicate Drop, 3=Tick Timeout");
  // "Freshenss" is the member's established spelling; keep it.
  plain(out, "Global_Input_Freshenss", "BOOL");
  plain(out, "Specific_Out_Freshness", "BOOL");
  plain(out, "Specific_In_Freshness", "BOOL");
  closeStructure(out);
}

// The order is not one of definition before use: QDIO_Config refers to QDIO_Slot, which is written
// after it.
void writeAllDataTypes(LineSink& out) {
  writeHvx6ConfigType(out);
  writeHvx6HealthType(out);
  writeQdioConfigType(out);
  writeQdioSlotType(out);
  writeQdioModuleStatusType(out);
  writeQdioConfigHealthType(out);
  writeQdioHealthType(out);
}

// ---------------------------------------------------------------------------
// Variables of the heads and racks

namespace {

std::string text(int64_t value) { return std::to_string(value); }

// Stops before the closing bracket, so that the caller can still add the address attribute or
// leave the element open for initial values.
std::string variableOpen(std::string_view name, std::string_view type) {
  return joinText({"\t\t<variables name=\"", name, "\" typeName=\"", type, "\""});
}

void plainVariable(LineSink& out, std::string_view name, std::string_view type) {
  out.line(variableOpen(name, type) + "></variables>");
}

// `first` is the block's first %MW register, without the located offset.
void locatedVariable(int32_t locatedOffset, LineSink& out, std::string_view name,
                     std::string_view type, int64_t first) {
  // The offset is widened to 64 bits before the addition, so the sum cannot overflow 32 bits.
  // Offset 1000 and first register 401 give %MW1401.
  out.line(variableOpen(name, type) + " topologicalAddress=\"%MW" +
           text(int64_t{locatedOffset} + first) + "\"></variables>");
}

// The depth must not be negative, as the cast would turn it into a huge length.
std::string tabs(int depth) { return std::string(static_cast<size_t>(depth), '\t'); }

void elementOpen(LineSink& out, int depth, std::string_view member) {
  out.line(joinText({tabs(depth), "<instanceElementDesc name=\"", member, "\">"}));
}

void elementClose(LineSink& out, int depth) { out.line(tabs(depth) + "</instanceElementDesc>"); }

// An initial value: the member's element with its value one level deeper.
void initialValue(LineSink& out, int depth, std::string_view member, std::string_view value) {
  elementOpen(out, depth, member);
  out.line(joinText({tabs(depth + 1), "<value>", value, "</value>"}));
  elementClose(out, depth);
}

// Slot members are written at depth 5, the elements of ConfigINT at 6.
constexpr int kSlotMember = 5;

// The analog module with 4 inputs and 2 outputs: the device expects its
// configuration words 3 to 6 in another order, chosen by the low byte of
// word 2.
constexpr int32_t kAnalogInOutModule = 277;

// Returns the new words 3 to 6 in order and leaves the slot's record untouched. Words that are
// left out make the later ones move up, and zeros fill the end.
std::array<int32_t, 4> analogInOutWords(const QdioSlot& slot) {
  const int32_t w3 = slot.configInt[3];
  const int32_t w4 = slot.configInt[4];
  const int32_t w5 = slot.configInt[5];
  const int32_t w6 = slot.configInt[6];
  // Only the low byte counts: a word 2 of 16#120A selects case 0x0A, where words 3 to 6 holding 1,
  // 2, 3, 4 become 1, 3, 4, 0.
  switch (static_cast<uint32_t>(slot.configInt[2]) & 0xFF) {
    case 0x00:
    case 0x05:
    case 0x50:
    case 0x55:
      return {w5, w6, 0, 0};
    case 0x0A:
    case 0x5A:
      return {w3, w5, w6, 0};
    case 0xA0:
    case 0xA5:
      return {w4, w5, w6, 0};
    default:
      return {w3, w4, w5, w6};
  }
}

// "16#" and the four upper-case hexadecimal digits of the word's low 16 bits.
std::string configWordText(int32_t word) { return "16#" + common::hexWord(word).substr(1); }

// Works on a local copy of the words, so that the reordering does not change the rack's record.
// configCount must not exceed kMaxConfigWords, the last index of the copy.
void slotConfigWords(LineSink& out, const QdioSlot& slot) {
  // The extra element lets the words keep their numbers from 1; element 0 is not used.
  std::array<int32_t, kMaxConfigWords + 1> words{};
  for (int32_t k = 1; k <= slot.configCount; ++k) words[static_cast<size_t>(k)] = slot.configInt[k];
  // The reordering reads words 2 to 6 of the record whatever configCount is, but the loop below
  // writes just the first configCount words. With a count of 4, the new words 5 and 6 are not
  // written.
  if (slot.moduleID == kAnalogInOutModule) {
    const std::array<int32_t, 4> moved = analogInOutWords(slot);
    for (size_t i = 0; i < moved.size(); ++i) words[3 + i] = moved[i];
  }
  elementOpen(out, kSlotMember, "ConfigINT");
  for (int32_t k = 1; k <= slot.configCount; ++k) {
    initialValue(out, kSlotMember + 1, "[" + text(k) + "]",
                 configWordText(words[static_cast<size_t>(k)]));
  }
  elementClose(out, kSlotMember);
}

// The values follow the member order of QDIO_Slot, leaving out the extracted bits, which get their
// state from InFlags and OutFlags.
void slotValues(LineSink& out, int32_t s, const QdioSlot& slot) {
  elementOpen(out, 4, "[" + text(s) + "]");
  initialValue(out, kSlotMember, "PartNumber", slot.partNumber);
  initialValue(out, kSlotMember, "Description", slot.description);
  const std::pair<const char*, int32_t> numbers[] = {
      {"ModuleID", slot.moduleID},         {"InByteCount", slot.inByteCount},
      {"OutByteCount", slot.outByteCount}, {"InFlags", slot.inFlags},
      {"OutFlags", slot.outFlags},         {"InStart", slot.inStart},
      {"OutStart", slot.outStart},         {"ConfigCount", slot.configCount},
  };
  for (const auto& [member, value] : numbers) initialValue(out, kSlotMember, member, text(value));
  // A module without configuration words gets no ConfigINT element at all, rather than an empty
  // one.
  if (slot.configCount > 0) slotConfigWords(out, slot);
  initialValue(out, kSlotMember, "InBpStart", text(slot.inBpStart));
  initialValue(out, kSlotMember, "OutBpStart", text(slot.outBpStart));
  elementClose(out, 4);
}

}  // namespace

// Slot 3 and node 12 give "HVX6_Hs3_Hn12".
std::string headPrefix(int32_t slot, int32_t node) {
  return "HVX6_Hs" + text(slot) + "_Hn" + text(node);
}

// Slot 3, device node 12 and rack node 20 give "QDIO_Hs3_Hn12_Rn20". The numbers come from the
// rack's record, so they agree with its head's prefix only while that record names the same slot
// and node.
std::string rackPrefix(const NodeConfig& rack) {
  return "QDIO_Hs" + text(rack.headSlotLocation) + "_Hn" + text(rack.hvx6Drop) + "_Rn" +
         text(rack.targetDrop);
}

void writeHeadVariables(LineSink& out, const NomHead& head, int32_t locatedOffset) {
  const std::string p = headPrefix(head.position, head.hvx6Drop);
  plainVariable(out, p + "_Watchdog", "HVX6_Watchdog");
  out.line(variableOpen(p + "_Config", "HVX6_Config") + ">");
  initialValue(out, 3, "HVX6_IPaddress", outsideText(head.hvx6Ip));
  initialValue(out, 3, "OutboundRoute", "0.0.3");
  initialValue(out, 3, "MaintainInputs", text(head.maintainInputs));
  // The same slot number that stands behind "_Hs" in the variable names.
  initialValue(out, 3, "Orig_Slot", text(head.position));
  initialValue(out, 3, "Clear_Stats", "0");
  out.line("\t\t</variables>");
  locatedVariable(locatedOffset, out, p + "_Health", "HVX6_Health", head.healthBlockStart);

  struct Block {
    const char* suffix;
    int64_t start;
    int64_t count;
  };
  const Block blocks[] = {
      {"_SpecificInputs", head.specificInBlockStart, head.specificInBlockCount},
      {"_GlobalInputs", head.globalInBlockStart, head.globalInBlockCount},
      {"_DioInputs", head.dioInBlockStart, head.dioInBlockCount},
      {"_SpecificOutputs", head.specificOutBlockStart, head.specificOutBlockCount},
      {"_GlobalOutputs", head.globalOutBlockStart, head.globalOutBlockCount},
      {"_DioOutputs", head.dioOutBlockStart, head.dioOutBlockCount},
  };
  for (const Block& block : blocks) {
    // A block without registers would otherwise be declared with an upper bound below its lower
    // one.
    if (block.count <= 0) continue;
    // The bounds are inclusive: start 401 and count 10 give ARRAY[401..410].
    const int64_t last = block.start + block.count - 1;
    // The offset moves the address but not the bounds. With offset 1000 that array lies at %MW1401
    // and is still indexed from 401, so code that indexes it needs no change for the offset.
    locatedVariable(locatedOffset, out, p + block.suffix,
                    "ARRAY[" + text(block.start) + ".." + text(last) + "] OF INT", block.start);
  }
}

void writeRackVariables(LineSink& out, const NodeConfig& rack) {
  const std::string r = rackPrefix(rack);
  plainVariable(out, r + "_Config_Health", "QDIO_Config_Health");
  plainVariable(out, r + "_Control", "QDIO_Control");
  out.line(variableOpen(r + "_Config", "QDIO_Config") + ">");
  initialValue(out, 3, "TargetDrop", text(rack.targetDrop));
  initialValue(out, 3, "HoldUp", text(kRackHoldUp));
  // Fixed at 0, which the type describes as zeroing the inputs; a head's setting, by contrast,
  // comes from its record.
  initialValue(out, 3, "MaintainInputs", "0");
  elementOpen(out, 3, "Slot");
  for (int32_t s = 1; s <= kMaxRackSlot; ++s) {
    const QdioSlot& slot = rack.slot[s];
    // Skipped slots get no element, and the others keep their slot number as index: modules in
    // slots 2 and 5 give [2] and [5], not [1] and [2].
    if (isConfiguredSlot(slot.moduleID, slot.inByteCount, slot.outByteCount)) {
      slotValues(out, s, slot);
    }
  }
  // Closes the Slot element, which is written even when no slot passed the test.
  elementClose(out, 3);
  out.line("\t\t</variables>");
}

}  // namespace trevanta
