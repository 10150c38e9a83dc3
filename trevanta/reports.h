// The reports at the end of a conversion: the hardware summary "qbus.txt"
// (the Quantum buses, drops, racks and modules with the blocks the
// conversion gave them) and the summary of every head, appended to the
// notes and shown on the console.
#pragma once

namespace trevanta {

struct Conversion;

/// Writes the hardware summary "qbus.txt" into the working folder (file 3).
void writeHardwareSummary(Conversion& run);

/// Prints the summary of every head 0..NOMcount that has a part number into
/// the notes and on the console.
void printHeadSummaries(Conversion& run);

}  // namespace trevanta
