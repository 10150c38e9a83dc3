// The automatic layout of the new blocks: for every head a 13-word health
// block, its Peer Cop specific and global data and the I/O data of the DIO
// drops it served, all placed in one free run of %MW registers.
#pragma once

#include "common/console.h"
#include "common/line_sink.h"
#include "trevanta/model/plant.h"
#include "trevanta/registers/register_map.h"

namespace trevanta {

/// Places every block of every head of the plant in one free run of the
/// register map, reserves each piece under its own owner name and writes
/// the block starts into the head, DIO drop, bus, drop and slot records.
/// Reports the totals on the console and in the notes; ends the run with
/// status 1 when no run of registers is free.
void layOutHeadBlocks(Plant& plant, RegisterMap& registers, common::Console& console,
                      common::LineSink& notes);

}  // namespace trevanta
