// The step after the first pass: every rack's modules are ordered and given
// their positions inside their drop's input and output blocks, then the CPU
// and the NOM modules of the local rack become the Modbus Plus heads, every
// rack 1 of a drop on a DIO bus becomes a DIO drop record and every module
// of those drops a module record. Heads, DIO drops and modules are listed
// in the conversion notes.
#pragma once

#include <cstdint>

#include "common/console.h"
#include "common/line_sink.h"
#include "trevanta/model/plant.h"

namespace trevanta {

/// Orders the modules of each rack of `drop` by their PLC addresses (bit
/// inputs, bit outputs, word inputs, word outputs; the drop adapter never)
/// and sets their block positions and counts and the drop's block word
/// counts. Input positions start at 2, output positions at 0; rack 2's
/// modules follow all of rack 1's.
void placeModulesInDrop(QuantumDrop& drop);

/// Writes the listing of `module`, module record `m`, to `file`: one line
/// per field and an empty line.
void listModule(const Module& module, int32_t m, common::LineSink& file);

/// Whether the local rack holds a Quantum CPU, which the extraction makes
/// head 0: a project without one is no Quantum project.
bool localRackHoldsCpu(const Plant& plant);

/// Orders the racks of the plant's buses, extracts the heads, the DIO drops
/// and the modules with their console lines and their listings into the
/// notes, and ends with the console line closing the extraction. Every DIO
/// drop's input block holds at least the rack's checksum and status words,
/// also when no input module is placed in it.
void extractHeadsAndDrops(common::Console& console, common::LineSink& notes, Plant& plant);

}  // namespace trevanta
