// The automatic layout of the new blocks: for every head a 13-word health
// block, its Peer Cop specific and global data and the I/O data of the DIO
// drops it served, all placed in one free run of %MW registers.
#pragma once

namespace trevanta {

struct Conversion;

/// Places every block of every head, reserves each piece under its own
/// owner name and writes the block starts into the head, DIO drop, bus,
/// drop and slot records. Reports the totals on the console and in the
/// notes; ends the run with status 1 when no run of registers is free.
void FIXAUTOREGS(Conversion& run);

}  // namespace trevanta
