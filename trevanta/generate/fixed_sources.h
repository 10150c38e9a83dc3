// The conversion's fixed sources: the section files start empty, and the
// data types and function blocks are written to their working files.
#pragma once

#include "trevanta/conversion.h"

namespace trevanta {

/// Creates "QDIO_CONFIG.xml", "QDIO_VARS.xml", "QDIO_INPUTS.xml" and
/// "QDIO_OUTPUTS.xml" empty, then writes "QDIO_DDT.xml" and "QDIO_FB.xml",
/// each through file 3. A file that cannot be created ends the run with the
/// fatal report.
void writeFixedSources(Conversion& run);

}  // namespace trevanta
