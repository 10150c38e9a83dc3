/*
 * Checks how a list of arguments becomes a target address, a port, two flags and a help request,
 * by parsing literal lists and comparing the resulting fields.
 */
#include "quennit/cmdline.h"

#include <gtest/gtest.h>

namespace quennit {
namespace {

TEST(CommandLineTest, TargetPortAndFlags) {
  struct Case {
    std::vector<std::string> args;
    const char* ip;
    int32_t port;
    bool verbose;
    bool full;
  };
  // A flag in first place is not taken, so "-V" before the address leaves `verbose` false. The
  // port is 502 unless a colon brings another, even across arguments: ":" followed by "7" gives 7,
  // and the later ":8" does not replace it.
  const Case cases[] = {
      {{"10.1.2.3:5020", "-V"}, "10.1.2.3", 5020, true, false},
      {{"-V", "10.1.2.3"}, "10.1.2.3", 502, false, false},
      {{"192.168.10.55"}, "192.168.10.55", 502, false, false},
      {{"  10.0.0.1", "-f"}, "10.0.0.1", 502, false, true},
      {{"-F", "-V"}, "", 502, true, false},
      {{":1502"}, "", 1502, false, false},
      {{"HOST", "10.0.0.2", ":", "7", ":8"}, "10.0.0.2", 7, false, false},
      {{"10.0.0.3:X"}, "10.0.0.3", 0, false, false},
      {{}, "", 502, false, false},
      {{"abc.def"}, "ABC.DEF", 502, false, false},
  };
  for (const Case& c : cases) {
    const CommandLine command = parseCommandLine(c.args);
    const std::string shown = c.args.empty() ? "" : c.args[0];
    EXPECT_FALSE(command.help) << shown;
    EXPECT_EQ(command.targetIp, c.ip) << shown;
    EXPECT_EQ(command.port, c.port) << shown;
    EXPECT_EQ(command.verbose, c.verbose) << shown;
    EXPECT_EQ(command.fullListing, c.full) << shown;
  }
}

// The two characters must stand together in one argument, though other text may surround them.
TEST(CommandLineTest, HelpAnywhere) {
  EXPECT_TRUE(parseCommandLine({"10.1.2.3", "-?"}).help);
  EXPECT_TRUE(parseCommandLine({"x-?y"}).help);
  EXPECT_FALSE(parseCommandLine({"-", "?"}).help);
}

}  // namespace
}  // namespace quennit
