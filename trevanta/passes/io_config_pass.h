// The first pass over the project: the Quantum I/O configuration. It fills
// the Quantum structure (buses, drops, racks, modules), completes every
// module from the catalog, builds the module's PLC address texts, adds up
// the input and output words per bus and per drop, reserves the %MW
// registers of register outputs, reads the CPU's address space sizes and
// notes the lines the merge rewrites (head item lines, CPU parameter lines).
#pragma once

#include <string>

namespace trevanta {

struct Conversion;

/// Reads the open project (file 1) from its first line to the closing
/// "/IOConf" line (nothing after it changes the pass) or its end, writes
/// the CPU address space lines to the console and the notes (file 2),
/// closes file 1 and shows the end-of-pass line.
void ioConfigurationPass(Conversion& run);

}  // namespace trevanta
