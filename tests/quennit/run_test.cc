/*
 * Runs the reader once against a loopback server loaded with a fixed register image and checks
 * what it leaves behind: console lines, the requests the server received, the log, the register
 * dump and the configuration file. The single test takes them in that order, and the console
 * lines, once checked, serve as the expected content of the log. Many checks go by line position,
 * so a line added to the output shifts the indexes used here. Size checks that guard indexing are
 * fatal, while value checks let the test go on and report further mismatches.
 */
#include "quennit/run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "quennit/run_support.h"

namespace quennit::testing {
namespace {

// Names the program in the headers of the three files; the console shows kBanner instead. Lines
// are compared whole, so the number of blanks counts.
const std::string kProgram = std::string("Quennit.exe  ") + VENDOR_NOTICE + "    Rev 24FEB2025";
const std::string kBanner = std::string("Quennit   ") + VENDOR_NOTICE + "         Rev 24FEB2025";

// Finds a whole line anywhere; neither its position nor how often it occurs is checked.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The extraction time changes from run to run, so only the form of its line is checked.
void expectExtractLine(const std::string& line) { EXPECT_TRUE(isExtractDateLine(line)) << line; }

// Each check names a table header and an entry with its value.
struct Entry {
  const char* header;
  int index;
  const char* value;
};

TEST_F(ProxyRunTest, WholeRunAgainstAProxy) {
  loadProxyImage(server_);
  // Fatal, because a run that failed may not have left the files read below.
  ASSERT_EQ(runWith({"127.0.0.1:@"}), 0);
  const std::string port = std::to_string(server_.port());

  // Console.
  const std::vector<std::string> console = consoleLines();
  // The positions matter further down: index 10 is the node line, 11 to 13 are the file lines and
  // 14 to 28 the values shown once. Index 29 is already the first of the 512 sub-field lines,
  // which is why the total takes 1 off the size.
  const std::vector<std::string> head = {
      kBanner,
      "",
      "TargetIP = 127.0.0.1",
      "TargetPort = " + port,
      "TargetSlave = 255",
      "Connecting to 127.0.0.1 on port " + port + "  Index = 255 ...OK",
      " Checking to make sure that the target is a Proxy...",
      "   objectString[0] = Schneider-Electric",
      "   objectString[1] = TCSEGDB23F24Fx",
      "   objectString[2] = V1.2",
      "Modbus Plus Node = 12",
      "  Log file 'Proxy_127_0_0_1_Node_12.txt' open successful...",
      "  Log file 'Proxy_127_0_0_1_Node_12.reg' open successful...",
      "  Log file 'Proxy_127_0_0_1_Node_12_Partial_Restore.hvx6' open successful...",
      "Ethernet Framing = 802.3",
      "IP Address = 192.168. 10. 55",
      "Subnet Mask = 255.255.255.  0",
      "Default Gate = 192.168. 10.  1",
      "Target IP Address = 192.168. 10. 20",
      "Legacy Offset = 1",
      "1x Offset = 11",
      "3x Offset = 6",
      "Peer Cop Health Start = 400",
      "Routing Entry[  1] =  10.  0.  0.  0.  0",
      "Routing Entry[  2] =   3.  4.  0.  0.  0",
      "Routing Entry[  3] =   5. 12.  0.  0.  0",
      "Peer Cop Health Timeout = 60",
      "Peer Cop Maintain Last Value = 1",
      "Global Data Output = %MW   3000, length =  8, BIN",
      "   Global Data Input Node[ 1] Subfield  1 = %M       1, Index =  0, length =  0, BIN",
  };
  ASSERT_GE(console.size(), head.size());
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(console[i], head[i]) << i;
  // Eight sub-field lines per global input node, one line per specific node.
  EXPECT_EQ(console.size(), head.size() - 1 + 64 * 8 + 64 + 64);
  EXPECT_TRUE(contains(
      console,
      "   Global Data Input Node[ 2] Subfield  1 = %MW    500, Index =  1, length =  4, BIN"));
  EXPECT_TRUE(contains(console, "Specific Data Output Node[ 1] = %M    2000, length =  6, BCD"));
  EXPECT_TRUE(contains(console, " Specific Data Input Node[ 1] = %MW    100, length =  5, BCD"));
  EXPECT_EQ(console.back(), " Specific Data Input Node[64] = %M       1, length =  0, BIN");

  // Requests: the identity with transaction 1, then one read per row.
  const std::vector<std::string> requests = server_.requests();
  // Transactions count from 1, so the last request, at index 455, carries 456, which is 0x01C8.
  ASSERT_EQ(requests.size(), 1u + 455u);
  // The explicit lengths keep the zero bytes, at which a plain literal would end.
  EXPECT_EQ(requests[0], std::string("\x00\x01\x00\x00\x00\x05\xFF\x2B\x0E\x01\x00", 11));
  // Function 3 for one register at 0x60F0, which is 24816, the first register in the dump.
  EXPECT_EQ(requests[1], std::string("\x00\x02\x00\x00\x00\x06\xFF\x03\x60\xF0\x00\x01", 12));
  EXPECT_EQ(requests[455].substr(0, 2), std::string("\x01\xC8", 2));  // 456

  // Log: header, then every decoded value.
  const std::vector<std::string> log = fileLines(std::string(kBase) + ".txt");
  ASSERT_GE(log.size(), 8u);
  EXPECT_EQ(log[0], "# " + kProgram);
  expectExtractLine(log[1]);
  EXPECT_EQ(log[2], "#   Vendor Name: Schneider-Electric");
  EXPECT_EQ(log[3], "#  Product Code: TCSEGDB23F24Fx");
  EXPECT_EQ(log[4], "#       Version: V1.2");
  EXPECT_EQ(log[5], "# ");
  EXPECT_EQ(log[6], "Modbus Plus Node = 12");
  EXPECT_EQ(log[7], "Ethernet Framing = 802.3");
  EXPECT_EQ(log.size(), 6u + 16u + 640u);
  // The log holds every shown value: the console without the file lines.
  std::vector<std::string> shown = {console[10]};
  shown.insert(shown.end(), console.begin() + 14, console.end());
  EXPECT_EQ(std::vector<std::string>(log.begin() + 6, log.end()), shown);
  EXPECT_TRUE(contains(log, "Peer Cop Health Start = 400"));
  EXPECT_TRUE(contains(log, " Specific Data Input Node[ 1] = %MW    100, length =  5, BCD"));

  // Register dump.
  const std::vector<std::string> dump = fileLines(std::string(kBase) + ".reg");
  const std::vector<std::string> dumpHead = {"# " + kProgram,
                                             "",  // the date line is checked below
                                             "#   Vendor Name: Schneider-Electric",
                                             "#  Product Code: TCSEGDB23F24Fx",
                                             "#       Version: V1.2",
                                             "[4x:255:0]",
                                             "",
                                             "# Modbus Plus Node",
                                             "24816=x0C00",
                                             "",
                                             "# Ethernet Framing",
                                             "22006=1",
                                             "",
                                             "# IP Address",
                                             "24007=xC0A8",
                                             "24008=x0A37"};
  ASSERT_GE(dump.size(), dumpHead.size());
  for (size_t i = 0; i < dumpHead.size(); ++i) {
    if (i == 1) {
      expectExtractLine(dump[i]);
    } else {
      EXPECT_EQ(dump[i], dumpHead[i]) << i;
    }
  }
  EXPECT_TRUE(contains(dump, "22007=399"));
  EXPECT_TRUE(contains(dump, "22645=72"));     // "dec" row
  EXPECT_TRUE(contains(dump, "23799=x8045"));  // "hex" row
  EXPECT_EQ(dump.back(), "23925=x0000");
  // One empty line goes before each row, so the count equals the number of reads.
  EXPECT_EQ(std::count(dump.begin(), dump.end(), ""), 455);

  // Configuration file.
  const std::vector<std::string> conf = fileLines(std::string(kBase) + "_Partial_Restore.hvx6");
  // Indexes 8 and 9 are both empty: the second is the separator expected two lines above a table
  // header, here the one at index 11.
  const std::vector<std::string> confHead = {"# Configuration file for HVX6",
                                             "{ModuleName=HVX6}",
                                             "{Version=2}",
                                             "# Using " + kProgram,
                                             "",  // date
                                             "#   Vendor Name: Schneider-Electric",
                                             "#  Product Code: TCSEGDB23F24Fx",
                                             "#       Version: V1.2",
                                             "",
                                             "",
                                             "# Ether Config:",
                                             "[6x:255:22001]",
                                             "0=90"};
  ASSERT_GE(conf.size(), confHead.size());
  for (size_t i = 0; i < confHead.size(); ++i) {
    if (i == 4) {
      expectExtractLine(conf[i]);
    } else {
      EXPECT_EQ(conf[i], confHead[i]) << i;
    }
  }
  // The order of writing, not of address: 22007 comes before 22003, and 3000 is last. Comparing
  // the whole list also catches a missing, extra or repeated table.
  const std::vector<std::string> order = {
      "[6x:255:22001]", "[6x:255:22007]", "[6x:255:22003]", "[6x:255:22005]", "[6x:255:60000]",
      "[6x:255:22101]", "[6x:255:22102]", "[6x:255:22107]", "[6x:255:22103]", "[6x:255:22111]",
      "[6x:255:22112]", "[6x:255:22117]", "[6x:255:22113]", "[6x:255:22201]", "[6x:255:22004]",
      "[6x:255:22002]", "[6x:255:22301]", "[6x:255:22302]", "[6x:255:23303]", "[6x:255:23304]",
      "[6x:255:23307]", "[6x:255:23306]", "[6x:255:12302]", "[6x:255:3000]",  "[End]"};
  EXPECT_EQ(tableHeaders(conf), order);
  EXPECT_EQ(conf.back(), "[End]");
  // The last entry stands right above [End], with no empty line between them.
  EXPECT_EQ(conf[conf.size() - 2], "46=x2020");
  // Every table after the first comes after an empty line and its title.
  for (size_t i = 11; i < conf.size(); ++i) {
    // rfind at position 0 tests the prefix, so entries and [End] are skipped. Starting at index
    // 11, the first header, keeps i - 2 within the file.
    if (conf[i].rfind("[6x", 0) != 0) continue;
    EXPECT_EQ(conf[i - 2], "") << conf[i];
    EXPECT_EQ(conf[i - 1].rfind("# ", 0), 0u) << conf[i];
  }
  const std::vector<std::pair<std::string, std::string>> titles = {
      {"[6x:255:22007]", "# Ether MB Offsets:"},
      {"[6x:255:22005]", "# Ether IP Table:"},
      {"[6x:255:22102]", "# Port 1 MB Routing:"},
      {"[6x:255:22004]", "# Ether TCP Routing:"},
      {"[6x:255:22002]", "# Ether MB Routing:"},
      {"[6x:255:23303]", "# MB+ Proxy Configuration:"},
      {"[6x:255:23304]", "# MB+ Proxy Global Data:"},
      {"[6x:255:23307]", "# MB+ Proxy Specific Outs:"},
      {"[6x:255:23306]", "# MB+ Proxy Specific Ins:"},
      {"[6x:255:3000]", "# User Label:"}};
  for (const auto& [header, title] : titles) {
    const auto at = std::find(conf.begin(), conf.end(), header);
    // Has to stop on a missing header, since the next line steps back from the iterator and reads
    // there.
    ASSERT_NE(at, conf.end()) << header;
    EXPECT_EQ(*(at - 1), title);
  }
  const auto port2 = std::find(conf.begin(), conf.end(), "[6x:255:22111]");
  ASSERT_NE(port2, conf.end());
  EXPECT_EQ(*(port2 + 1), "");
  EXPECT_EQ(*(port2 + 2), "0=x0066");

  // Many values can be traced to the console. Table 23304 starts with three entries for the
  // output, then has four per sub-field (type, address, index, length): node 2 starts at 3 + 8 * 4
  // = 35, and the last entry is 3 + 64 * 32 - 1 = 2050. Tables 23307 and 23306 have three per
  // node, so node 64 starts at 189. Type is 0 for %MW and 1 for %M, plus 2 for BCD. In 22002 route
  // n starts at 5 * n: route 2, shown as 3.4, has x0C03 and x0400 at 11 and 12, node 12 followed
  // by 3 and 4.
  const Entry entries[] = {
      {"[6x:255:22001]", 31, "0"},      {"[6x:255:22003]", 390, "0"},
      {"[6x:255:22005]", 0, "xC0A8"},   {"[6x:255:22005]", 1, "x0A37"},
      {"[6x:255:22005]", 3, "xFF00"},   {"[6x:255:22005]", 9, "x0A01"},
      {"[6x:255:22101]", 0, "x0065"},   {"[6x:255:22102]", 1, "x0C01"},
      {"[6x:255:22112]", 481, "x6501"}, {"[6x:255:22201]", 28, "x0080"},
      {"[6x:255:22004]", 1, "x0A00"},   {"[6x:255:22004]", 796, "xC0A8"},
      {"[6x:255:22004]", 797, "x0A14"}, {"[6x:255:22002]", 5, "x0102"},
      {"[6x:255:22002]", 6, "x0C0A"},   {"[6x:255:22002]", 10, "x0103"},
      {"[6x:255:22002]", 11, "x0C03"},  {"[6x:255:22002]", 12, "x0400"},
      {"[6x:255:22002]", 15, "x0103"},  {"[6x:255:22002]", 16, "x0C05"},
      {"[6x:255:22002]", 17, "x0C00"},  {"[6x:255:22002]", 18, "x0000"},
      {"[6x:255:22002]", 19, "x0000"},  {"[6x:255:22002]", 20, ""},
      {"[6x:255:22301]", 0, "12"},      {"[6x:255:22301]", 30, "16"},
      {"[6x:255:23303]", 0, "xC0A8"},   {"[6x:255:23303]", 1, "x0A14"},
      {"[6x:255:23303]", 2, "255"},     {"[6x:255:23303]", 7, "0"},
      {"[6x:255:23303]", 8, "60"},      {"[6x:255:23303]", 9, "1"},
      {"[6x:255:23303]", 10, "11"},     {"[6x:255:23303]", 11, "5"},
      {"[6x:255:23303]", 12, "1"},      {"[6x:255:23303]", 13, "x809F"},
      {"[6x:255:23303]", 14, "400"},    {"[6x:255:23303]", 19, "100"},
      {"[6x:255:23304]", 0, "0"},       {"[6x:255:23304]", 1, "3000"},
      {"[6x:255:23304]", 2, "8"},       {"[6x:255:23304]", 3, "1"},
      {"[6x:255:23304]", 4, "1"},       {"[6x:255:23304]", 35, "0"},
      {"[6x:255:23304]", 36, "500"},    {"[6x:255:23304]", 37, "1"},
      {"[6x:255:23304]", 38, "4"},      {"[6x:255:23304]", 2050, "0"},
      {"[6x:255:23307]", 0, "3"},       {"[6x:255:23307]", 1, "2000"},
      {"[6x:255:23307]", 2, "6"},       {"[6x:255:23307]", 191, "0"},
      {"[6x:255:23306]", 0, "2"},       {"[6x:255:23306]", 1, "100"},
      {"[6x:255:23306]", 2, "5"},       {"[6x:255:23306]", 189, "1"},
      {"[6x:255:12302]", 32, "xC0A8"},  {"[6x:255:12302]", 35, "xFF00"},
      {"[6x:255:3000]", 37, "x4E6F"},   {"[6x:255:3000]", 39, "x2031"},
      {"[6x:255:3000]", 40, "x3220"},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(entryOf(conf, e.header, e.index), e.value) << e.header << " " << e.index;
  }
}

}  // namespace
}  // namespace quennit::testing
