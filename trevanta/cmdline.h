// The command line of the converter and the shared mechanics of the
// operator prompts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

namespace trevanta {

struct Conversion;

/// Most arguments a command line may hold.
constexpr int kMaxArguments = 100;

/// Processes the arguments (without the program name): sets the options,
/// echoes them, and takes the first other token as the archive name. Ends
/// the run on help, an empty command line or a bad option.
void PARSECOMMAND(Conversion& run, const std::vector<std::string>& args);

void PRINTHELP(common::Console& console);

/// Whether `token` matches `option` (kind 0: prefix; 1: equal; 2: prefix
/// with a value that must be a number). Sets the run's option value to the
/// rest of the token, or empties it.
bool TESTSTRING(Conversion& run, std::string_view token, std::string_view option, int kind);

/// 1 when `text` is a number (decimal, or hexadecimal after an "X");
/// otherwise reports the error and ends the run with status 1.
int ISITANUMBER(common::Console& console, std::string_view text);

/// 1 for a valid IP address; 2 shorter than 7 characters; 3 more than three
/// full stops; 4 a part above 255; 5 not exactly three full stops.
int CHECKIPSTRING(std::string_view text);

/// The answer in a typed line: its first item, ending at the first comma
/// outside double quotes; the quotes are dropped, and so are blanks and tabs
/// at both ends.
std::string promptAnswer(std::string_view line);

/// Shows `text` + "? " and reads the answer. At the end of input the run
/// ends with a message and status 1.
std::string PROMPT(common::Console& console, std::string_view text);

}  // namespace trevanta
