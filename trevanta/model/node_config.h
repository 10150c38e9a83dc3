// The node configuration of the QDIO racks that a head served: one record
// per rack, filled from its DIO drop and the modules read under it, and
// its listing in the notes.
#pragma once

#include <cstdint>

#include "common/line_sink.h"
#include "trevanta/model/plant.h"

namespace trevanta {

/// Fills `nodeconfig` from DIO drop record `d` of the plant and the module
/// records read under it (its racks 1 and 2; a slot of rack 2 replaces the
/// same slot of rack 1). The slot descriptions are cleared first.
void fillNodeConfig(const Plant& plant, NodeConfig& nodeconfig, int32_t d);

/// The listing of rack record `n` into `file`.
void listNodeConfig(common::LineSink& file, const NodeConfig& nodeconfig, int32_t n);

}  // namespace trevanta
