// The reports at the end of a conversion: the hardware summary "qbus.txt"
// (the Quantum buses, drops, racks and modules with the blocks the
// conversion gave them) and the summary of every head, appended to the
// notes and shown on the console.
#pragma once

#include "common/console.h"
#include "common/line_sink.h"
#include "trevanta/model/plant.h"
#include "trevanta/work_files.h"

namespace trevanta {

/// Writes the hardware summary "qbus.txt" of the plant's buses into the
/// working folder.
void writeHardwareSummary(const WorkFolder& folder, const Plant& plant);

/// Prints the summary of every head 0..nomCount that has a part number into
/// the notes and on the console.
void printHeadSummaries(common::Console& console, common::LineSink& notes, const HeadTable& heads);

}  // namespace trevanta
