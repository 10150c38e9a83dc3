/*
 * Looks up heads, racks and modules in the plant's tables and words the results as text, changing
 * nothing. The lookups scan in index order and return the first match, so they depend on the
 * tables already being filled. A module's rack is not stored in its record, so it is read from the
 * topological address whenever it is needed.
 */
#include "trevanta/model/plant.h"

namespace trevanta {

std::string addressSpacesText(const AddressSpaces& spaces) {
  return "CPU address spaces:  0x = 1-" + std::to_string(spaces.totalNum0x) + "   1x = 1-" +
         std::to_string(spaces.totalNum1x) + "   3x = 1-" + std::to_string(spaces.totalNum3x) +
         "   4x = 1-" + std::to_string(spaces.totalNum4x);
}

int32_t HeadTable::findBySlot(int32_t slot) const {
  for (int32_t h = 0; h <= nomCount; ++h) {
    if ((*this)[h].position == slot) return h;
  }
  // The same value as a match on head 0, so a caller cannot tell the two apart.
  return 0;
}

int32_t Plant::findRack(int32_t head, int32_t node) const {
  const NomHead& nom = heads[head];
  const HeadRacks& headRacks = racks[head];
  for (int32_t c = 1; c <= headRacks.count(); ++c) {
    const NodeConfig& rack = headRacks[c];
    if (rack.headSlotLocation == nom.position && rack.targetDrop == node) return c;
  }
  // Lies above kMaxNodeConfig, so it can never be a rack number; test for it before indexing the
  // racks.
  return kNoRack;
}

int64_t rackOf(const Module& module) {
  const std::string& address = module.topoAddress;
  const size_t last = address.rfind('\\');
  if (last == std::string::npos) return 0;
  int64_t rack = 0;  // the digits before the full stop: "1.5" is rack 1, not a decimal
  for (size_t i = last + 1; i < address.size() && address[i] >= '0' && address[i] <= '9'; ++i) {
    // Further digits are skipped from seven digits on, so the value stays at most 9999999 and
    // cannot overflow.
    if (rack < 1000000) rack = rack * 10 + (address[i] - '0');
  }
  return rack;
}

std::string headLabel(const Plant& plant, int32_t h) {
  const int32_t position = plant.heads[h].position;
  // Position 0 means no slot is known, so the label table is not consulted.
  if (position >= 1 && !plant.slotLabels[position].empty()) return plant.slotLabels[position];
  return h == 0 ? "CPU" : "NOM(" + std::to_string(h) + ")";
}

int32_t moduleTakingSlot(const ModuleTable& modules, int32_t m) {
  const Module& module = modules[m];
  // Starting after m keeps a module from displacing itself, and makes the later record win.
  for (int32_t later = m + 1; later <= modules.count(); ++later) {
    const Module& other = modules[later];
    if (other.dioDropRecord == module.dioDropRecord && other.position == module.position) {
      return later;
    }
  }
  return 0;
}

std::string modulePlace(const Plant& plant, const Module& module) {
  return "DIO drop " + std::to_string(plant.dioDrops[module.dioDropRecord].dropNumber) + " rack " +
         std::to_string(rackOf(module)) + " slot " + std::to_string(module.position);
}

std::string lostDirections(const Module& module) {
  const bool inputs = module.inputNumber > 0;
  const bool outputs = module.outputNumber > 0;
  if (inputs && outputs)
    return "its inputs are never written and the program's outputs never reach it";
  if (outputs) return "the program's outputs never reach it";
  return "its inputs are never written";
}

}  // namespace trevanta
