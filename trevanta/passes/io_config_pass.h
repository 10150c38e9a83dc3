// The first pass over the project: the Quantum I/O configuration. It fills
// the Quantum structure (buses, drops, racks, modules), completes every
// module from the catalog, builds the module's PLC address texts, adds up
// the input and output words per bus and per drop, reserves the %MW
// registers of register outputs, reads the CPU's address space sizes and
// notes the lines the merge rewrites (head item lines, CPU parameter lines).
#pragma once

#include "common/console.h"
#include "common/line_sink.h"
#include "common/textfile.h"
#include "trevanta/model/module_catalog.h"
#include "trevanta/model/plant.h"
#include "trevanta/model/project_lines.h"
#include "trevanta/registers/register_map.h"

namespace trevanta {

/// Reads the open `project` from its first line to the closing "/IOConf"
/// line (nothing after it changes the pass) or its end into the plant's
/// buses, the project lines and the register map, completing the modules
/// from `catalog`; writes the CPU address space lines to the console and
/// the notes, closes the project and shows the end-of-pass line.
void readIoConfiguration(common::LineReader& project, common::Console& console,
                         common::LineSink& notes, const ModuleCatalog& catalog, Plant& plant,
                         ProjectLines& lines, RegisterMap& registers);

}  // namespace trevanta
