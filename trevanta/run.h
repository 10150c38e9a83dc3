// One conversion from the command line to the new archive: the steps in
// order.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"
#include "trevanta/archive_steps.h"

namespace trevanta {

class RelocationSink;

/// Runs one conversion with the command line `args` (without the program
/// name) and returns the exit status.
int runConversion(common::Console& console, const std::vector<std::string>& args);

/// The same with the archive steps `archive` in place of this host's, and
/// every rewrite of a topological reference told to `relocations` when
/// given.
int runConversion(common::Console& console, const std::vector<std::string>& args,
                  ArchiveSteps& archive, RelocationSink* relocations = nullptr);

}  // namespace trevanta
