/*
 * Turns the argument list into an Options record and holds the checks that operator prompts share.
 * parseCommandLine upper-cases and splits the arguments into tokens and offers each to
 * applyOption, which tries the option names through matchOption, stores the value and echoes it. A
 * token that no option claims becomes the archive name, once. giveHeadAddresses later copies the
 * stored addresses into the head table. Bad input is not reported to the caller: the run ends
 * inside these functions.
 */
#include "trevanta/cmdline.h"

#include <algorithm>
#include <cctype>

#include "common/fatal.h"
#include "common/number.h"
#include "common/text.h"

namespace trevanta {
namespace {

std::string headLabel(int head, std::string_view field) {
  return "   NOMhead(" + std::to_string(head) + ")." + std::string(field) + " = ";
}

// The HVX6 address options of heads 0 to 3, in the order they are tested.
struct DeviceOption {
  const char* ipOption;
  const char* dropOption;
  int head;
};
// The row's head number indexes Options::heads. For example, "-NOM2HVX6DROP18" matches nothing in
// the first two rows, then stores 18 in heads[2].hvx6Drop.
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
    // One CPU address serves all four heads, though only head 0 is echoed; a repeated option
    // overwrites the earlier value.
    for (HeadAddressOptions& head : options.heads) head.headIp = *value;
    console.line(headLabel(0, "Head_IP") + *value);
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
      head.hvx6Ip = *value;
      console.line(headLabel(option.head, "HVX6_IP") + *value);
      return true;
    }
    if (auto value = matchOption(console, token, option.dropOption, OptionForm::Prefix)) {
      head.hvx6Drop = common::readNumber(*value);
      console.line(headLabel(option.head, "HVX6_drop") + std::to_string(head.hvx6Drop));
      return true;
    }
  }
  if (matchOption(console, token, "-OFFSET", OptionForm::Exact)) {
    options.locatedOffset = 1;
    console.line("   Located Variables offset by 1 to compensate for %SW141=1 by VOSK.");
    return true;
  }
  // Matched as a prefix, so "-?" followed by other characters also shows the help.
  if (matchOption(console, token, "-?", OptionForm::Prefix)) {
    printHelp(console);
    common::endRunAfterKey(console);
  }
  return false;
}

}  // namespace

// Overwrites all four fields of each head, also with empty texts and zeros, so calling it after
// addresses were filled in by other means would lose them.
void giveHeadAddresses(const Options& options, HeadTable& heads) {
  for (int h = 0; h < kHeadsWithOptions; ++h) {
    const HeadAddressOptions& given = options.heads[static_cast<size_t>(h)];
    NomHead& head = heads[h];
    head.headIp = given.headIp;
    head.headIndex = given.headIndex;
    head.hvx6Ip = given.hvx6Ip;
    head.hvx6Drop = given.hvx6Drop;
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

// The comparison is case-sensitive, so callers pass tokens already in upper case. A token that is
// just the option's name still matches and yields an empty text, which differs from no match.
std::optional<std::string> matchOption(common::Console& console, std::string_view token,
                                       std::string_view option, OptionForm form) {
  if (token.size() < option.size() || token.substr(0, option.size()) != option) return {};
  // "-OFFSET2" is therefore no option and falls through to the archive name or the error.
  if (form == OptionForm::Exact && token.size() != option.size()) return {};
  std::string value(token.substr(option.size()));
  if (form == OptionForm::NumberValue) requireNumber(console, value);
  return value;
}

void requireNumber(common::Console& console, std::string_view text) {
  bool hex = false;
  bool valid = !text.empty();
  for (char c : text) {
    if (!valid) break;
    // Letters A to F count only once an X has been seen: "XA5" passes, "A5" fails. Empty text,
    // signs, blanks and a lower-case x fail too.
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

// Returns the first problem met from left to right. The minimum of 7 is four one-digit parts and
// three stops.
IpCheck checkIpAddress(std::string_view text) {
  if (text.size() < 7) return IpCheck::TooShort;
  int stops = 0;
  int part = 0;
  for (char c : text) {
    if (c == '.') {
      if (++stops > 3) return IpCheck::TooManyStops;
      part = 0;
    } else if (c >= '0' && c <= '9') {
      part = part * 10 + (c - '0');
      // Testing after each digit keeps part at 2559 or less, so a long run of digits cannot
      // overflow it.
      if (part > 255) return IpCheck::PartAbove255;
    }
  }
  return stops == 3 ? IpCheck::Valid : IpCheck::NotThreeStops;
}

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
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  const auto first = std::find_if_not(item.begin(), item.end(), blank);
  // Text of blanks alone puts first at the end and last at the beginning, so the test below gives
  // an empty answer instead of an invalid range.
  const auto last = std::find_if_not(item.rbegin(), item.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string prompt(common::Console& console, std::string_view text) {
  console.write(std::string(text) + "? ");
  std::optional<std::string> line = console.readLine();
  // Only the end of input ends the run; an empty line is returned as an empty answer.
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
  // Arguments from the first empty one onward are ignored, and only those before it count toward
  // the limit.
  const auto firstEmpty = std::find(args.begin(), args.end(), std::string());
  const int64_t used = firstEmpty - args.begin();
  if (used > kMaxArguments) {
    common::fatal(common::FatalKind::OutOfBounds, "argument(" + std::to_string(used) + ")");
  }
  Options options;
  for (auto arg = args.begin(); arg != firstEmpty; ++arg) {
    // "~" separates tokens within one argument, and the added one closes the last token:
    // "test.zef~-offset" becomes "TEST.ZEF~-OFFSET~" and yields two tokens.
    const std::string text = common::upperCase(*arg) + "~";
    size_t start = 0;
    for (size_t stop = text.find('~'); stop != std::string::npos;
         start = stop + 1, stop = text.find('~', start)) {
      const std::string token = text.substr(start, stop - start);
      if (token.empty() || applyOption(console, token, options)) continue;
      // Only one token can be the archive; the next unclaimed one is reported as a bad option.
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
