/*
 * Copies one DIO drop record and the modules read under it into a rack record, then prints such a
 * record as assignment lines. fillNodeConfig first clears slots 1 to 16, then takes the rack's own
 * fields from the drop and places each module in the slot given by its position. listNodeConfig
 * reads nothing but the rack record, so it shows whatever the last fill, or a later step, left
 * there. The plant itself is not changed by either.
 */
#include "trevanta/model/node_config.h"

#include <string>

namespace trevanta {
namespace {

std::string quoted(const std::string& text) { return "'" + text + "'"; }
std::string quoted(int64_t value) { return "'" + std::to_string(value) + "'"; }

// A slot's flag word: 128 coil, 64 BCD, 8 DPM, 32 simple, from the module's
// values as the project gives them.
int64_t flags(int64_t coil, int64_t bcd, int64_t dpm, int64_t simple) {
  // The four weights are different powers of two, so with arguments of 0 or 1 the sum keeps each
  // flag apart: coil 1 and simple 1 give 128 + 32 = 160. The 64-bit parameters widen the 32-bit
  // project values before they are multiplied.
  return 128 * coil + 64 * bcd + 8 * dpm + 32 * simple;
}

}  // namespace

void fillNodeConfig(const Plant& plant, NodeConfig& rack, int32_t d) {
  // The module loop below writes only slots that have a module, so without this a reused record
  // would keep modules of an earlier rack. It also resets inBpStart and outBpStart, which nothing
  // below sets.
  for (int32_t s = 1; s <= kMaxRackSlot; ++s) rack.slot[s] = QdioSlot{};
  const DioDrop& drop = plant.dioDrops[d];
  // The record's own fields come from its drop, also when the drop has no
  // module: a rack never shows what the rack before it left there.
  rack.headSlotLocation = drop.headSlotLocation;
  rack.headIp = drop.headIp;
  rack.headIndex = drop.headIndex;
  rack.hvx6Ip = drop.hvx6Ip;
  rack.hvx6Drop = drop.hvx6Drop;
  rack.outboundRoute = "0.0.3";
  // Plant::findRack recognises a rack by this number together with headSlotLocation, so both must
  // be filled before a lookup can find it.
  rack.targetDrop = drop.dropNumber;
  rack.holdup = drop.holdUpTime;
  rack.maintainInputs = 1;
  rack.healthBlockStart = drop.healthBlockStart;
  rack.dioInBlockStart = drop.dioInBlockStart;
  rack.dioInBlockCount = drop.inBlockCount;
  rack.dioOutBlockStart = drop.dioOutBlockStart;
  rack.dioOutBlockCount = drop.outBlockCount;
  rack.rowValue = drop.rowValue;
  // Only the modules read under this drop's record: a drop of the same
  // number on another DIO bus is another rack.
  for (int32_t m = 1; m <= plant.modules.count(); ++m) {
    const Module& module = plant.modules[m];
    if (module.dioDropRecord != d) continue;
    // When two modules of the drop share a position, the one with the higher record number wins,
    // because each field assigned below is overwritten.
    QdioSlot& slot = rack.slot[module.position];
    slot.partNumber = module.partNumber;
    slot.description = module.description;
    slot.moduleID = module.moduleID;
    slot.inByteCount = module.inputNumber;
    slot.outByteCount = module.outputNumber;
    // A value of 1 in inputIsRegister means the inputs are bits, which is why it is passed as the
    // coil flag.
    slot.inFlags = flags(module.inputIsRegister, module.conversionModeInput, module.inputFormatDPM,
                         module.inputFormatSimple);
    slot.outFlags = flags(module.outputIsRegister, module.conversionModeOutput,
                          module.outputFormatDPM, module.outputFormatSimple);
    slot.inStart = module.inputRefOffset;
    slot.outStart = module.outputRefOffset;
    slot.configCount = module.lengthOfModParamWords;
    // configInt ends at index 51 while parameterWords goes up to 55, so a module with 52 words
    // ends the run with the fatal report here. A count of 0 copies nothing.
    for (int32_t j = 1; j <= slot.configCount; ++j) slot.configInt[j] = module.parameterWords[j];
    // These starts count from the beginning of the drop's blocks and are copied as they are,
    // without adding the rack's own block start.
    slot.dioInBlockStart = module.dioInBlockStart;
    slot.dioInBlockCount = module.dioInBlockCount;
    slot.dioOutBlockStart = module.dioOutBlockStart;
    slot.dioOutBlockCount = module.dioOutBlockCount;
  }
}

void listNodeConfig(common::LineSink& file, const NodeConfig& rack, int32_t n) {
  // The parenthesis stays open because each use closes it: n = 3 gives "nodeconfig(3).Head_IP".
  // The number is only printed and selects no record.
  const std::string p = "     nodeconfig(" + std::to_string(n);
  file.line(p + ").Head_IP = " + quoted(rack.headIp));
  file.line(p + ").Head_Index = " + std::to_string(rack.headIndex));
  file.line(p + ").HVX6_IP = " + quoted(rack.hvx6Ip));
  file.line(p + ").HVX6_Drop = " + std::to_string(rack.hvx6Drop));
  file.line(p + ").OutboundRoute = " + quoted(rack.outboundRoute));
  // The 64-bit value type lets 32-bit and 64-bit fields share one loop, and the order of the rows
  // is the order of the printed lines.
  const std::pair<const char*, int64_t> numbers[] = {
      {"TargetDrop", rack.targetDrop},
      {"Holdup", rack.holdup},
      {"MaintainInputs", rack.maintainInputs},
      {"headslotlocation", rack.headSlotLocation},
      {"HealthBlockStart", rack.healthBlockStart},
      {"DioInBlockStart", rack.dioInBlockStart},
      {"DioOutBlockStart", rack.dioOutBlockStart},
      {"DioInBlockCount", rack.dioInBlockCount},
      {"DioOutBlockCount", rack.dioOutBlockCount},
      {"rowvalue", rack.rowValue},
  };
  for (const auto& [name, value] : numbers) {
    file.line(p + ")." + name + " = " + std::to_string(value));
  }
  file.line("");
  for (int32_t k = 1; k <= kMaxRackSlot; ++k) {
    const QdioSlot& slot = rack.slot[k];
    // One positive byte count is enough to list a slot; a module with parameter words but no input
    // or output bytes is left out.
    if (slot.inByteCount <= 0 && slot.outByteCount <= 0) continue;
    const std::string s = p + ").Slot(" + std::to_string(k) + ").";
    file.line(s + "PartNumber = " + quoted(slot.partNumber));
    file.line(s + "Description = " + quoted(slot.description));
    const std::pair<const char*, int64_t> head[] = {
        {"ModuleID", slot.moduleID},         {"InByteCount", slot.inByteCount},
        {"OutByteCount", slot.outByteCount}, {"InFlags", slot.inFlags},
        {"OutFlags", slot.outFlags},         {"InStart", slot.inStart},
        {"OutStart", slot.outStart},         {"ConfigCount", slot.configCount},
    };
    for (const auto& [name, value] : head) file.line(s + name + " = " + quoted(value));
    for (int32_t j = 1; j <= slot.configCount; ++j) {
      file.line(s + "ConfigINT(" + std::to_string(j) + ") = " + quoted(slot.configInt[j]));
    }
    const std::pair<const char*, int64_t> tail[] = {
        {"InBpStart", slot.inBpStart},
        {"OutBpStart", slot.outBpStart},
        {"DioInBlockStart", slot.dioInBlockStart},
        {"DioInBlockCount", slot.dioInBlockCount},
        {"DioOutBlockStart", slot.dioOutBlockStart},
        {"DioOutBlockCount", slot.dioOutBlockCount},
    };
    for (const auto& [name, value] : tail) file.line(s + name + " = " + quoted(value));
    file.line("");
  }
}

}  // namespace trevanta
