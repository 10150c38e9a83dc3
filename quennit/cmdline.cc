/*
 * Turns the program's arguments into a CommandLine: they are joined into one upper-case string,
 * which is then cut into tokens that are sorted into address, port and options; a -? found
 * anywhere ends the work early with only the help flag set.
 */
#include "quennit/cmdline.h"

#include "common/number.h"
#include "common/text.h"

namespace quennit {
namespace {

struct Token {
  std::string text;
  bool afterColon = false;
};

std::vector<Token> tokens(const std::string& line) {
  std::vector<Token> result;
  Token current;
  bool colonSeen = false;
  auto finish = [&]() {
    if (current.text.empty()) return;
    result.push_back(current);
    current = Token{};
  };
  for (char c : line) {
    if (c == ' ' || c == ':') {
      finish();
      if (c == ':') colonSeen = true;
      continue;
    }
    if (current.text.empty()) {
      current.afterColon = colonSeen;
      colonSeen = false;
    }
    current.text.push_back(c);
  }
  finish();
  return result;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  std::string joined;
  for (size_t i = 0; i < args.size(); ++i) {
    if (i > 0) joined += ' ';
    joined += args[i];
  }
  const size_t first = joined.find_first_not_of(' ');
  joined = first == std::string::npos ? std::string() : joined.substr(first);
  joined = common::upperCase(joined);

  CommandLine command;
  if (joined.find("-?") != std::string::npos) {
    command.help = true;
    return command;
  }
  bool portGiven = false;
  const std::vector<Token> list = tokens(joined);
  for (const Token& token : list) {
    // Tested before the port, so the first dotted token is the address even right after a colon.
    if (command.targetIp.empty() && token.text.find('.') != std::string::npos) {
      command.targetIp = token.text;
    } else if (!portGiven && token.afterColon) {
      command.port = common::readNumber(token.text);
      portGiven = true;
    }
  }
  if (!list.empty()) {
    // The whole line is upper case by now, so -v and -f match too.
    command.verbose = list.back().text == "-V";
    command.fullListing = list.back().text == "-F";
  }
  return command;
}

}  // namespace quennit
