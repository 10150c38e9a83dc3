/*
 * Pins down the text that the device configuration writer produces, from single hex words up to
 * complete tables. Each test writes into a StringSink and then compares either the whole text or,
 * for the long tables, chosen entries looked up by table header and index. The whole-text
 * comparisons also fix line ends, titles and entry order, so a change in any of these shows up
 * here. The lookups go through linesOf and entryOf, which split the text and find an entry within
 * its own table.
 */
#include "common/devconf.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/devconf_lines.h"

namespace common {
namespace {

// Splitting also checks the line ends: crlfLines reports a failure for a bare line feed or a last
// line without CR LF.
std::vector<std::string> linesOf(const StringSink& sink) { return testing::crlfLines(sink.text()); }

using testing::entryOf;

TEST(DevConfTest, HexTexts) {
  EXPECT_EQ(hex2(0), "00");
  EXPECT_EQ(hex2(10), "0A");
  EXPECT_EQ(hex2(192), "C0");
  // Two digits are a minimum, not a limit: 500 keeps all three of its digits, and -1 prints as an
  // unsigned 32-bit number.
  EXPECT_EQ(hex2(500), "1F4");
  EXPECT_EQ(hex2(-1), "FFFFFFFF");
  EXPECT_EQ(hexWord(0x65), "x0065");
  EXPECT_EQ(hexWord(0x8025), "x8025");
  // Unlike hex2, hexWord keeps only the low 16 bits, so 0xABCDE loses its leading A.
  EXPECT_EQ(hexWord(0xABCDE), "xBCDE");
  EXPECT_EQ(byteWord(10, 55), "x0A37");
  // byteWord joins two hex2 texts without masking them: 300 is 12C, followed by 01, which gives
  // five digits.
  EXPECT_EQ(byteWord(300, 1), "x12C01");
  EXPECT_EQ(entryLine(1, 13), "1=13");
  EXPECT_EQ(entryLine(24816, 2560), "24816=2560");
  // The same register as in the decimal line above, since 0x0A00 is 2560.
  EXPECT_EQ(hexEntryLine(24816, 0x0A00), "24816=x0A00");
  EXPECT_EQ(byteEntryLine(39, 0x20, 0x30), "39=x2030");
}

TEST(DevConfTest, AddressAndTextWords) {
  StringSink sink;
  writeAddressEntries(sink, 0, {192, 168, 10, 55});
  // Text is packed two characters to a register, and the return value is the next free index: four
  // characters from index 2 fill 2 and 3 and return 4.
  EXPECT_EQ(writeTextEntries(sink, 2, "Node"), 4);
  // An odd length is filled up with a space, so the final "c" becomes x6320.
  EXPECT_EQ(writeTextEntries(sink, 4, "abc"), 6);
  EXPECT_EQ(sink.text(), "0=xC0A8\r\n1=x0A37\r\n2=x4E6F\r\n3=x6465\r\n4=x6162\r\n5=x6320\r\n");
}

TEST(DevConfTest, HeadersAndEnd) {
  StringSink sink;
  writeFileHeader(sink);
  writeTableHead(sink, kMbPlusConfig);
  // The register dump head is a header without a title line, so [4x:255:0] directly follows the
  // previous header in the expected text.
  writeRegisterDumpHead(sink);
  writeTableHead(sink, kEtherIoScanner);
  writeEnd(sink);
  EXPECT_EQ(sink.text(),
            "# Configuration file for HVX6\r\n{ModuleName=HVX6}\r\n{Version=2}\r\n"
            "# MB+ Config:\r\n[6x:255:22301]\r\n[4x:255:0]\r\n"
            "# Ether I/O Scanner:\r\n[6x:255:60000]\r\n[End]\r\n");
}

TEST(DevConfTest, UserLabel) {
  struct Case {
    int32_t node;
    const char* tens;
    const char* units;
  };
  // Entries 39 and 40 hold a space, two digits and a space. Node 7 gives " 0" and "7 " (x2030,
  // x3720), so one-digit nodes get a leading zero; node 12 gives " 1" and "2 ".
  const Case cases[] = {
      {7, "x2030", "x3720"}, {5, "x2030", "x3520"}, {12, "x2031", "x3220"}, {64, "x2036", "x3420"}};
  for (const Case& c : cases) {
    StringSink sink;
    writeUserLabel(sink, c.node);
    std::string expected = "# User Label:\r\n[6x:255:3000]\r\n37=x4E6F\r\n38=x6465\r\n";
    expected += std::string("39=") + c.tens + "\r\n40=" + c.units + "\r\n";
    // The rest of the label, up to entry 46, is filled with spaces.
    for (int index = 41; index <= 46; ++index) expected += std::to_string(index) + "=x2020\r\n";
    EXPECT_EQ(sink.text(), expected) << c.node;
  }
}

TEST(DevConfTest, MbPlusConfigOfBothPrograms) {
  StringSink converter;
  // The node value is written as given, in decimal: 7 + 256 is 263. With false as the last
  // argument, only entry 0 follows the header.
  writeMbPlusConfig(converter, 7 + 256, false);
  EXPECT_EQ(converter.text(), "# MB+ Config:\r\n[6x:255:22301]\r\n0=263\r\n");

  StringSink proxy;
  writeMbPlusConfig(proxy, 12, true);
  const std::vector<std::string> lines = linesOf(proxy);
  // A title, a header and entries 0 to 31. ASSERT stops the test here on a mismatch, because the
  // loop below indexes lines up to 33.
  ASSERT_EQ(lines.size(), 2u + 32u);
  const char* expected[] = {"0=12",  "1=13", "2=1",   "3=100", "4=0",  "5=2",   "6=128", "7=1000",
                            "8=100", "9=0",  "10=10", "11=0",  "12=0", "13=0",  "14=0",  "15=0",
                            "16=0",  "17=0", "18=0",  "19=0",  "20=4", "21=16", "22=16", "23=0",
                            "24=0",  "25=0", "26=0",  "27=0",  "28=1", "29=0",  "30=16", "31=0"};
  for (size_t i = 0; i < 32; ++i) EXPECT_EQ(lines[i + 2], expected[i]);
}

TEST(DevConfTest, ProxyConfigurationOfTheConverter) {
  ProxyConfiguration config;
  config.target = {192, 168, 1, 20};
  config.node = 7;
  config.flags = 0x8025;
  config.healthStart = 1000;
  StringSink sink;
  writeProxyConfiguration(sink, config);
  EXPECT_EQ(sink.text(),
            "# MB+ Proxy Configuration:\r\n[6x:255:23303]\r\n0=xC0A8\r\n1=x0114\r\n2=7\r\n"
            "13=x8025\r\n14=1000\r\n15=0\r\n16=100\r\n");
}

TEST(DevConfTest, ProxyConfigurationOfTheProxyReader) {
  ProxyConfiguration config;
  config.target = {10, 0, 0, 9};
  config.node = 255;
  config.flags = 0x809F;
  config.healthStart = 400;
  // Timings add entries 3 to 12, with the four given values at 8 to 11, and also 17 to 19 at the
  // end.
  config.hasTimings = true;
  config.timings = {60, 1, 11, 5};
  StringSink sink;
  writeProxyConfiguration(sink, config);
  EXPECT_EQ(sink.text(),
            "# MB+ Proxy Configuration:\r\n[6x:255:23303]\r\n0=x0A00\r\n1=x0009\r\n2=255\r\n"
            "3=0\r\n4=0\r\n5=0\r\n6=0\r\n7=0\r\n8=60\r\n9=1\r\n10=11\r\n11=5\r\n12=1\r\n"
            "13=x809F\r\n14=400\r\n15=0\r\n16=100\r\n17=50\r\n18=50\r\n19=100\r\n");
}

// Lines "first=value" ... "last=value".
std::string run(int first, int last, const char* value) {
  std::string text;
  for (int index = first; index <= last; ++index) {
    text += std::to_string(index) + "=" + value + "\r\n";
  }
  return text;
}

// These tables take no device values, so their full text is compared. Zeros are expected as plain
// "0" even where the other entries are hex words such as x0065.
TEST(DevConfTest, FixedSettingTablesWhole) {
  StringSink ether;
  writeEtherConfig(ether);
  EXPECT_EQ(ether.text(),
            "# Ether Config:\r\n[6x:255:22001]\r\n"
            "0=90\r\n1=13\r\n2=1\r\n3=2\r\n4=0\r\n5=260\r\n6=128\r\n7=100\r\n"
            "8=100\r\n9=0\r\n10=10\r\n" +
                run(11, 19, "0") + "20=1000\r\n21=16\r\n22=32\r\n" + run(23, 26, "0") +
                "27=13\r\n" + run(28, 31, "0"));

  StringSink port;
  writePortConfig(port, 1);
  EXPECT_EQ(port.text(),
            "# Port 1 Config:\r\n[6x:255:22101]\r\n"
            "0=x0065\r\n1=x000D\r\n2=x0001\r\n3=x0002\r\n4=0\r\n5=x000E\r\n"
            "6=x0080\r\n7=x0064\r\n8=x0064\r\n9=0\r\n10=x000A\r\n" +
                run(11, 19, "0") + "20=x0004\r\n21=x0010\r\n22=x0010\r\n" + run(23, 27, "0") +
                "28=x0001\r\n" + run(29, 31, "0"));

  StringSink backplane;
  writeBackplaneConfig(backplane);
  EXPECT_EQ(backplane.text(), "# Backplane Config:\r\n[6x:255:22201]\r\n" + run(0, 27, "0") +
                                  "28=x0080\r\n" + run(29, 31, "0"));

  StringSink tcp;
  writeEtherTcpSettings(tcp);
  // The table runs on with zeros to entry 390, so 391 lines follow the header.
  EXPECT_EQ(tcp.text(),
            "# Ether TCP Settings:\r\n[6x:255:22003]\r\n"
            "0=x1770\r\n1=x0064\r\n2=x044C\r\n3=x0258\r\n4=x05AC\r\n5=x0001\r\n" +
                run(6, 390, "0"));
}

TEST(DevConfTest, PeerEntries) {
  StringSink sink;
  // The first number is the type: 1 for a bit reference plus 2 for BCD, so %M in BIN gives 1. The
  // reference and the length follow; this table has no index.
  writeGlobalOutputEntries(sink, PeerEntry{true, false, 3001, 8, 0});
  // Node 2, sub-field 1: index 1, length 4, %MW, BIN, reference 500.
  writeGlobalInputEntries(sink, 2, 1, PeerEntry{false, false, 500, 4, 1});
  // Node 3, sub-field 1, 12 words at 1120, index 1.
  writeGlobalInputEntries(sink, 3, 1, PeerEntry{false, false, 1120, 12, 1});
  // The last possible entry. Each node takes 32 registers and each subfield 4, starting at 3: 63 *
  // 32 + 7 * 4 + 3 = 2047. Type 3 is a bit reference in BCD.
  writeGlobalInputEntries(sink, 64, 8, PeerEntry{true, true, 9, 2, 63});
  // Specific entries take three registers per node, so node 7 starts at 6 * 3 = 18.
  writeSpecificEntries(sink, 7, PeerEntry{false, false, 1017, 6, 0});
  writeSpecificEntries(sink, 1, PeerEntry{false, true, 100, 5, 0});
  EXPECT_EQ(sink.text(),
            "0=1\r\n1=3001\r\n2=8\r\n"
            "35=0\r\n36=500\r\n37=1\r\n38=4\r\n"
            "67=0\r\n68=1120\r\n69=1\r\n70=12\r\n"
            "2047=3\r\n2048=9\r\n2049=63\r\n2050=2\r\n"
            "18=0\r\n19=1017\r\n20=6\r\n"
            "0=2\r\n1=100\r\n2=5\r\n");
}

TEST(DevConfTest, EtherMbRoutingEntries) {
  StringSink sink;
  // Entry n starts at 5 * n, here 15. The low byte of the first word is the path length plus one
  // for the node: two path bytes give 3. The node, 12, comes next, followed by the path bytes 5
  // and 12.
  writeEtherMbRoutingEntries(sink, 3, 12, {5, 12, 0, 0, 0});
  writeEtherMbRoutingEntries(sink, 4, 12, {0, 7, 0, 0, 0});  // length 0: nothing
  // With a full path of five bytes the length is 6, and the bytes fill the words up to x0405.
  writeEtherMbRoutingEntries(sink, 250, 1, {1, 2, 3, 4, 5});
  // The length ends at the first zero, so only the 8 counts and the word is x0102, while 6 and 4
  // are still written.
  writeEtherMbRoutingEntries(sink, 1, 9, {8, 0, 6, 0, 4});  // bytes beyond the length kept
  EXPECT_EQ(sink.text(),
            "15=x0103\r\n16=x0C05\r\n17=x0C00\r\n18=x0000\r\n19=x0000\r\n"
            "1250=x0106\r\n1251=x0101\r\n1252=x0203\r\n1253=x0405\r\n1254=x0000\r\n"
            "5=x0102\r\n6=x0908\r\n7=x0006\r\n8=x0004\r\n9=x0000\r\n");
}

TEST(DevConfTest, ProxyReaderTables) {
  StringSink sink;
  writeEtherConfig(sink);
  writeEtherTcpSettings(sink);
  writeEtherIpTable(sink, {192, 168, 10, 55}, {255, 255, 255, 0}, {192, 168, 10, 1});
  writePortConfig(sink, 1);
  writePortConfig(sink, 2);
  // Each destination takes five registers. In table 22102, entry 316 is 63 * 5 + 1 and names node
  // 12 and destination 64 (x0C40). From 480 on, each port routes through the other's address: x66
  // in port 1's table, x65 in port 2's.
  writePortMbRouting(sink, 1, 12);
  writePortMbRouting(sink, 2, 12);
  writeBackplaneConfig(sink);
  writeEtherTcpRouting(sink, {192, 168, 10, 55}, {10, 0, 0, 9});
  writeEnetAccessControl(sink, {192, 168, 10, 55}, {255, 255, 255, 0});
  const std::vector<std::string> lines = linesOf(sink);

  struct Case {
    const char* header;
    int index;
    const char* value;
  };
  // An expected "" means that entryOf found no such entry: index 32, 391 or 96 shows that its
  // table ends one entry earlier.
  const Case cases[] = {
      {"[6x:255:22001]", 0, "90"},       {"[6x:255:22001]", 5, "260"},
      {"[6x:255:22001]", 20, "1000"},    {"[6x:255:22001]", 22, "32"},
      {"[6x:255:22001]", 27, "13"},      {"[6x:255:22001]", 31, "0"},
      {"[6x:255:22001]", 32, ""},        {"[6x:255:22003]", 0, "x1770"},
      {"[6x:255:22003]", 4, "x05AC"},    {"[6x:255:22003]", 5, "x0001"},
      {"[6x:255:22003]", 390, "0"},      {"[6x:255:22003]", 391, ""},
      {"[6x:255:22005]", 0, "xC0A8"},    {"[6x:255:22005]", 1, "x0A37"},
      {"[6x:255:22005]", 2, "xFFFF"},    {"[6x:255:22005]", 3, "xFF00"},
      {"[6x:255:22005]", 7, "xFFFF"},    {"[6x:255:22005]", 9, "x0A01"},
      {"[6x:255:22005]", 95, "xFFFF"},   {"[6x:255:22005]", 96, ""},
      {"[6x:255:22101]", 0, "x0065"},    {"[6x:255:22101]", 4, "0"},
      {"[6x:255:22101]", 10, "x000A"},   {"[6x:255:22101]", 28, "x0001"},
      {"[6x:255:22111]", 0, "x0066"},    {"[6x:255:22111]", 6, "x0080"},
      {"[6x:255:22102]", 0, "x0102"},    {"[6x:255:22102]", 1, "x0C01"},
      {"[6x:255:22102]", 316, "x0C40"},  {"[6x:255:22102]", 480, "x0102"},
      {"[6x:255:22102]", 481, "x6601"},  {"[6x:255:22102]", 636, "x6620"},
      {"[6x:255:22112]", 481, "x6501"},  {"[6x:255:22112]", 6, "x0C02"},
      {"[6x:255:22201]", 27, "0"},       {"[6x:255:22201]", 28, "x0080"},
      {"[6x:255:22004]", 0, "xC0A8"},    {"[6x:255:22004]", 1, "x0A00"},
      {"[6x:255:22004]", 792, "xC0A8"},  {"[6x:255:22004]", 793, "x0AC6"},
      {"[6x:255:22004]", 796, "x0A00"},  {"[6x:255:22004]", 797, "x0009"},
      {"[6x:255:12302]", 6, "x01F6"},    {"[6x:255:12302]", 33, "x0A37"},
      {"[6x:255:12302]", 35, "xFF00"},   {"[6x:255:12302]", 40, "xC0A8"},
      {"[6x:255:12302]", 2047, "x8001"},
  };
  for (const Case& c : cases) {
    // The header and index are added to the message because the failing line is the same for all
    // cases.
    EXPECT_EQ(entryOf(lines, c.header, c.index), c.value) << c.header << " " << c.index;
  }

  // Table 22111 has an empty line directly after its header; 22101 none.
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    if (lines[i] == "[6x:255:22111]") {
      // crlfLines keeps an empty line as an empty string, so the blank after the header can be
      // seen here. entryOf would skip over it.
      EXPECT_EQ(lines[i + 1], "");
    } else if (lines[i] == "[6x:255:22101]") {
      EXPECT_EQ(lines[i + 1], "0=x0065");
    } else if (lines[i] == "[6x:255:22001]") {
      // The title must stand directly before its header. Starting the loop at 1 keeps i - 1 in
      // range.
      EXPECT_EQ(lines[i - 1], "# Ether Config:");
    }
  }
}

}  // namespace
}  // namespace common
