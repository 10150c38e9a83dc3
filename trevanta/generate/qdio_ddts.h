// The seven derived data types that the generated function blocks and
// variables are declared with, as DDT sources of the project exchange XML,
// and the variables of every head and QDIO rack declared with them. Each
// type operation writes one complete source; the type texts are the same
// for every project.
#pragma once

#include <cstdint>
#include <string>

#include "common/line_sink.h"
#include "trevanta/model/qdio_types.h"

namespace trevanta {

void writeHvx6ConfigType(common::LineSink& out);
void writeHvx6HealthType(common::LineSink& out);
void writeQdioConfigType(common::LineSink& out);
void writeQdioSlotType(common::LineSink& out);
void writeQdioModuleStatusType(common::LineSink& out);
void writeQdioConfigHealthType(common::LineSink& out);
void writeQdioHealthType(common::LineSink& out);

/// All seven, in the order "QDIO_DDT.xml" holds them.
void writeAllDataTypes(common::LineSink& out);

/// The hold-up time that a rack's configuration block sends, in 100 ms,
/// whatever its drop's own.
constexpr int32_t kRackHoldUp = 3;

/// The health block of a head (type HVX6_Health): three bitmaps of 4 words,
/// a bit for each Modbus Plus node (node n in word (n - 1) / 16, bit
/// (n - 1) mod 16) that says its data are fresh, then the watchdog word.
constexpr int32_t kHealthGlobalInputWord = 0;
constexpr int32_t kHealthSpecificOutputWord = 4;
constexpr int32_t kHealthSpecificInputWord = 8;
constexpr int32_t kHealthWatchdogWord = 12;

/// The name prefix of everything generated for a head: "HVX6_Hs" + the
/// head's slot in the CPU rack + "_Hn" + the Modbus Plus node of the HVX6
/// device that replaces it.
std::string headPrefix(int32_t slot, int32_t node);

/// The name prefix of everything generated for a QDIO rack: "QDIO_Hs" +
/// head slot + "_Hn" + device node + "_Rn" + the rack's own node, all from
/// the rack's record.
std::string rackPrefix(const NodeConfig& rack);

/// The variables of `head`: its watchdog instance, its device settings with
/// their initial values, its health block and one INT array per data block
/// that has registers, indexed by the %MW register number that carries each
/// element. `locatedOffset` (the -OFFSET option) shifts every %MW address
/// (and nothing else).
void writeHeadVariables(common::LineSink& out, const NomHead& head, int32_t locatedOffset);

/// The variables of a QDIO rack: its configuration health, its control block
/// instance and its configuration with the initial values of every slot
/// that holds a module with data.
void writeRackVariables(common::LineSink& out, const NodeConfig& rack);

}  // namespace trevanta
