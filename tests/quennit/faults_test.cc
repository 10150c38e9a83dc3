/*
 * Runs the whole proxy reader against a test server that refuses, garbles, cuts or withholds
 * replies, and checks the exit status, the console lines and the files left behind. Faults are
 * keyed by the register address of the request they hit and are set before the run. An exception
 * reply costs only its own row, except on the node row, which the run cannot do without; a broken
 * connection, a timeout or a reply that does not fit its request ends the run with status 1.
 * Tables of cases give each case its own server and console, so no fault carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>

#include "common/console.h"
#include "quennit/run.h"
#include "quennit/run_support.h"

namespace quennit::testing {
namespace {

// Compares whole lines, so an expected text must match to the last blank, including the padding
// inside addresses such as "192.168. 10. 55".
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string confName() { return std::string(kBase) + "_Partial_Restore.hvx6"; }

TEST_F(ProxyRunTest, ExceptionOnARowSkipsItAndTheRunGoesOn) {
  loadProxyImage(server_);
  server_.exceptions[22002] = 2;  // Target IP Address
  ASSERT_EQ(runWith({"127.0.0.1:@"}), 0);
  const std::vector<std::string> console = consoleLines();
  // The error takes the place of the refused row, so it must stand directly between the row before
  // it and the row after it.
  const auto gate = std::find(console.begin(), console.end(), "Default Gate = 192.168. 10.  1");
  ASSERT_NE(gate, console.end());
  EXPECT_EQ(*(gate + 1), " Error Reply, error code = x02");
  EXPECT_EQ(*(gate + 2), "Legacy Offset = 1");

  const std::vector<std::string> dump = fileLines(std::string(kBase) + ".reg");
  EXPECT_FALSE(contains(dump, "# Target IP Address"));
  EXPECT_FALSE(contains(dump, "22002=xC0A8"));
  const std::vector<std::string> conf = fileLines(confName());
  EXPECT_FALSE(contains(conf, "[6x:255:22004]"));
  // The table that depends on the refused address is still written, with zero in the place of the
  // address.
  EXPECT_EQ(entryOf(conf, "[6x:255:23303]", 0), "x0000");  // the target was never read
  EXPECT_EQ(conf.back(), "[End]");
}

// The code is shown as two hexadecimal digits, so 11 appears as x0B. The two requests are the
// identity and the node row: nothing more is asked once the node is refused, and no listing file
// is made.
TEST_F(ProxyRunTest, ExceptionOnTheNodeRowEndsTheRun) {
  loadProxyImage(server_);
  server_.exceptions[24816] = 11;
  EXPECT_EQ(runWith({"127.0.0.1:@"}), 1);
  const std::vector<std::string> console = consoleLines();
  // Guards the index below: with fewer than two lines the unsigned subtraction would wrap around.
  ASSERT_GE(console.size(), 2u);
  EXPECT_EQ(console[console.size() - 2], " Error Reply, error code = x0B");
  EXPECT_EQ(console.back(), "ERROR: Unable to read the Modbus Plus node of the proxy.");
  EXPECT_EQ(server_.requests().size(), 2u);
  EXPECT_FALSE(exists(std::string(kBase) + ".txt"));
}

// The refused row takes three tables with it. The global input table does not depend on it, and as
// the first table left in its section it must now follow the section's heading directly.
TEST_F(ProxyRunTest, RefusedGlobalOutputLeavesItsTablesOutButNotTheGlobalInputs) {
  loadProxyImage(server_);
  server_.exceptions[22644] = 2;
  ASSERT_EQ(runWith({"127.0.0.1:@"}), 0);
  const std::vector<std::string> conf = fileLines(confName());
  for (const char* missing : {"[6x:255:22301]", "[6x:255:22302]", "[6x:255:23303]"}) {
    EXPECT_FALSE(contains(conf, missing)) << missing;
  }
  const auto head = std::find(conf.begin(), conf.end(), "[6x:255:23304]");
  ASSERT_NE(head, conf.end());
  EXPECT_EQ(*(head - 1), "# MB+ Proxy Global Data:");
  EXPECT_EQ(*(head + 1), "3=1");  // node 1, sub-field 1 comes first
  // Entry 0 is absent, not zero, while the input values further on, such as 500 at entry 36, are
  // still there.
  EXPECT_EQ(entryOf(conf, "[6x:255:23304]", 0), "");
  EXPECT_EQ(entryOf(conf, "[6x:255:23304]", 36), "500");
}

// A table header is written by the first row that is answered, not by node 1. With node 1 refused
// in both directions, each header must still appear, exactly once, followed by the entry of node
// 2.
TEST_F(ProxyRunTest, RefusedFirstSpecificRowsLeaveTheHeadersToTheNext) {
  loadProxyImage(server_);
  server_.exceptions[23670] = 2;  // specific output node 1
  server_.exceptions[23798] = 2;  // specific input node 1
  ASSERT_EQ(runWith({"127.0.0.1:@"}), 0);
  const std::vector<std::string> conf = fileLines(confName());
  for (const char* header : {"[6x:255:23307]", "[6x:255:23306]"}) {
    EXPECT_EQ(std::count(conf.begin(), conf.end(), header), 1) << header;
    const auto at = std::find(conf.begin(), conf.end(), header);
    ASSERT_NE(at, conf.end());
    EXPECT_EQ(*(at + 1), "3=1") << header;  // node 2 is the first entry
  }
}

// TCP carries a stream of bytes, so one reply may arrive over several receives. The reader has to
// go on receiving until the frame is complete, or it would decode a part of it.
TEST_F(ProxyRunTest, ReplySplitAcrossTwoSendsIsReadWhole) {
  loadProxyImage(server_);
  server_.splitAt = {24816, 24007, 22662};
  ASSERT_EQ(runWith({"127.0.0.1:@"}), 0);
  const std::vector<std::string> console = consoleLines();
  EXPECT_TRUE(contains(console, "Modbus Plus Node = 12"));
  EXPECT_TRUE(contains(console, "IP Address = 192.168. 10. 55"));
  EXPECT_TRUE(contains(
      console,
      "   Global Data Input Node[ 2] Subfield  1 = %MW    500, Index =  1, length =  4, BIN"));
}

// Replies that cannot be the answer to the request end the run at that row
// with a message: their values would be taken for the proxy's. The rows
// before stay in the files, which never get their "[End]".
TEST_F(ProxyRunTest, RepliesThatCannotBeTheAnswerEndTheRun) {
  // The reply with its length field and its byte count set to hold `bytes`.
  auto withRegisterBytes = [](size_t bytes, int byteCount) {
    // The returned function runs only when the server makes its reply, after this call has ended,
    // so it must hold its values by copy.
    return [bytes, byteCount](const std::string& reply) {
      // The first 9 bytes of a reply are the 7-byte Modbus TCP header, the function code and the
      // byte count; registers follow. The length field in bytes 4 and 5 counts what comes after
      // it, hence the size less 6: 4 register bytes make a frame of 13 and a length of 7. The byte
      // count is set on its own, so that the two can disagree.
      std::string changed = reply.substr(0, 9) + std::string(bytes, '\x11');
      changed[4] = static_cast<char>((changed.size() - 6) >> 8);
      changed[5] = static_cast<char>((changed.size() - 6) & 0xFF);
      changed[8] = static_cast<char>(byteCount);
      return changed;
    };
  };
  auto withTransaction = [](int transaction) {
    return [transaction](const std::string& reply) {
      std::string changed = reply;
      // The identifier is sent high byte first: 0x105 becomes the bytes 1 and 5, which the message
      // shows as 261.
      changed[0] = static_cast<char>(transaction >> 8);
      changed[1] = static_cast<char>(transaction & 0xFF);
      return changed;
    };
  };
  auto cut = [](size_t size) {
    return [size](const std::string& reply) { return reply.substr(0, size); };
  };
  struct Case {
    const char* what;
    std::function<void(TestServer&)> fault;
    const char* message;
    // False where the fault hits the identity request, which comes before the run creates its
    // files.
    bool filesExist;
  };
  // The short frame of 11 bytes has room for 2 register bytes after the first 9, though its byte
  // count still says 4. In the largest frame 9 + 65532 - 6 gives 65535, the most the length field
  // can hold, while the byte count alone would look right. Both show that the length and the byte
  // count are each compared with the request.
  const Case cases[] = {
      {"closed before the reply", [](TestServer& s) { s.closeAt = {24007}; },
       "ERROR: The proxy closed the connection.", true},
      {"closed before the identity reply",
       [](TestServer& s) { s.closeAt = {TestServer::kIdentity}; },
       "ERROR: The proxy closed the connection.", false},
      {"closed within the reply",
       [&](TestServer& s) {
         // Ten bytes end after the first register byte. The connection must also be closed, or the
         // reader would wait for the rest until its timeout instead of seeing the end.
         s.rewriteAt[24007] = cut(10);
         s.closeAfterAt = {24007};
       },
       "ERROR: The proxy closed the connection within a reply.", true},
      {"closed within the header",
       [&](TestServer& s) {
         // Four bytes end just before the length field, so the reader cannot yet know how long the
         // reply is.
         s.rewriteAt[24007] = cut(4);
         s.closeAfterAt = {24007};
       },
       "ERROR: The proxy closed the connection within a reply.", true},
      {"short frame", [](TestServer& s) { s.shortAt[24007] = 11; },
       "ERROR: The proxy's reply for 'IP Address' holds 2 register bytes and the byte count 4 "
       "where 4 were asked for.",
       true},
      {"short byte count", [&](TestServer& s) { s.rewriteAt[24007] = withRegisterBytes(4, 2); },
       "ERROR: The proxy's reply for 'IP Address' holds 4 register bytes and the byte count 2 "
       "where 4 were asked for.",
       true},
      {"a register more", [&](TestServer& s) { s.rewriteAt[24007] = withRegisterBytes(6, 6); },
       "ERROR: The proxy's reply for 'IP Address' holds 6 register bytes and the byte count 6 "
       "where 4 were asked for.",
       true},
      {"largest frame", [&](TestServer& s) { s.rewriteAt[24007] = withRegisterBytes(65532, 4); },
       "ERROR: The proxy's reply for 'IP Address' holds 65532 register bytes and the byte count 4 "
       "where 4 were asked for.",
       true},
      // Identity 1, then Modbus Plus Node 2, Ethernet Framing 3, IP Address 4.
      {"another transaction", [&](TestServer& s) { s.rewriteAt[24007] = withTransaction(0x105); },
       "ERROR: The proxy's reply carries the transaction identifier 261 instead of 4.", true},
      {"another transaction for the identity",
       [&](TestServer& s) { s.rewriteAt[TestServer::kIdentity] = withTransaction(0); },
       "ERROR: The proxy's reply carries the transaction identifier 0 instead of 1.", false},
  };
  for (const Case& c : cases) {
    TestServer server;
    loadProxyImage(server);
    c.fault(server);
    server.start();
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    common::Console console(out, in, err);
    // The cases share one file name. Without this, a file left by the case before would be found
    // by a case that must leave none.
    std::filesystem::remove(confName());
    const int status = runProxyReader(console, {"127.0.0.1:" + std::to_string(server.port())});
    const std::vector<std::string> lines = crlfLines(out.str());
    EXPECT_EQ(status, 1) << c.what;
    ASSERT_FALSE(lines.empty()) << c.what;
    EXPECT_EQ(lines.back(), c.message) << c.what;
    // The rejected values must not reach the console as if they had been read.
    EXPECT_FALSE(contains(lines, "IP Address = 192.168. 10. 55")) << c.what;
    const std::vector<std::string> conf = fileLines(confName());
    EXPECT_EQ(conf.empty(), !c.filesExist) << c.what;
    EXPECT_FALSE(contains(conf, "[End]")) << c.what;
  }
}

TEST_F(ProxyRunTest, SilentServerIsAReceiveErrorWithinTheTimeout) {
  loadProxyImage(server_);
  server_.silentAt = {24816};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(runWith({"127.0.0.1:@"}), 1);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound shows that the reader really waited for a reply; the upper one that it neither
  // hangs nor waits a second time, since two waits of 4.9 seconds would take 9.8.
  EXPECT_GE(waited, std::chrono::milliseconds(4900));
  EXPECT_LT(waited, std::chrono::milliseconds(8000));
  EXPECT_EQ(consoleLines().back(), "client: error NetReceiveString !");
}

TEST_F(ProxyRunTest, RefusedConnection) {
  int freePort = 0;
  {
    // Taking a port and giving it back yields a number on which nothing is likely to listen, so
    // the connection is refused at once.
    TestServer closed;  // its listener is closed again at the end of the block
    freePort = closed.port();
  }
  const std::string port = std::to_string(freePort);
  EXPECT_EQ(runWith({"127.0.0.1:" + port}), 1);
  // The error continues the "Connecting" line, so both are expected as one line.
  EXPECT_EQ(consoleLines().back(), "Connecting to 127.0.0.1 on port " + port +
                                       "  Index = 255 ...client: error NetConnect!");
}

TEST_F(ProxyRunTest, IdentityChecks) {
  struct Case {
    std::vector<std::string> objects;
    int exception;
    bool passes;
  };
  // Only what the target does send can fail the check: the vendor name alone, no objects at all
  // and an exception reply all pass. The first row has the same vendor name as the third, so it is
  // the product name that is turned down.
  const Case cases[] = {
      {{"Schneider-Electric", "TCSEGDB23F24F", "V1"}, 0, false},
      {{"Schneider Electric", "TCSEGDB23F24Fx"}, 0, false},
      {{"Schneider-Electric"}, 0, true},
      {{}, 0, true},
      {{}, 1, true},
  };
  for (const Case& c : cases) {
    TestServer server;
    loadProxyImage(server);
    server.objects = c.objects;
    server.identityException = c.exception;
    server.start();
    std::ostringstream out;
    std::ostringstream err;
    std::istringstream in;
    common::Console console(out, in, err);
    const int status = runProxyReader(console, {"127.0.0.1:" + std::to_string(server.port())});
    const std::vector<std::string> lines = crlfLines(out.str());
    const std::string shown = c.objects.empty() ? "(none)" : c.objects.back();
    EXPECT_EQ(status, c.passes ? 0 : 1) << shown;
    EXPECT_EQ(contains(lines, "ERROR: Target is not a Schneider-Electric Modbus Plus Proxy."),
              !c.passes)
        << shown;
    if (!c.passes) {
      EXPECT_EQ(lines.back(), "Press any key to exit.");
      // A target that fails is asked for nothing after its identity; no register is read from it.
      EXPECT_EQ(server.requests().size(), 1u);
    }
    // The exception is still reported on the console, although the run goes on and ends with
    // status 0.
    if (c.exception != 0) {
      EXPECT_TRUE(contains(lines, " Error Reply, error code = x01"));
    }
  }
}

}  // namespace
}  // namespace quennit::testing
