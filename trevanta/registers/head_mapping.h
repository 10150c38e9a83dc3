// The per-head phase: every Modbus Plus head is shown, its missing device
// addresses are asked for, its Peer Cop data are mapped onto the device's
// configuration entries and its Peer Cop sections, its variables and its
// configuration section are generated, its QDIO racks are configured with
// their sections and variables, and its partial restore file is written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/line_sink.h"
#include "trevanta/model/qdio_types.h"

namespace trevanta {

struct Conversion;

/// Handles every head from 0 to the NOM count that has a part number.
void mapHeads(Conversion& run);

/// The mapping of head `h`.
void MAPHEAD(Conversion& run, int32_t h);

/// The opening lines of head `h`'s block: a blank line, `title` with the
/// head's part number, version, slot and network name, and the head's
/// addresses.
void printHeadHeading(common::LineSink& out, const NomHead& head, int32_t h,
                      std::string_view title);

/// The name of a head's partial restore file: "HVX6_" + the device address
/// with full stops (and folder separators, so the file always lands in the
/// working folder) turned into "_" + "_Partial_Restore.hvx6".
std::string restoreFileName(std::string_view hvx6Ip);

}  // namespace trevanta
