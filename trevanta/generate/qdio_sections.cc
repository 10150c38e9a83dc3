/*
 * Finds a head by its CPU rack slot and a rack by its node among the racks of a given head, both
 * by linear search that returns the first match.
 */
#include "trevanta/generate/qdio_sections.h"

namespace trevanta {

int32_t FINDHEAD(const Conversion& run, int32_t headSlot) {
  for (int32_t h = 0; h <= run.NOMcount; ++h) {
    if (run.NOMhead[h].position == headSlot) return h;
  }
  // An unknown slot gives 0, which is also the index of the first head searched.
  return 0;
}

int32_t FINDNODE(const Conversion& run, int32_t head, int32_t node) {
  const NomHead& nom = run.NOMhead[head];
  for (int32_t c = 1; c <= nom.RackCount; ++c) {
    const NodeConfig& rack = run.racks[head].nodeconfig[c];
    if (rack.headslotlocation == nom.position && rack.TargetDrop == node) return c;
  }
  return kNoRack;
}

}  // namespace trevanta
