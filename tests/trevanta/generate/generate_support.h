// Helpers for the generated-source tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/line_sink.h"

namespace trevanta::testing {

/// The lines that `push` writes, split at their CR LF ends. A text that does
/// not end each line with CR LF, or a lone CR or LF, fails the test.
std::vector<std::string> linesOf(const std::function<void(common::LineSink&)>& push);

/// The lines joined again, each with CR LF.
std::string joined(const std::vector<std::string>& lines);

/// The Structured Text of every program section in `lines`: the lines after
/// each "<STSource>" line (whatever its indentation) up to its closing
/// "\t\t</STSource>" line.
std::vector<std::vector<std::string>> structuredTextOf(const std::vector<std::string>& lines);

}  // namespace trevanta::testing
