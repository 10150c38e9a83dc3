/*
 * Runs the whole proxy reader in the test process and checks what its options, its prompt and its
 * failures leave on the console and in the output files. Most tests fill the fixture's server with
 * registers, call runWith and then read the captured console or the files in the fresh working
 * folder. Expected lines are often found relative to a known line, because the text before them
 * varies in length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "common/console.h"
#include "quennit/run.h"
#include "quennit/run_support.h"

namespace quennit::testing {
namespace {

const std::string kBanner = std::string("Quennit   ") + VENDOR_NOTICE + "         Rev 24FEB2025";

bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string confName() { return std::string(kBase) + "_Partial_Restore.hvx6"; }

TEST_F(ProxyRunTest, UnusedRoutingEntriesOnlyWithTheFullListing) {
  struct Case {
    const char* flag;
    bool listed;
  };
  for (const Case c : {Case{"", false}, Case{"-F", true}, Case{"-V", false}}) {
    // Each pass has its own server, so the console is built here instead of through runWith. The
    // folder is the fixture's and shared by the passes, and node 12 gives the files the same names
    // each time.
    TestServer server;
    server.set(24816, {0x0C00});
    server.start();
    std::vector<std::string> args = {"127.0.0.1:" + std::to_string(server.port())};
    if (*c.flag != 0) args.push_back(c.flag);
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    common::Console console(out, in, err);
    ASSERT_EQ(runProxyReader(console, args), 0);
    const std::vector<std::string> lines = crlfLines(out.str());
    EXPECT_EQ(contains(lines, "Routing Entry[  1] =   0.  0.  0.  0.  0"), c.listed) << c.flag;
    EXPECT_EQ(contains(lines, "Routing Entry[250] =   0.  0.  0.  0.  0"), c.listed) << c.flag;
    // Header only: no path is longer than 0.
    const std::vector<std::string> conf = fileLines(confName());
    const auto head = std::find(conf.begin(), conf.end(), "[6x:255:22002]");
    // The header must be there exactly when the unused entries are listed; the check below it
    // guards the step to the next line.
    EXPECT_EQ(head != conf.end(), c.listed) << c.flag;
    if (head != conf.end()) {
      EXPECT_EQ(*(head + 1), "") << "no entries in 22002";
    }
    // Nothing maintained: bit 0x0080 stays off.
    EXPECT_EQ(entryOf(conf, "[6x:255:23303]", 13), "x801F");
  }
}

TEST_F(ProxyRunTest, VerboseShowsRepliesAndRegisters) {
  loadProxyImage(server_);
  ASSERT_EQ(runWith({"127.0.0.1:@", "-V"}), 0);
  const std::vector<std::string> console = consoleLines();
  const auto node = std::find(console.begin(), console.end(), "Modbus Plus Node = 12");
  ASSERT_NE(node, console.end());
  // The raw reply and the decoded register come just before the value they lead to: 0x0C in the
  // high byte is node 12.
  EXPECT_EQ(*(node - 2), " RX: FF 03 02 0C 00");
  EXPECT_EQ(*(node - 1), "  r[24816] = 0C00");
  const auto ip = std::find(console.begin(), console.end(), "IP Address = 192.168. 10. 55");
  ASSERT_NE(ip, console.end());
  // C0 A8 0A 37 are 192, 168, 10 and 55, read as two registers of two bytes each.
  EXPECT_EQ(*(ip - 3), " RX: FF 03 04 C0 A8 0A 37");
  EXPECT_EQ(*(ip - 2), "  r[24007] = C0A8");
  EXPECT_EQ(*(ip - 1), "  r[24008] = 0A37");
}

TEST_F(ProxyRunTest, HelpEndsTheRun) {
  // runWith starts the server even here, so the empty request list at the end shows that help
  // stops the run before any read.
  EXPECT_EQ(runWith({"127.0.0.1", "-?"}), 1);
  const std::vector<std::string> expected = {
      kBanner,
      "",
      "  Command line options are:",
      "     a.b.c.d:port for target IP a.b.c.d and Port number (default 192.168.10.55:502)",
      "     -? for Help",
      "  Example:   >quennit 192.168.10.55"};
  EXPECT_EQ(consoleLines(), expected);
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ProxyRunTest, InteractiveRunAsksForTheAddressAndWaitsAtTheEnd) {
  loadProxyImage(server_);
  // An argument with only a port leaves the address to the prompt. The status is 1 although the
  // run goes through to its last file.
  EXPECT_EQ(runWith({":@"}, "127.0.0.1\r\n"), 1);
  const std::string port = std::to_string(server_.port());
  const std::vector<std::string> console = consoleLines();
  ASSERT_GE(console.size(), 6u);
  EXPECT_EQ(console[0], kBanner);
  EXPECT_EQ(console[1], "");
  EXPECT_EQ(console[2], kBanner);  // the screen is not cleared off a terminal
  EXPECT_EQ(console[3], "");
  // The prompt ends without a line break and the typed answer is not echoed, so the next output
  // follows on the same line.
  EXPECT_EQ(console[4], "Enter Proxy IP AddressTargetIP = 127.0.0.1");
  EXPECT_EQ(console[5], "TargetPort = " + port);
  EXPECT_EQ(console.back(), "Finished. Press any key to exit.");
  EXPECT_EQ(fileLines(confName()).back(), "[End]");
}

TEST_F(ProxyRunTest, EndOfInputAtThePrompt) {
  EXPECT_EQ(runWith({}, ""), 1);
  EXPECT_EQ(consoleLines().back(), "ERROR: End of input while waiting for an answer.");
}

TEST_F(ProxyRunTest, FileThatCannotBeCreated) {
  loadProxyImage(server_);
  // A folder with the file's name makes the open fail whatever rights the user has. The text log
  // opens before it, and the restore file must not appear after it.
  std::filesystem::create_directory(std::string(kBase) + ".reg");
  EXPECT_EQ(runWith({"127.0.0.1:@"}), 1);
  const std::vector<std::string> console = consoleLines();
  ASSERT_GE(console.size(), 2u);
  EXPECT_EQ(console[console.size() - 2],
            "  Log file 'Proxy_127_0_0_1_Node_12.txt' open successful...");
  // The system's own error number for a folder opened as a file.
  errno = 0;
  EXPECT_EQ(std::fopen((std::string(kBase) + ".reg").c_str(), "wb"), nullptr);
  // errno is read straight after the failed open, before another call can change it. The number
  // differs between systems, so the test asks for it instead of fixing one.
  const int folderError = errno;
  EXPECT_EQ(console.back(), "  ERROR: Log file 'Proxy_127_0_0_1_Node_12.reg' open FAIL... Err = " +
                                std::to_string(folderError));
  EXPECT_FALSE(exists(confName()));
}

TEST_F(ProxyRunTest, NodeFiveLabel) {
  // The high byte 5 is the node, and it also changes the file name from Node_12 to Node_5.
  server_.set(24816, {0x0500});
  ASSERT_EQ(runWith({"127.0.0.1:@"}), 0);
  const std::vector<std::string> conf = fileLines("Proxy_127_0_0_1_Node_5_Partial_Restore.hvx6");
  // The two words are the ASCII codes 20 30 35 20, a space, "05" and a space: a one-digit node is
  // padded with a zero.
  EXPECT_EQ(entryOf(conf, "[6x:255:3000]", 39), "x2030");
  EXPECT_EQ(entryOf(conf, "[6x:255:3000]", 40), "x3520");
  EXPECT_EQ(entryOf(conf, "[6x:255:22301]", 0), "5");
}

}  // namespace
}  // namespace quennit::testing
