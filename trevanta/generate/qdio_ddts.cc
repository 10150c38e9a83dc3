#include "trevanta/generate/qdio_ddts.h"

#include <string>
#include <string_view>

#include "trevanta/generate/source_text.h"

namespace trevanta {
namespace {

using common::LineSink;

void openSource(LineSink& out, std::string_view type, std::string_view stamp) {
  out.line(joinText(
      {"\t<DDTSource DDTName=\"", type, "\" version=\"1.01\" dateTime=\"dt#", stamp, "\">"}));
  out.line("\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>");
}

void closeSource(LineSink& out) { out.line("\t</DDTSource>"); }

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
  out.line(memberOpen(member, "ARRAY[0..3] OF INT"));
  commentLine(out, "Bitmap");
  char index = '0';
  for (std::string_view nodes : kNodes) {
    out.line(
        joinText({"\t\t\t\t<instanceElementDesc name=\"[", std::string_view(&index, 1), "]\">"}));
    out.line(joinText({"\t\t\t\t\t<comment>", nodes, "</comment>"}));
    out.line("\t\t\t\t</instanceElementDesc>");
    ++index;
  }
  memberClose(out);
}

void openStructure(LineSink& out, std::string_view type, std::string_view stamp) {
  openSource(out, type, stamp);
  out.line("\t\t<structure>");
}

void closeStructure(LineSink& out) {
  out.line("\t\t</structure>");
  closeSource(out);
}

}  // namespace

void PUSH_HVX6_CONFIG(LineSink& out) {
  openStructure(out, "HVX6_Config", "2025-01-28-14:25:32");
  commented(out, "HVX6_IPaddress", "string[16]", "Form 192.168.10.xx");
  commented(out, "OutboundRoute", "string[10]", "Usually '0.0.3'");
  commented(out, "MaintainInputs", "BOOL", "1=Yes, 0=Zero on comms loss (PEER COP Only)");
  commented(out, "Orig_Slot", "INT", "CPU Rack Slot number of original MB+ port");
  commented(out, "Clear_Stats", "BOOL", "Rising Edge Resets Stats to zero");
  closeStructure(out);
}

void PUSH_HVX6_HEALTH(LineSink& out) {
  openStructure(out, "HVX6_Health", "2024-07-08-08:59:11");
  nodeBitmap(out, "GlobalInput");
  nodeBitmap(out, "SpecificOutput");
  nodeBitmap(out, "SpecificInput");
  commented(out, "WatchdogTick", "INT", "MSB is MB+ Status, LSB is Tick");
  closeStructure(out);
}

void PUSH_QDIO_CONFIG(LineSink& out) {
  openStructure(out, "QDIO_Config", "2024-09-13-14:37:05");
  commented(out, "TargetDrop", "INT", "QDIO Rack MB+ Node");
  commented(out, "HoldUp", "INT", "x100mS");
  commented(out, "MaintainInputs", "BOOL", "1=Maintain, 0=Zero");
  plain(out, "Slot", "ARRAY[1..16] OF QDIO_Slot");
  closeStructure(out);
}

void PUSH_QDIO_SLOT(LineSink& out) {
  openStructure(out, "QDIO_Slot", "2024-09-13-14:36:59");
  plain(out, "PartNumber", "string[16]");
  plain(out, "Description", "string[30]");
  plain(out, "ModuleID", "INT");
  plain(out, "InByteCount", "INT");
  plain(out, "OutByteCount", "INT");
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
  plain(out, "ConfigINT", "ARRAY[1..51] OF INT");
  commented(out, "InBpStart", "UINT", "Input Block Offset");
  commented(out, "OutBpStart", "UINT", "Output Block Offset");
  closeStructure(out);
}

void PUSH_QDIO_MODULE_STATUS(LineSink& out) {
  openSource(out, "QDIO_Module_Status", "2024-07-03-11:26:00");
  out.line("\t\t<array>ARRAY[1..16] OF BYTE</array>");
  closeSource(out);
}

void PUSH_QDIO_CONFIG_HEALTH(LineSink& out) {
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

void PUSH_QDIO_HEALTH(LineSink& out) {
  openStructure(out, "QDIO_Health", "2024-09-11-09:28:12");
  plain(out, "HVX6_Freshness", "BOOL");
  commented(out, "HVX6_Error", "INT", "0=No Error, 1=No Token, 2=Duplicate Drop, 3=Tick Timeout");
  // "Freshenss" is the member's established spelling; keep it.
  plain(out, "Global_Input_Freshenss", "BOOL");
  plain(out, "Specific_Out_Freshness", "BOOL");
  plain(out, "Specific_In_Freshness", "BOOL");
  closeStructure(out);
}

void PUSH_ALL_DDTS(LineSink& out) {
  PUSH_HVX6_CONFIG(out);
  PUSH_HVX6_HEALTH(out);
  PUSH_QDIO_CONFIG(out);
  PUSH_QDIO_SLOT(out);
  PUSH_QDIO_MODULE_STATUS(out);
  PUSH_QDIO_CONFIG_HEALTH(out);
  PUSH_QDIO_HEALTH(out);
}

}  // namespace trevanta
