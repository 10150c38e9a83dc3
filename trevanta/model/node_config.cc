#include "trevanta/model/node_config.h"

#include <string>

namespace trevanta {
namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }
std::string quoted(int64_t value) { return "'" + std::to_string(value) + "'"; }

// A slot's flag word: 128 coil, 64 BCD, 8 DPM, 32 simple, from the module's
// values as the project gives them.
int64_t flags(int64_t coil, int64_t bcd, int64_t dpm, int64_t simple) {
  return 128 * coil + 64 * bcd + 8 * dpm + 32 * simple;
}

}  // namespace

void fillNodeConfig(const Plant& plant, NodeConfig& rack, int32_t d) {
  for (int32_t s = 1; s <= kMaxRackSlot; ++s) rack.Slot[s] = QdioSlot{};
  const DioDrop& drop = plant.dioDrops[d];
  // The record's own fields come from its drop, also when the drop has no
  // module: a rack never shows what the rack before it left there.
  rack.headslotlocation = drop.HeadSlotLocation;
  rack.Head_IP = drop.Head_IP;
  rack.Head_Index = drop.Head_Index;
  rack.HVX6_IP = drop.HVX6_IP;
  rack.HVX6_Drop = drop.HVX6_Drop;
  rack.OutboundRoute = "0.0.3";
  rack.TargetDrop = drop.dropnumber;
  rack.Holdup = drop.HoldupTime;
  rack.MaintainInputs = 1;
  rack.HealthBlockStart = drop.HealthBlockStart;
  rack.DioInBlockStart = drop.DioInBlockStart;
  rack.DioInBlockCount = drop.InBlockCount;
  rack.DioOutBlockStart = drop.DioOutBlockStart;
  rack.DioOutBlockCount = drop.OutBlockCount;
  rack.rowvalue = drop.rowvalue;
  // Only the modules read under this drop's record: a drop of the same
  // number on another DIO bus is another rack.
  for (int32_t m = 1; m <= plant.modules.count(); ++m) {
    const Module& module = plant.modules[m];
    if (module.dioDropRecord != d) continue;
    QdioSlot& slot = rack.Slot[module.position];
    slot.PartNumber = module.partnumber;
    slot.Description = module.description;
    slot.ModuleID = module.moduleID;
    slot.InByteCount = module.inputNumber;
    slot.OutByteCount = module.outputNumber;
    slot.InFlags = flags(module.inputisregister, module.conversionmodeinput, module.inputFormatDPM,
                         module.inputFormatSimple);
    slot.OutFlags = flags(module.outputisregister, module.conversionmodeoutput,
                          module.outputFormatDPM, module.outputFormatSimple);
    slot.InStart = module.inputrefoffset;
    slot.OutStart = module.outputrefoffset;
    slot.ConfigCount = module.lengthofmodparamwords;
    for (int32_t j = 1; j <= slot.ConfigCount; ++j) slot.ConfigINT[j] = module.parameterwords[j];
    slot.DioInBlockStart = module.DioInBlockStart;
    slot.DioInBlockCount = module.DioInBlockCount;
    slot.DioOutBlockStart = module.DioOutBlockStart;
    slot.DioOutBlockCount = module.DioOutBlockCount;
  }
}

void listNodeConfig(common::LineSink& file, const NodeConfig& rack, int32_t n) {
  const std::string p = "     nodeconfig(" + std::to_string(n);
  file.line(p + ").Head_IP = " + quoted(rack.Head_IP));
  file.line(p + ").Head_Index = " + std::to_string(rack.Head_Index));
  file.line(p + ").HVX6_IP = " + quoted(rack.HVX6_IP));
  file.line(p + ").HVX6_Drop = " + std::to_string(rack.HVX6_Drop));
  file.line(p + ").OutboundRoute = " + quoted(rack.OutboundRoute));
  const std::pair<const char*, int64_t> numbers[] = {
      {"TargetDrop", rack.TargetDrop},
      {"Holdup", rack.Holdup},
      {"MaintainInputs", rack.MaintainInputs},
      {"headslotlocation", rack.headslotlocation},
      {"HealthBlockStart", rack.HealthBlockStart},
      {"DioInBlockStart", rack.DioInBlockStart},
      {"DioOutBlockStart", rack.DioOutBlockStart},
      {"DioInBlockCount", rack.DioInBlockCount},
      {"DioOutBlockCount", rack.DioOutBlockCount},
      {"rowvalue", rack.rowvalue},
  };
  for (const auto& [name, value] : numbers) {
    file.line(p + ")." + name + " = " + std::to_string(value));
  }
  file.line("");
  for (int32_t k = 1; k <= kMaxRackSlot; ++k) {
    const QdioSlot& slot = rack.Slot[k];
    if (slot.InByteCount <= 0 && slot.OutByteCount <= 0) continue;
    const std::string s = p + ").Slot(" + std::to_string(k) + ").";
    file.line(s + "PartNumber = " + quoted(slot.PartNumber));
    file.line(s + "Description = " + quoted(slot.Description));
    const std::pair<const char*, int64_t> head[] = {
        {"ModuleID", slot.ModuleID},         {"InByteCount", slot.InByteCount},
        {"OutByteCount", slot.OutByteCount}, {"InFlags", slot.InFlags},
        {"OutFlags", slot.OutFlags},         {"InStart", slot.InStart},
        {"OutStart", slot.OutStart},         {"ConfigCount", slot.ConfigCount},
    };
    for (const auto& [name, value] : head) file.line(s + name + " = " + quoted(value));
    for (int32_t j = 1; j <= slot.ConfigCount; ++j) {
      file.line(s + "ConfigINT(" + std::to_string(j) + ") = " + quoted(slot.ConfigINT[j]));
    }
    const std::pair<const char*, int64_t> tail[] = {
        {"InBpStart", slot.InBpStart},
        {"OutBpStart", slot.OutBpStart},
        {"DioInBlockStart", slot.DioInBlockStart},
        {"DioInBlockCount", slot.DioInBlockCount},
        {"DioOutBlockStart", slot.DioOutBlockStart},
        {"DioOutBlockCount", slot.DioOutBlockCount},
    };
    for (const auto& [name, value] : tail) file.line(s + name + " = " + quoted(value));
    file.line("");
  }
}

}  // namespace trevanta
