/*
 * Checks how the arguments of a run turn into options, which addresses and node numbers are
 * refused, how an answer typed at a question is read, and how the archive's name splits into the
 * names used later. The command line tests go through a fixture that turns the end of a run into a
 * number, so one table can hold both accepted and refused input. Parsing comes first and fills the
 * options; the check of addresses and nodes works on these, and only then are they handed to the
 * table of heads. What a run reports is compared with the console text, which piles up until it is
 * cleared.
 */
#include "trevanta/cmdline.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "common/fatal.h"
#include "trevanta/address_cases.h"
#include "trevanta/run_names.h"
#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

using testing_support::crlf;

// An ended run arrives as an exception that carries its status. The helpers turn it into a return
// value, with -1 for a run that went on, a value the tests expect from no ended run.
class CommandLineTest : public testing::StepFixture {
 protected:
  // Parses `args` into options() and returns the status the run ended
  // with, or -1 when it went on.
  int parse(const std::vector<std::string>& args) {
    try {
      // The assignment happens only when parsing returns. After an ended run, options() still
      // holds what the parse before it left, so a test must not read it then.
      options_ = parseCommandLine(console(), args);
      return -1;
    } catch (const common::RunEnded& ended) {
      // Only RunEnded is turned into a status. A FatalError passes through to the test, which the
      // test of too many arguments relies on.
      return ended.status;
    }
  }
  int parseAndCheck(const std::vector<std::string>& args);
  std::string out() const { return consoleText(); }
  const Options& options() const { return options_; }

 private:
  Options options_;
};

// The run as far as the checks of the options: the status it ended with,
// or -1 when it went on.
int CommandLineTest::parseAndCheck(const std::vector<std::string>& args) {
  // Tests call this in loops, and the console keeps its text between calls. Without the clearing,
  // an accepted case could still show the error of the case before it.
  clearConsole();
  const int status = parse(args);
  // The check would otherwise look at the options of an earlier call, because a failed parse
  // leaves them untouched.
  if (status != -1) return status;
  try {
    checkAddressOptions(console(), options());
    return -1;
  } catch (const common::RunEnded& ended) {
    return ended.status;
  }
}

TEST_F(CommandLineTest, AnOptionThatIsNoIpAddressEndsTheRun) {
  // The number is the head whose options the address goes to. -CPUIP and -CPUHVX6IP share head 0
  // and differ in the field they fill.
  const std::pair<const char*, size_t> ipOptions[] = {
      {"-CPUIP", 0}, {"-CPUHVX6IP", 0}, {"-NOM1HVX6IP", 1}, {"-NOM3HVX6IP", 3}};
  for (const auto& [option, h] : ipOptions) {
    for (const char* bad : testing::kBadAddresses) {
      EXPECT_EQ(parseAndCheck({"plant.zef", option + std::string(bad)}), 1) << option << bad;
      EXPECT_TRUE(out().ends_with("ERROR: '" + std::string(bad) + "' given with " + option +
                                  " is not an IP address (a.b.c.d, each 0-255).\r\n"))
          << out();
    }
    for (const auto& [typed, address] : testing::kGoodAddresses) {
      // The option stands before the archive name here and after it in the loop above, so both
      // orders are covered.
      EXPECT_EQ(parseAndCheck({option + std::string(typed), "plant.zef"}), -1) << option << typed;
      const HeadAddressOptions& head = options().heads[h];
      // The option is a plain character pointer. Wrapping it in a string compares the text, where
      // == on two pointers would compare where they point.
      EXPECT_EQ(std::string(option) == "-CPUIP" ? head.headIp : head.hvx6Ip, address);
      // The echo shows the address without the blanks typed around it, the same form that is
      // stored.
      EXPECT_TRUE(out().ends_with(" = " + std::string(address) + "\r\n")) << out();
    }
  }
}

TEST_F(CommandLineTest, AnHvx6NodeOptionOutside1To64EndsTheRun) {
  // The value is rounded before the range is checked: 64.4 becomes 64 and passes, while 64.6
  // becomes 65 and is refused.
  const std::pair<const char*, bool> cases[] = {
      {"65", false}, {"-3", false}, {"64.6", false}, {"100000", false},  // refused
      {"1", true},   {"64", true},  {"64.4", true},  {"ABC", true},      // ABC reads as 0:
      {"0", true},   {"0.4", true},                                      // asked later
  };
  for (const char* option : {"-CPUHVX6DROP", "-NOM2HVX6DROP"}) {
    for (const auto& [value, accepted] : cases) {
      const int status = parseAndCheck({"plant.zef", option + std::string(value)});
      EXPECT_EQ(status, accepted ? -1 : 1) << option << value;
      if (!accepted) {
        // The message quotes the value as typed, so 64.6 appears as '64.6' and not as the 65 it
        // rounds to.
        EXPECT_TRUE(out().ends_with("ERROR: '" + std::string(value) + "' given with " + option +
                                    " but MB+ node must be 1-64.\r\n"))
            << out();
      }
    }
  }
}

TEST_F(CommandLineTest, TwoDevicesOnOneIpAddressEndTheRun) {
  struct Case {
    std::vector<std::string> args;
    const char* error;  // empty when the options are accepted
  };
  const Case cases[] = {
      {{"-cpuip10.0.0.1", "-cpuhvx6ip10.0.0.1"},
       "ERROR: -CPUIP and -CPUHVX6IP give the same IP address 10.0.0.1."},
      {{"-nom3hvx6ip10.0.0.1", "-cpuip10.0.0.1"},
       "ERROR: -CPUIP and -NOM3HVX6IP give the same IP address 10.0.0.1."},
      // Named in the order of the options list, whatever the command line's.
      {{"-nom2hvx6ip10.0.0.5", "-nom1hvx6ip10.0.0.5"},
       "ERROR: -NOM1HVX6IP and -NOM2HVX6IP give the same IP address 10.0.0.5."},
      // Of several clashes, the first pair in that order.
      {{"-nom3hvx6ip10.0.0.7", "-nom2hvx6ip10.0.0.7", "-cpuhvx6ip10.0.0.9", "-nom1hvx6ip10.0.0.9"},
       "ERROR: -CPUHVX6IP and -NOM1HVX6IP give the same IP address 10.0.0.9."},
      {{"-cpuhvx6ip 10.0.0.3 ", "-nom3hvx6ip10.0.0.3"},
       "ERROR: -CPUHVX6IP and -NOM3HVX6IP give the same IP address 10.0.0.3."},
      // A malformed address is reported first.
      {{"-cpuip10.0.0.1", "-cpuhvx6ip10.0.0.1", "-nom1hvx6ip1.2.3"},
       "ERROR: '1.2.3' given with -NOM1HVX6IP is not an IP address (a.b.c.d, each 0-255)."},
      // The value given last counts, as for the heads.
      {{"-cpuhvx6ip10.0.0.2", "-nom1hvx6ip10.0.0.2", "-cpuhvx6ip10.0.0.3"}, ""},
      // One M580 for every head, and nodes may repeat: each head has its
      // own network.
      {{"-cpuip10.0.0.1", "-cpuhvx6ip10.0.0.2", "-nom1hvx6ip10.0.0.3", "-cpuhvx6drop5",
        "-nom1hvx6drop5"},
       ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("plant.zef");
    // As a string the expected error can be tested for being empty and joined with the line end;
    // the table holds only a character pointer.
    const std::string error = c.error;
    EXPECT_EQ(parseAndCheck(args), error.empty() ? -1 : 1) << error;
    if (!error.empty()) {
      EXPECT_TRUE(out().ends_with(error + "\r\n")) << out();
    }
  }
}

TEST_F(CommandLineTest, OptionsSetTheHeadsAndEchoInCommandLineOrder) {
  EXPECT_EQ(parse({"-cpuip10.0.0.1", "plant.zef", "-CpuIndex7", "-cpuhvx6ip192.168.1.5",
                   "-cpuhvx6drop18", "-nom2hvx6ip10.1.1.2", "-NOM2HVX6DROP3.5", "-offset"}),
            -1);
  // The archive name stands between the options but has no echo line of its own. The node given as
  // 3.5 is echoed as the rounded 4.
  EXPECT_EQ(out(), crlf({
                       "   NOMhead(0).Head_IP = 10.0.0.1",
                       "   NOMhead(0).head_index = 7",
                       "   NOMhead(0).HVX6_IP = 192.168.1.5",
                       "   NOMhead(0).HVX6_drop = 18",
                       "   NOMhead(2).HVX6_IP = 10.1.1.2",
                       "   NOMhead(2).HVX6_drop = 4",
                       "   Located Variables offset by 1 to compensate for %SW141=1 by VOSK.",
                   }));
  EXPECT_EQ(options().archive, "PLANT.ZEF");
  // A single -CPUIP is stored in every entry of the options, not only in that of head 0.
  for (const HeadAddressOptions& head : options().heads) EXPECT_EQ(head.headIp, "10.0.0.1");
  // The heads take them: -CPUIP names heads 0 to 3, not head 4.
  const auto heads = std::make_unique<HeadTable>();
  // Parsing fills only the options. The table of heads gets its addresses, nodes and index in this
  // separate step.
  giveHeadAddresses(options(), *heads);
  for (int head = 0; head <= 3; ++head) EXPECT_EQ((*heads)[head].headIp, "10.0.0.1");
  EXPECT_EQ((*heads)[4].headIp, "");
  EXPECT_EQ((*heads)[0].hvx6Ip, "192.168.1.5");
  EXPECT_EQ((*heads)[2].hvx6Drop, 4);
  EXPECT_EQ((*heads)[0].headIndex, 7);
  EXPECT_EQ(options().heads[0].hvx6Drop, 18);
  EXPECT_EQ(options().heads[2].hvx6Drop, 4);
  EXPECT_EQ(options().heads[1].hvx6Ip, "");
  EXPECT_EQ(options().locatedOffset, 1);
}

// A number is read up to the first character that does not belong to it, so 12X gives 12 and ABC
// gives 0. No archive is named here, and parsing alone does not end the run for that.
TEST_F(CommandLineTest, NumberValues) {
  EXPECT_EQ(parse({"-CPUINDEX12X", "-CPUHVX6DROPABC"}), -1);
  EXPECT_EQ(options().heads[0].headIndex, 12);
  EXPECT_EQ(options().heads[0].hvx6Drop, 0);
  EXPECT_EQ(out(), crlf({"   NOMhead(0).head_index = 12", "   NOMhead(0).HVX6_drop = 0"}));

  // XA1 passes the check for a number, which takes A to F after an X, but its value is read as 0.
  // The 12 of the parse before is gone, since each parse starts from new options.
  EXPECT_EQ(parse({"-CPUINDEXXA1"}), -1);
  EXPECT_EQ(options().heads[0].headIndex, 0);
}

// An index needs at least one character that passes the number check. The value is empty here, so
// nothing follows 'Found:' in the message.
TEST_F(CommandLineTest, IndexWithoutDigitsIsRefused) {
  EXPECT_EQ(parse({"-CPUINDEX"}), 1);
  EXPECT_EQ(out(), crlf({"isitanumber? ERROR - String must be a number. Found:"}));
}

// A tilde separates tokens inside one argument, and the empty tokens left by the two at the end
// are passed over without an error.
TEST_F(CommandLineTest, OneArgumentMayHoldSeveralTokens) {
  EXPECT_EQ(parse({"plant.zef~-offset~~"}), -1);
  EXPECT_EQ(options().archive, "PLANT.ZEF");
  EXPECT_EQ(options().locatedOffset, 1);
}

// -OFFSET has to match exactly, so -OFFSET1 is no option. The first token that matches none is
// taken as the archive, and the next such token ends the run. That is why the error names
// PLANT.ZEF and not the mistyped option.
TEST_F(CommandLineTest, AnUnknownOptionBeforeTheNameBecomesTheName) {
  EXPECT_EQ(parse({"-OFFSET1"}), -1);
  EXPECT_EQ(options().archive, "-OFFSET1");
  EXPECT_EQ(parse({"-OFFSET1", "plant.zef"}), 1);
  EXPECT_EQ(out(), crlf({"ERROR:  Bad command line option: 'PLANT.ZEF'"}));
}

// Had parsing gone on past the empty argument, other.zef would be a second name and would end the
// run with status 1.
TEST_F(CommandLineTest, ArgumentsStopAtTheFirstEmptyOne) {
  EXPECT_EQ(parse({"plant.zef", "", "other.zef"}), -1);
  EXPECT_EQ(options().archive, "PLANT.ZEF");
}

TEST_F(CommandLineTest, HelpEndsTheRun) {
  const std::string help = crlf({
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
      "  Example: >trevanta test.zef -cpuip192.168.15.20 -cpuhvx6ip192.168.15.18 "
      "-cpuhvx6drop18 -offset",
  });
  EXPECT_EQ(parse({}), 1);
  EXPECT_EQ(out(), help);
  // The second help text must stand alone on the console to equal the same expected string.
  clearConsole();
  EXPECT_EQ(parse({"plant.zef", "-?"}), 1);
  EXPECT_EQ(out(), help);
}

// The limit is 100: 101 arguments are refused and 100 pass. The count is checked before the first
// option is handled, so the console stays empty.
TEST_F(CommandLineTest, MoreThanAHundredArgumentsIsFatalBeforeAnyEcho) {
  std::vector<std::string> args(101, "-OFFSET");
  EXPECT_THROW(parse(args), common::FatalError);
  EXPECT_EQ(out(), "");
  args.pop_back();
  EXPECT_EQ(parse(args), -1);
}

// The result is what follows the option's name. An empty string means the option matched and has
// no value, while nullopt means it did not match. Case matters here, unlike for a whole command
// line.
TEST_F(CommandLineTest, OptionForms) {
  using Value = std::optional<std::string>;
  EXPECT_EQ(matchOption(console(), "-CPUIP1.2.3.4", "-CPUIP", OptionForm::Prefix),
            Value("1.2.3.4"));
  EXPECT_EQ(matchOption(console(), "-CPU", "-CPUIP", OptionForm::Prefix), std::nullopt);
  EXPECT_EQ(matchOption(console(), "-cpuip", "-CPUIP", OptionForm::Prefix), std::nullopt);
  EXPECT_EQ(matchOption(console(), "-OFFSET", "-OFFSET", OptionForm::Exact), Value(""));
  EXPECT_EQ(matchOption(console(), "-OFFSETX", "-OFFSET", OptionForm::Exact), std::nullopt);
  EXPECT_EQ(matchOption(console(), "-CPUINDEX0", "-CPUINDEX", OptionForm::NumberValue), Value("0"));
}

// The letters A to F count as digits only after an X, so 1XAF passes and 1A does not. Signs and
// decimal points are refused, and so is an empty text.
TEST_F(CommandLineTest, NumberCheck) {
  for (const char* text : {"0", "123", "X1F", "12X", "XA1", "1XAF"}) {
    EXPECT_NO_THROW(requireNumber(console(), text)) << text;
  }
  for (const char* text : {"", "1A", "-1", "1.5", "XG"}) {
    EXPECT_THROW(requireNumber(console(), text), common::RunEnded) << text;
  }
}

TEST(IpAddressTest, FourPartsOf0To255WithoutLeadingZeros) {
  for (const char* text : testing::kBadAddresses) {
    // Blanks are dropped first, so each of these is refused for its own form and not for blanks
    // around it.
    EXPECT_FALSE(isIpAddress(withoutBlanksAround(text))) << text;
  }
  for (const auto& [typed, address] : testing::kGoodAddresses) {
    EXPECT_EQ(withoutBlanksAround(typed), address);
    EXPECT_TRUE(isIpAddress(address)) << address;
  }
}

// The answer ends at the first comma outside quotes. Quotes are removed, and blanks are dropped
// both around and just inside them. A line that starts with a comma gives an empty answer, not the
// item after it.
TEST(PromptAnswerTest, FirstItemOfTheLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"10.1.1.10", "10.1.1.10"},
      {"  \t10.1.1.10 \t", "10.1.1.10"},
      {"\"10.1.1.10\"", "10.1.1.10"},
      {"7, 8", "7"},
      {"\"a,b\",c", "a,b"},
      {"", ""},
      {" , x", ""},
      {"\" 10.1.1.10 \"", "10.1.1.10"},
  };
  for (const auto& [line, answer] : cases) EXPECT_EQ(promptAnswer(line), answer) << line;
}

TEST(PromptTest, AsksOnTheSameLineAndEndsTheRunAtTheEndOfInput) {
  std::ostringstream out;
  std::istringstream in("\"192.168.1.20\", rest\r\n");
  std::ostringstream err;
  common::Console console(out, in, err);
  // The whole line is used up, the unused rest included, so the next question meets the end of the
  // input and not 'rest'.
  EXPECT_EQ(prompt(console, "Enter HVX6 IP"), "192.168.1.20");
  EXPECT_EQ(out.str(), "Enter HVX6 IP? ");
  EXPECT_THROW(
      {
        try {
          prompt(console, "Enter node");
        } catch (const common::RunEnded& ended) {
          EXPECT_EQ(ended.status, 1);
          // Thrown again so that EXPECT_THROW still sees the exception after its status was
          // checked.
          throw;
        }
      },
      common::RunEnded);
  // The error starts with a line end because the cursor still stands behind the unanswered
  // question.
  EXPECT_EQ(out.str(),
            "Enter HVX6 IP? Enter node? \r\nERROR: End of input while waiting for an answer.\r\n");
}

TEST(RunNamesTest, SplitsTheArchiveToken) {
  struct Case {
    const char* token;
    const char* extension;
    const char* name;
    const char* path;
    const char* psName;
    const char* psPath;
    const char* plainPath;
  };
  // The names keep the separators as typed, while the two paths use single backslashes and end
  // with one. A blank gets a backquote, PowerShell's escape character, only in the two PowerShell
  // forms. A name without a full stop gets the extension ZEF, but one that ends with a full stop
  // gets an empty extension.
  const Case cases[] = {
      {"PLANT.ZEF", "ZEF", "PLANT", ".", "PLANT", ".\\PLANT\\", ".\\PLANT\\"},
      {"PLANT", "ZEF", "PLANT", ".", "PLANT", ".\\PLANT\\", ".\\PLANT\\"},
      {"PLANT.ZIP", "ZIP", "PLANT", ".", "PLANT", ".\\PLANT\\", ".\\PLANT\\"},
      {"C:\\PLANT.ZEF", "ZEF", "C:\\PLANT", "C:", "PLANT", "C:\\PLANT\\", "C:\\PLANT\\"},
      {"A\\\\B.ZEF", "ZEF", "A\\\\B", "A", "B", "A\\B\\", "A\\B\\"},
      {"DIR/PLANT.ZEF", "ZEF", "DIR/PLANT", "DIR", "PLANT", "DIR\\PLANT\\", "DIR\\PLANT\\"},
      {"MY DIR\\MY PLANT.ZEF", "ZEF", "MY DIR\\MY PLANT", "MY DIR", "MY` PLANT",
       "MY` DIR\\MY` PLANT\\", "MY DIR\\MY PLANT\\"},
      // The last full stop of the file's own name starts the extension.
      {"PLANT.V2.ZEF", "ZEF", "PLANT.V2", ".", "PLANT.V2", ".\\PLANT.V2\\", ".\\PLANT.V2\\"},
      {"ANLAGE 2024.01.ZEF", "ZEF", "ANLAGE 2024.01", ".", "ANLAGE` 2024.01",
       ".\\ANLAGE` 2024.01\\", ".\\ANLAGE 2024.01\\"},
      {".\\PLANT.ZEF", "ZEF", ".\\PLANT", ".", "PLANT", ".\\PLANT\\", ".\\PLANT\\"},
      {"..\\IN\\PLANT.ZEF", "ZEF", "..\\IN\\PLANT", "..\\IN", "PLANT", "..\\IN\\PLANT\\",
       "..\\IN\\PLANT\\"},
      {"J.DOE\\PLANT.ZEF", "ZEF", "J.DOE\\PLANT", "J.DOE", "PLANT", "J.DOE\\PLANT\\",
       "J.DOE\\PLANT\\"},
      // Full stops in folders only: no extension.
      {"J.DOE/PLANT", "ZEF", "J.DOE/PLANT", "J.DOE", "PLANT", "J.DOE\\PLANT\\", "J.DOE\\PLANT\\"},
      {"PLANT.", "", "PLANT", ".", "PLANT", ".\\PLANT\\", ".\\PLANT\\"},
  };
  for (const Case& c : cases) {
    const RunNames n = splitRunNames(c.token);
    // The token stays as given here: for PLANT the assumed extension ZEF is not added to it.
    EXPECT_EQ(n.fileToOpen, c.token);
    EXPECT_EQ(n.zefExtension, c.extension) << c.token;
    EXPECT_EQ(n.zefFileName, c.name) << c.token;
    EXPECT_EQ(n.origZefFileName, c.name) << c.token;
    EXPECT_EQ(n.zefFilePath, c.path) << c.token;
    EXPECT_EQ(n.powershellName, c.psName) << c.token;
    EXPECT_EQ(n.powershellPath, c.psPath) << c.token;
    EXPECT_EQ(n.plainPath, c.plainPath) << c.token;
  }
}

}  // namespace
}  // namespace trevanta
