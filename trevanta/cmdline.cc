/*
 * Turns the arguments of the run into an Options record, checks the addresses in it and copies
 * them into the head table. parseCommandLine cuts the upper-cased arguments into tokens and hands
 * them to applyOption, which stores the values and also logs IP and node options in
 * Options::given. checkAddressOptions reads both that log and the stored values; giveHeadAddresses
 * copies without checking, so the check belongs before it. A bad option is not reported to the
 * caller: a message is printed and the run ends. The operator prompts stand apart and share the
 * trimming of blanks.
 */
#include "trevanta/cmdline.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "common/fatal.h"
#include "common/number.h"
#include "common/text.h"

namespace trevanta {
namespace {

// Starts the echo line of an option: head 1 with "HVX6_IP" gives "   NOMhead(1).HVX6_IP = ".
std::string headLabel(int head, std::string_view field) {
  return "   NOMhead(" + std::to_string(head) + ")." + std::string(field) + " = ";
}

// The HVX6 address options of heads 0 to 3, in the order they are tested.
struct DeviceOption {
  const char* ipOption;
  const char* dropOption;
  int head;
};
// The names are in upper case because tokens are upper-cased before they are matched. No option
// name begins with another, so prefix matching does not depend on the order of the tests; a new
// name must keep that. The head number indexes Options::heads and must stay below
// kHeadsWithOptions.
constexpr DeviceOption kDeviceOptions[] = {
    {"-CPUHVX6IP", "-CPUHVX6DROP", 0},
    {"-NOM1HVX6IP", "-NOM1HVX6DROP", 1},
    {"-NOM2HVX6IP", "-NOM2HVX6DROP", 2},
    {"-NOM3HVX6IP", "-NOM3HVX6DROP", 3},
};

// Takes `token` into `options` when it is an option and echoes it; false
// when it is none.
bool applyOption(common::Console& console, const std::string& token, Options& options) {
  if (auto value = matchOption(console, token, "-CPUIP", OptionForm::Prefix)) {
    // One CPU address serves all four heads, so the echo below shows head 0 alone.
    for (HeadAddressOptions& head : options.heads) head.headIp = withoutBlanksAround(*value);
    options.given.push_back({"-CPUIP", *value});
    console.line(headLabel(0, "Head_IP") + options.heads[0].headIp);
    return true;
  }
  if (auto value = matchOption(console, token, "-CPUINDEX", OptionForm::NumberValue)) {
    options.heads[0].headIndex = common::readNumber(*value);
    console.line(headLabel(0, "head_index") + std::to_string(options.heads[0].headIndex));
    return true;
  }
  for (const DeviceOption& option : kDeviceOptions) {
    HeadAddressOptions& head = options.heads[static_cast<size_t>(option.head)];
    if (auto value = matchOption(console, token, option.ipOption, OptionForm::Prefix)) {
      head.hvx6Ip = withoutBlanksAround(*value);
      options.given.push_back({option.ipOption, *value});
      console.line(headLabel(option.head, "HVX6_IP") + head.hvx6Ip);
      return true;
    }
    if (auto value = matchOption(console, token, option.dropOption, OptionForm::Prefix)) {
      head.hvx6Drop = common::readNumber(*value);
      // The value is logged as typed, since the number read from it no longer shows what a refusal
      // has to quote.
      options.given.push_back({option.dropOption, *value, true});
      console.line(headLabel(option.head, "HVX6_drop") + std::to_string(head.hvx6Drop));
      return true;
    }
  }
  if (matchOption(console, token, "-OFFSET", OptionForm::Exact)) {
    options.locatedOffset = 1;
    console.line("   Located Variables offset by 1 to compensate for %SW141=1 by VOSK.");
    return true;
  }
  if (matchOption(console, token, "-?", OptionForm::Prefix)) {
    printHelp(console);
    common::endRunAfterKey(console);
  }
  return false;
}

// Does not return, so the checks after a call see only values that passed.
[[noreturn]] void refuseOption(common::Console& console, const std::string& message) {
  console.bell();
  console.line("ERROR: " + message);
  common::endRunAfterKey(console);
}

// A part of an IP address: one to three digits without a leading zero, 0
// to 255.
bool isAddressPart(std::string_view part) {
  if (part.empty() || part.size() > 3 || (part.size() > 1 && part[0] == '0')) return false;
  int value = 0;
  for (char c : part) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  // At most three digits get here, so the value cannot exceed 999 and the sum cannot overflow:
  // "255" passes, "256" does not.
  return value <= 255;
}

}  // namespace

void checkAddressOptions(common::Console& console, const Options& options) {
  // Goes through every logged option, so a malformed address ends the run even when a later repeat
  // of the option replaced it. An option without a value logs an empty text, which is no IP
  // address.
  for (const GivenAddress& given : options.given) {
    const std::string quoted = "'" + given.value + "' given with " + given.option;
    if (!given.isNode && !isIpAddress(withoutBlanksAround(given.value))) {
      refuseOption(console, quoted + " is not an IP address (a.b.c.d, each 0-255).");
    }
    const int32_t node = common::readNumber(given.value);
    if (given.isNode && node != 0 && (node < 1 || node > 64)) {
      refuseOption(console, quoted + " but MB+ node must be 1-64.");
    }
  }
  // The addresses the run would give, in the order of the options list:
  // the M580's, then each HVX6 device's. The M580 may serve several heads;
  // no two devices may share an address.
  std::vector<std::pair<const char*, const std::string*>> addresses = {
      {"-CPUIP", &options.heads[0].headIp}};
  for (const DeviceOption& option : kDeviceOptions) {
    addresses.emplace_back(option.ipOption,
                           &options.heads[static_cast<size_t>(option.head)].hvx6Ip);
  }
  // Compares each pair once. Comparing texts is enough: the stored addresses are trimmed and the
  // loop above refused leading zeros, so an address has just one spelling.
  for (size_t i = 0; i < addresses.size(); ++i) {
    for (size_t j = i + 1; j < addresses.size(); ++j) {
      const std::string& address = *addresses[i].second;
      if (address.empty() || address != *addresses[j].second) continue;
      refuseOption(console, std::string(addresses[i].first) + " and " + addresses[j].first +
                                " give the same IP address " + address + ".");
    }
  }
}

void giveHeadAddresses(const Options& options, HeadTable& heads) {
  for (int h = 0; h < kHeadsWithOptions; ++h) {
    const HeadAddressOptions& given = options.heads[static_cast<size_t>(h)];
    NomHead& head = heads[h];
    head.headIp = given.headIp;
    head.headIndex = given.headIndex;
    head.hvx6Ip = given.hvx6Ip;
    head.hvx6Drop = given.hvx6Drop;
    // A node that reads as 0 is asked for later, and so is a missing address.
    auto source = [](bool named) {
      return named ? AddressSource::CommandLine : AddressSource::None;
    };
    head.headIpSource = source(!given.headIp.empty());
    head.hvx6IpSource = source(!given.hvx6Ip.empty());
    // Zero stands for "not given", so a node typed as 0 also leaves the source at None.
    head.hvx6DropSource = source(given.hvx6Drop != 0);
  }
}

void printHelp(common::Console& console) {
  static constexpr const char* kHelp[] = {
      "  Command line options are:",
      "     filename for .zef source file",
      "     -OFFSET for subtracting 1 from located Health, Input, and Output locations.",
      "     -CPUIPpa.b.c.d for M580 CPU IP Address (a.b.c.d)",
      "     -CPUINDEXx for M580 CPU Modbus/TCP Index (0<x<255)",
      "     -CPUHVX6IPpa.b.c.d for HVX6 to replace Quantum CPU IP Address (a.b.c.d)",
      "     -CPUHVX6dropx MB+ node x for HVX6 to replace Quantum CPU IP Address (a.b.c.d)",
      "     -NOMxHVX6IPpa.b.c.d for HVX6 to replace Quantum CPU IP Address (a.b.c.d)",
      "     -NOMxHVX6dropx MB+ node x for HVX6 to replace Quantum CPU IP Address (a.b.c.d)",
      "     -? for Help",
      ("  Example: >trevanta test.zef -cpuip192.168.15.20 -cpuhvx6ip192.168.15.18 "
       "-cpuhvx6drop18 -offset"),
  };
  for (const char* line : kHelp) console.line(line);
}

// An option typed without a value gives an empty string, not nothing, so callers must test the
// optional and not its text. The comparison is case-sensitive and expects an upper-case token.
std::optional<std::string> matchOption(common::Console& console, std::string_view token,
                                       std::string_view option, OptionForm form) {
  if (token.size() < option.size() || token.substr(0, option.size()) != option) return {};
  if (form == OptionForm::Exact && token.size() != option.size()) return {};
  std::string value(token.substr(option.size()));
  // Does not return for a bad or empty value, so the caller can read the number without a test of
  // its own.
  if (form == OptionForm::NumberValue) requireNumber(console, value);
  return value;
}

void requireNumber(common::Console& console, std::string_view text) {
  bool hex = false;
  bool valid = !text.empty();
  for (char c : text) {
    if (!valid) break;
    // An X switches the letters A to F on for the characters after it: "X1F" passes, while "1FX"
    // fails at the F, before the X is seen.
    if (c == 'X') {
      hex = true;
    } else if (!(std::isdigit(static_cast<unsigned char>(c)) || (hex && c >= 'A' && c <= 'F'))) {
      valid = false;
    }
  }
  if (valid) return;
  console.bell();
  console.line("isitanumber? ERROR - String must be a number. Found:" + std::string(text));
  common::endRunAfterKey(console);
}

bool isIpAddress(std::string_view text) {
  if (text == "0.0.0.0" || text == "255.255.255.255") return false;
  int parts = 0;
  size_t start = 0;
  for (;;) {
    const size_t stop = text.find('.', start);
    // Without a further full stop, stop is npos and the length is larger than what is left; substr
    // then cuts at the end of the text.
    if (!isAddressPart(text.substr(start, stop - start))) return false;
    ++parts;
    if (stop == std::string_view::npos) return parts == 4;
    // A full stop after the fourth part means that more follows, so "1.2.3.4." and "1.2.3.4.5" are
    // both refused here.
    if (parts == 4) return false;
    start = stop + 1;
  }
}

// The result points into the caller's text and must not outlive it; text of blanks alone gives an
// empty view.
std::string_view withoutBlanksAround(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A line holding "a,b" in double quotes, then a comma and c, gives a,b: the quoted comma is kept
// and the next one ends the item. A quote left open runs to the end of the line.
std::string promptAnswer(std::string_view line) {
  std::string item;
  bool quoted = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      break;
    } else {
      item.push_back(c);
    }
  }
  return std::string(withoutBlanksAround(item));
}

std::string prompt(common::Console& console, std::string_view text) {
  console.write(std::string(text) + "? ");
  std::optional<std::string> line = console.readLine();
  // Only the end of input ends the run; an empty line is an answer and comes back as an empty
  // string.
  if (!line) {
    console.line("");
    console.line("ERROR: End of input while waiting for an answer.");
    common::endRun(1);
  }
  return promptAnswer(*line);
}

Options parseCommandLine(common::Console& console, const std::vector<std::string>& args) {
  std::string joined;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += args[i];
  }
  if (joined.empty()) {
    printHelp(console);
    common::endRunAfterKey(console);
  }
  // The arguments end at the first empty one; those after it are neither counted nor read.
  const auto firstEmpty = std::find(args.begin(), args.end(), std::string());
  const int64_t used = firstEmpty - args.begin();
  if (used > kMaxArguments) {
    common::fatal(common::FatalKind::OutOfBounds, "argument(" + std::to_string(used) + ")");
  }
  Options options;
  for (auto arg = args.begin(); arg != firstEmpty; ++arg) {
    // A "~" separates tokens within an argument, and the one added here closes the last token:
    // "a.zef~-offset" becomes "A.ZEF~-OFFSET~" and yields two tokens.
    const std::string text = common::upperCase(*arg) + "~";
    size_t start = 0;
    for (size_t stop = text.find('~'); stop != std::string::npos;
         start = stop + 1, stop = text.find('~', start)) {
      const std::string token = text.substr(start, stop - start);
      if (token.empty() || applyOption(console, token, options)) continue;
      // Only the first token that is no option can name the archive; a second one is an error.
      if (options.archive.empty()) {
        options.archive = token;
        continue;
      }
      console.line("ERROR:  Bad command line option: '" + token + "'");
      console.bell();
      common::endRunAfterKey(console);
    }
  }
  return options;
}

}  // namespace trevanta
