#include "trevanta/cmdline.h"

#include <algorithm>
#include <cctype>

#include "common/fatal.h"
#include "common/number.h"
#include "common/text.h"
#include "trevanta/conversion.h"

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
constexpr DeviceOption kDeviceOptions[] = {
    {"-CPUHVX6IP", "-CPUHVX6DROP", 0},
    {"-NOM1HVX6IP", "-NOM1HVX6DROP", 1},
    {"-NOM2HVX6IP", "-NOM2HVX6DROP", 2},
    {"-NOM3HVX6IP", "-NOM3HVX6DROP", 3},
};

bool applyOption(Conversion& run, const std::string& token) {
  common::Console& console = run.console;
  if (TESTSTRING(run, token, "-CPUIP", 0)) {
    for (int head = 0; head <= 3; ++head) run.NOMhead[head].HeadIP = run.optionValue;
    console.line(headLabel(0, "Head_IP") + run.optionValue);
    return true;
  }
  if (TESTSTRING(run, token, "-CPUINDEX", 2)) {
    run.NOMhead[0].head_index = common::readNumber(run.optionValue);
    console.line(headLabel(0, "head_index") + std::to_string(run.NOMhead[0].head_index));
    return true;
  }
  for (const DeviceOption& option : kDeviceOptions) {
    if (TESTSTRING(run, token, option.ipOption, 0)) {
      run.NOMhead[option.head].HVX6_IP = run.optionValue;
      console.line(headLabel(option.head, "HVX6_IP") + run.optionValue);
      return true;
    }
    if (TESTSTRING(run, token, option.dropOption, 0)) {
      run.NOMhead[option.head].HVX6_Drop = common::readNumber(run.optionValue);
      console.line(headLabel(option.head, "HVX6_drop") +
                   std::to_string(run.NOMhead[option.head].HVX6_Drop));
      return true;
    }
  }
  if (TESTSTRING(run, token, "-OFFSET", 1)) {
    run.locatedOffset = 1;
    console.line("   Located Variables offset by 1 to compensate for %SW141=1 by VOSK.");
    return true;
  }
  if (TESTSTRING(run, token, "-?", 0)) {
    PRINTHELP(console);
    common::endRunAfterKey(console);
  }
  return false;
}

}  // namespace

void PRINTHELP(common::Console& console) {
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

bool TESTSTRING(Conversion& run, std::string_view token, std::string_view option, int kind) {
  run.optionValue.clear();
  if (token.size() < option.size() || token.substr(0, option.size()) != option) return false;
  if (kind == 1 && token.size() != option.size()) return false;
  run.optionValue = std::string(token.substr(option.size()));
  if (kind == 2) ISITANUMBER(run.console, run.optionValue);
  return true;
}

int ISITANUMBER(common::Console& console, std::string_view text) {
  bool hex = false;
  bool valid = !text.empty();
  for (char c : text) {
    if (!valid) break;
    if (c == 'X') {
      hex = true;
    } else if (!(std::isdigit(static_cast<unsigned char>(c)) || (hex && c >= 'A' && c <= 'F'))) {
      valid = false;
    }
  }
  if (valid) return 1;
  console.bell();
  console.line("isitanumber? ERROR - String must be a number. Found:" + std::string(text));
  common::endRunAfterKey(console);
}

int CHECKIPSTRING(std::string_view text) {
  if (text.size() < 7) return 2;
  int stops = 0;
  int part = 0;
  for (char c : text) {
    if (c == '.') {
      if (++stops > 3) return 3;
      part = 0;
    } else if (c >= '0' && c <= '9') {
      part = part * 10 + (c - '0');
      if (part > 255) return 4;
    }
  }
  return stops == 3 ? 1 : 5;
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
  const auto last = std::find_if_not(item.rbegin(), item.rend(), blank).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string PROMPT(common::Console& console, std::string_view text) {
  console.write(std::string(text) + "? ");
  std::optional<std::string> line = console.readLine();
  if (!line) {
    console.line("");
    console.line("ERROR: End of input while waiting for an answer.");
    common::endRun(1);
  }
  return promptAnswer(*line);
}

void PARSECOMMAND(Conversion& run, const std::vector<std::string>& args) {
  std::string joined;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += args[i];
  }
  if (joined.empty()) {
    PRINTHELP(run.console);
    common::endRunAfterKey(run.console);
  }
  const auto firstEmpty = std::find(args.begin(), args.end(), std::string());
  const int64_t used = firstEmpty - args.begin();
  if (used > kMaxArguments) {
    common::fatal(common::FatalKind::OutOfBounds, "argument(" + std::to_string(used) + ")");
  }
  for (auto arg = args.begin(); arg != firstEmpty; ++arg) {
    const std::string text = common::upperCase(*arg) + "~";
    size_t start = 0;
    for (size_t stop = text.find('~'); stop != std::string::npos;
         start = stop + 1, stop = text.find('~', start)) {
      const std::string token = text.substr(start, stop - start);
      if (token.empty() || applyOption(run, token)) continue;
      if (run.names.filetoopen.empty()) {
        run.names.filetoopen = token;
        continue;
      }
      run.console.line("ERROR:  Bad command line option: '" + token + "'");
      run.console.bell();
      common::endRunAfterKey(run.console);
    }
  }
}

}  // namespace trevanta
