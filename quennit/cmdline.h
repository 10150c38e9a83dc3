// The proxy reader's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quennit {

inline constexpr int32_t kDefaultPort = 502;

struct CommandLine {
  bool help = false;            // "-?" somewhere
  std::string targetIp;         // the first token with a "."; empty: ask the operator
  int32_t port = kDefaultPort;  // the first token after a ":"
  bool verbose = false;         // the last token is "-V"
  bool fullListing = false;     // the last token is "-F"
};

/// Reads the arguments (without the program name): joined with single
/// blanks, leading blanks removed, upper case, cut into tokens at blanks and
/// ":".
CommandLine parseCommandLine(const std::vector<std::string>& args);

}  // namespace quennit
