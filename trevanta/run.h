// One conversion from the command line to the new archive: the steps in
// order.
#pragma once

#include <string>
#include <vector>

#include "common/console.h"

namespace trevanta {

class RelocationSink;

/// Runs one conversion with the command line `args` (without the program
/// name) and returns the exit status.
int runConversion(common::Console& console, const std::vector<std::string>& args);

/// The same, with every rewrite of a topological reference told to
/// `relocations` when it is given.
int runConversion(common::Console& console, const std::vector<std::string>& args,
                  RelocationSink* relocations);

}  // namespace trevanta
