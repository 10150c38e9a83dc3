// The command line of the converter and the shared mechanics of the
// operator prompts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "trevanta/model/plant.h"

namespace trevanta {

/// Most arguments a command line may hold.
constexpr int kMaxArguments = 100;

/// Heads whose addresses the options can give: the CPU's own port (head 0)
/// and NOM heads 1 to 3.
constexpr int kHeadsWithOptions = 4;

/// The addresses that the options give one head's replacement; empty texts
/// and zeros where none is given (the operator is asked for them later).
struct HeadAddressOptions {
  std::string headIp;     // the M580 CPU's IP address (-CPUIP, for heads 0 to 3)
  int32_t headIndex = 0;  // the M580 CPU's Modbus/TCP index (-CPUINDEX, head 0)
  std::string hvx6Ip;     // the HVX6 device's IP address (-CPUHVX6IP, -NOMkHVX6IP)
  int32_t hvx6Drop = 0;   // the HVX6 device's Modbus Plus node (-CPUHVX6DROP, -NOMkHVX6DROP)
};

/// An address option as the command line gave it: its name as the options
/// list spells it and its value as typed (upper case).
struct GivenAddress {
  std::string option;
  std::string value;
  bool isNode = false;  // a Modbus Plus node; else an IP address
};

/// What the command line asks for.
struct Options {
  std::string archive;        // the first token that is not an option, upper case
  int32_t locatedOffset = 0;  // 1 with -OFFSET: generated located addresses one higher
  std::array<HeadAddressOptions, kHeadsWithOptions> heads;
  std::vector<GivenAddress> given;  // every address option, in command-line order
};

/// Reads the arguments (without the program name) and echoes each option
/// as it is taken; the first token that is not an option names the archive.
/// Ends the run on help, an empty command line or a bad option.
Options parseCommandLine(common::Console& console, const std::vector<std::string>& args);

/// Ends the run, after a key, with status 1 when an address option is not
/// one: an IP address that is malformed, an HVX6 node other than 1 to 64
/// (one that reads as 0 is asked for later), or two options that give two
/// devices the same IP address. Reads the options alone: also those of
/// heads the project may lack.
void checkAddressOptions(common::Console& console, const Options& options);

/// Gives heads 0 to 3 the addresses that the options name (empty texts and
/// zeros where they name none).
void giveHeadAddresses(const Options& options, HeadTable& heads);

void printHelp(common::Console& console);

/// How a token must match an option's name.
enum class OptionForm {
  Prefix,       // the token begins with the name; the rest is the value
  Exact,        // the token is the name
  NumberValue,  // as Prefix, and the value must be a number (else the run ends)
};

/// The rest of `token` after `option` when the token matches it in `form`;
/// nothing when it does not.
std::optional<std::string> matchOption(common::Console& console, std::string_view token,
                                       std::string_view option, OptionForm form);

/// Returns when `text` is a number (decimal, or hexadecimal after an "X");
/// otherwise reports the error and ends the run with status 1.
void requireNumber(common::Console& console, std::string_view text);

/// Whether `text` is an IP address: four decimal numbers of one to three
/// digits, each 0 to 255 and without leading zeros, separated by three full
/// stops, and nothing else; 0.0.0.0 and 255.255.255.255 are no device's.
/// The caller drops the blanks around it.
bool isIpAddress(std::string_view text);

/// The text without the blanks and tabs at both ends.
std::string_view withoutBlanksAround(std::string_view text);

/// The answer in a typed line: its first item, ending at the first comma
/// outside double quotes; the quotes are dropped, and so are blanks and tabs
/// at both ends.
std::string promptAnswer(std::string_view line);

/// Shows `text` + "? " and reads the answer. At the end of input the run
/// ends with a message and status 1.
std::string prompt(common::Console& console, std::string_view text);

}  // namespace trevanta
