// The generated program sections and the lookups that relate QDIO racks to
// their heads.
#pragma once

#include <cstdint>

#include "trevanta/conversion.h"

namespace trevanta {

/// The rack lookup's answer when the head has no rack at that node.
constexpr int32_t kNoRack = 9999;

/// The first head 0..NOMcount whose slot `position` is `headSlot` (a rack's
/// `headslotlocation`); head 0 when none is.
int32_t FINDHEAD(const Conversion& run, int32_t headSlot);

/// The first rack 1..RackCount of head `head` whose record names the head's
/// slot and Modbus Plus node `node`; kNoRack when there is none.
int32_t FINDNODE(const Conversion& run, int32_t head, int32_t node);

}  // namespace trevanta
