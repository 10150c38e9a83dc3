// The conversion's fixed sources: the section and variable files start
// empty for the per-head step to append to, and the data types and function
// blocks are written to their working files.
#pragma once

#include "trevanta/merge/project_merge.h"
#include "trevanta/work_files.h"

namespace trevanta {

/// Creates "QDIO_CONFIG.xml", "QDIO_VARS.xml", "QDIO_INPUTS.xml" and
/// "QDIO_OUTPUTS.xml" empty in `folder`, then writes "QDIO_DDT.xml" and
/// "QDIO_FB.xml". A file that cannot be created ends the run with the fatal
/// report.
void writeFixedSources(const WorkFolder& folder);

/// The generated source files of `folder`, as the merge copies them in.
GeneratedSources generatedSources(const WorkFolder& folder);

}  // namespace trevanta
