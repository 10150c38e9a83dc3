#include "trevanta/cmdline.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "common/fatal.h"
#include "trevanta/conversion.h"
#include "trevanta/conversion_fixture.h"

namespace trevanta {
namespace {

using testing_support::crlf;

class CommandLineTest : public testing::ConversionFixture {
 protected:
  // Runs PARSECOMMAND and returns the status the run ended with, or -1
  // when it went on.
  int parse(const std::vector<std::string>& args) {
    try {
      PARSECOMMAND(run(), args);
      return -1;
    } catch (const common::RunEnded& ended) {
      return ended.status;
    }
  }
  std::string out() const { return consoleText(); }
};

TEST_F(CommandLineTest, OptionsSetTheHeadsAndEchoInCommandLineOrder) {
  EXPECT_EQ(parse({"-cpuip10.0.0.1", "plant.zef", "-CpuIndex7", "-cpuhvx6ip192.168.1.5",
                   "-cpuhvx6drop18", "-nom2hvx6ip10.1.1.2", "-NOM2HVX6DROP3.5", "-offset"}),
            -1);
  EXPECT_EQ(out(), crlf({
                       "   NOMhead(0).Head_IP = 10.0.0.1",
                       "   NOMhead(0).head_index = 7",
                       "   NOMhead(0).HVX6_IP = 192.168.1.5",
                       "   NOMhead(0).HVX6_drop = 18",
                       "   NOMhead(2).HVX6_IP = 10.1.1.2",
                       "   NOMhead(2).HVX6_drop = 4",
                       "   Located Variables offset by 1 to compensate for %SW141=1 by VOSK.",
                   }));
  EXPECT_EQ(run().names.filetoopen, "PLANT.ZEF");
  for (int head = 0; head <= 3; ++head) EXPECT_EQ(run().NOMhead[head].HeadIP, "10.0.0.1");
  EXPECT_EQ(run().NOMhead[4].HeadIP, "");
  EXPECT_EQ(run().NOMhead[0].HVX6_Drop, 18);
  EXPECT_EQ(run().NOMhead[2].HVX6_Drop, 4);
  EXPECT_EQ(run().NOMhead[1].HVX6_IP, "");
  EXPECT_EQ(run().locatedOffset, 1);
}

TEST_F(CommandLineTest, NumberValues) {
  EXPECT_EQ(parse({"-CPUINDEX12X", "-CPUHVX6DROPABC"}), -1);
  EXPECT_EQ(run().NOMhead[0].head_index, 12);
  EXPECT_EQ(run().NOMhead[0].HVX6_Drop, 0);
  EXPECT_EQ(out(), crlf({"   NOMhead(0).head_index = 12", "   NOMhead(0).HVX6_drop = 0"}));

  EXPECT_EQ(parse({"-CPUINDEXXA1"}), -1);
  EXPECT_EQ(run().NOMhead[0].head_index, 0);
}

TEST_F(CommandLineTest, IndexWithoutDigitsIsRefused) {
  EXPECT_EQ(parse({"-CPUINDEX"}), 1);
  EXPECT_EQ(out(), crlf({"isitanumber? ERROR - String must be a number. Found:"}));
}

TEST_F(CommandLineTest, OneArgumentMayHoldSeveralTokens) {
  EXPECT_EQ(parse({"plant.zef~-offset~~"}), -1);
  EXPECT_EQ(run().names.filetoopen, "PLANT.ZEF");
  EXPECT_EQ(run().locatedOffset, 1);
}

TEST_F(CommandLineTest, AnUnknownOptionBeforeTheNameBecomesTheName) {
  EXPECT_EQ(parse({"-OFFSET1", "plant.zef"}), 1);
  EXPECT_EQ(run().names.filetoopen, "-OFFSET1");
  EXPECT_EQ(out(), crlf({"ERROR:  Bad command line option: 'PLANT.ZEF'"}));
}

TEST_F(CommandLineTest, ArgumentsStopAtTheFirstEmptyOne) {
  EXPECT_EQ(parse({"plant.zef", "", "other.zef"}), -1);
  EXPECT_EQ(run().names.filetoopen, "PLANT.ZEF");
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
  clearConsole();
  EXPECT_EQ(parse({"plant.zef", "-?"}), 1);
  EXPECT_EQ(out(), help);
}

TEST_F(CommandLineTest, MoreThanAHundredArgumentsIsFatalBeforeAnyEcho) {
  std::vector<std::string> args(101, "-OFFSET");
  EXPECT_THROW(parse(args), common::FatalError);
  EXPECT_EQ(out(), "");
  args.pop_back();
  EXPECT_EQ(parse(args), -1);
}

TEST_F(CommandLineTest, TestStringKinds) {
  EXPECT_TRUE(TESTSTRING(run(), "-CPUIP1.2.3.4", "-CPUIP", 0));
  EXPECT_EQ(run().optionValue, "1.2.3.4");
  EXPECT_FALSE(TESTSTRING(run(), "-CPU", "-CPUIP", 0));
  EXPECT_EQ(run().optionValue, "");
  EXPECT_FALSE(TESTSTRING(run(), "-cpuip", "-CPUIP", 0));
  EXPECT_TRUE(TESTSTRING(run(), "-OFFSET", "-OFFSET", 1));
  EXPECT_FALSE(TESTSTRING(run(), "-OFFSETX", "-OFFSET", 1));
  EXPECT_TRUE(TESTSTRING(run(), "-CPUINDEX0", "-CPUINDEX", 2));
  EXPECT_EQ(run().optionValue, "0");
}

TEST_F(CommandLineTest, NumberCheck) {
  for (const char* text : {"0", "123", "X1F", "12X", "XA1", "1XAF"}) {
    EXPECT_EQ(ISITANUMBER(console(), text), 1) << text;
  }
  for (const char* text : {"", "1A", "-1", "1.5", "XG"}) {
    EXPECT_THROW(ISITANUMBER(console(), text), common::RunEnded) << text;
  }
}

TEST(IpStringTest, ResultCodes) {
  const std::pair<const char*, int> cases[] = {
      {"10.1.2.3", 1},  {"1.2.3", 2},     {"1.2.3.4.5", 3}, {"10.1.2.300", 4},
      {"10.1.23", 5},   {"x.y.z.w", 1},   {"", 2},          {"192.168.255.255", 1},
      {"1.2.3.256", 4}, {"10 .1.2.3", 1}, {"1234567", 4},   {"1.2.3.45x", 1},
      {"1.2.3.4.", 3},
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(CHECKIPSTRING(text), code) << text;
}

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
  EXPECT_EQ(PROMPT(console, "Enter HVX6 IP"), "192.168.1.20");
  EXPECT_EQ(out.str(), "Enter HVX6 IP? ");
  EXPECT_THROW(
      {
        try {
          PROMPT(console, "Enter node");
        } catch (const common::RunEnded& ended) {
          EXPECT_EQ(ended.status, 1);
          throw;
        }
      },
      common::RunEnded);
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
  };
  const Case cases[] = {
      {"PLANT.ZEF", "ZEF", "PLANT", ".", "PLANT", ".\\PLANT\\"},
      {"PLANT", "ZEF", "PLANT", ".", "PLANT", ".\\PLANT\\"},
      {"PLANT.V2.ZEF", "V2.ZEF", "PLANT", ".", "PLANT", ".\\PLANT\\"},
      {"C:\\PLANT.ZEF", "ZEF", "C:\\PLANT", "C:", "PLANT", "C:\\PLANT\\"},
      {"A\\\\B.ZEF", "ZEF", "A\\\\B", "A", "B", "A\\B\\"},
      {"DIR/PLANT.ZEF", "ZEF", "DIR/PLANT", "DIR", "PLANT", "DIR\\PLANT\\"},
      {"MY DIR\\MY PLANT.ZEF", "ZEF", "MY DIR\\MY PLANT", "MY DIR", "MY` PLANT",
       "MY` DIR\\MY` PLANT\\"},
  };
  for (const Case& c : cases) {
    const RunNames n = splitRunNames(c.token);
    EXPECT_EQ(n.filetoopen, c.token);
    EXPECT_EQ(n.zeffextension, c.extension) << c.token;
    EXPECT_EQ(n.zeffilename, c.name) << c.token;
    EXPECT_EQ(n.orig_zeffilename, c.name) << c.token;
    EXPECT_EQ(n.zeffilepath, c.path) << c.token;
    EXPECT_EQ(n.powershellname, c.psName) << c.token;
    EXPECT_EQ(n.powershellpath, c.psPath) << c.token;
  }
}

}  // namespace
}  // namespace trevanta
