// The seven derived data types that the generated function blocks and
// variables are declared with, as DDT sources of the project exchange XML.
// Each operation writes one complete source; the texts are the same for
// every project.
#pragma once

#include "common/line_sink.h"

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

}  // namespace trevanta
