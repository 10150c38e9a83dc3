// The conversion's fixed sources: the section files start empty, and the
// data types and function blocks are written to their working files.
#pragma once

#include "trevanta/conversion.h"

namespace trevanta {

/// The working source files that the per-head phase appends to and the
/// merge inserts into the project.
inline constexpr const char* kConfigSectionsFile = "QDIO_CONFIG.xml";
inline constexpr const char* kVariablesFile = "QDIO_VARS.xml";
inline constexpr const char* kInputSectionsFile = "QDIO_INPUTS.xml";
inline constexpr const char* kOutputSectionsFile = "QDIO_OUTPUTS.xml";

/// Creates "QDIO_CONFIG.xml", "QDIO_VARS.xml", "QDIO_INPUTS.xml" and
/// "QDIO_OUTPUTS.xml" empty, then writes "QDIO_DDT.xml" and "QDIO_FB.xml",
/// each through file 3. A file that cannot be created ends the run with the
/// fatal report.
void writeFixedSources(Conversion& run);

}  // namespace trevanta
