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

void PUSH_HVX6_CONFIG(common::LineSink& out);
void PUSH_HVX6_HEALTH(common::LineSink& out);
void PUSH_QDIO_CONFIG(common::LineSink& out);
void PUSH_QDIO_SLOT(common::LineSink& out);
void PUSH_QDIO_MODULE_STATUS(common::LineSink& out);
void PUSH_QDIO_CONFIG_HEALTH(common::LineSink& out);
void PUSH_QDIO_HEALTH(common::LineSink& out);

/// All seven, in the order "QDIO_DDT.xml" holds them.
void PUSH_ALL_DDTS(common::LineSink& out);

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
void PUSH_NOMHEAD_VARIABLES(common::LineSink& out, const NomHead& head, int32_t locatedOffset);

/// The variables of a QDIO rack: its configuration health, its control block
/// instance and its configuration with the initial values of every slot
/// that holds a module with data.
void PUSH_VARIABLES(common::LineSink& out, const NodeConfig& rack);

}  // namespace trevanta
