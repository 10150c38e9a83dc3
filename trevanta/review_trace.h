// What ties the review page to the conversion it describes: the input
// archive as the expansion read it, the addresses each head was given and
// where from, and the partial restore files as they lie in the working
// folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "trevanta/archive/archive.h"
#include "trevanta/model/plant.h"
#include "trevanta/review/report_trace.h"
#include "trevanta/work_files.h"

namespace trevanta {

/// The input archive of the run: its file name without folders, its size
/// and its SHA-256, as the expansion read it.
struct InputArchive {
  std::string name;
  uint64_t size = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits; empty when not known
};

/// The input archive named `name`, of the expansion's `digest`.
InputArchive inputArchive(std::string name, const std::optional<ArchiveDigest>& digest);

/// The top of the review page: the converter, `input`, every address of the
/// heads of `plant` and its source, and the SHA-256 of each head's partial
/// restore file in `folder`, read back from the file.
TraceData gatherTrace(const InputArchive& input, const Plant& plant, const WorkFolder& folder);

}  // namespace trevanta
