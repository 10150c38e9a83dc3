// The node configuration of the QDIO racks that a head served: one record
// per rack, printed into the notes and turned into the rack's device
// entries.
#pragma once

#include <cstdint>
#include <functional>

#include "common/line_sink.h"

namespace trevanta {

struct Conversion;
struct NodeConfig;

/// What is generated for a rack once its record, listing and device entries
/// are done.
using RackGenerators = std::function<void(const NodeConfig&)>;

/// Configures every QDIO rack of head `h`: the drop records take over the
/// head's addresses, each rack gets its record (numbered from 1), its
/// listing, its device entries and then what `generate` writes for it; they
/// are counted in the head's QDIO racks.
void QDIORACKS(Conversion& run, int32_t h, const RackGenerators& generate = {});

/// Fills `nodeconfig` from DIO drop record `d` and the module records read
/// under it (its racks 1 and 2; a slot of rack 2 replaces the same slot of
/// rack 1). The slot descriptions are cleared first.
int32_t LOADNODECONFIG(Conversion& run, NodeConfig& nodeconfig, int32_t d);

/// The listing of rack record `n` into `file`.
void PRINTNODECONFIG(common::LineSink& file, const NodeConfig& nodeconfig, int32_t n);

}  // namespace trevanta
