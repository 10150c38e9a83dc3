/*
 * Formats the address space sizes and searches the heads and their racks. Both searches run in
 * ascending order and return the first match.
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
  // The caller cannot tell this result from a real match on head 0.
  return 0;
}

int32_t Plant::findRack(int32_t head, int32_t node) const {
  const NomHead& nom = heads[head];
  const HeadRacks& headRacks = racks[head];
  for (int32_t c = 1; c <= headRacks.count(); ++c) {
    const NodeConfig& rack = headRacks[c];
    if (rack.headSlotLocation == nom.position && rack.targetDrop == node) return c;
  }
  // Rack numbers end at 150, so 9999 cannot be mistaken for one.
  return kNoRack;
}

}  // namespace trevanta
