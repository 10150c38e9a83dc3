/*
 * Runs two whole conversions and holds each HTML report against the plain-text notes written
 * beside it. Each test zips a project into a scratch folder, converts it, requires status 0 and
 * hands the output folder to one shared check. That check reads the notes line by line, collecting
 * numbers per rack and per head, and builds from them the exact HTML fragments it then searches
 * for in the page. Racks are checked while the notes are still being read, heads only after the
 * last line.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "trevanta/program_support.h"
#include "trevanta/review/wiring_support.h"

namespace trevanta::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeZip;
using testing_support::ZipEntries;

// The number after " = " on a line of the notes.
int64_t valueOf(const std::string& line) { return std::stoll(line.substr(line.rfind(" = ") + 3)); }

std::string word(int64_t number) { return "%MW" + std::to_string(number); }

// Nodes count from 1 and sixteen share a word, lowest bit first: with first 1004, node 16 gives
// %MW1004.15 and node 18 gives %MW1005.1.
std::string bit(int64_t first, int64_t node) {
  return word(first + (node - 1) / 16) + "." + std::to_string((node - 1) % 16);
}

// The page of a finished conversion held against its notes, read by their
// own rules: every QDIO rack the notes configure (its node, hold-up time,
// health and input blocks) is a drop of its head on the page, with the
// rack's hold-up time, its checksum and status words and its health bits;
// every head gives its MaintainInputs and its watchdog word.
void expectTheNotesFactsOnThePage(const fs::path& folder) {
  const std::string page = readFile(folder / "conversion_report.html");
  std::istringstream notes(readFile(folder / "convertnotes.txt"));
  struct Head {
    std::string ip;
    int64_t maintain = 0;
    // Stays 0 when the notes give no HealthBlockStart, which leaves the head out of the checks
    // after the loop.
    int64_t health = 0;
  };
  std::map<std::string, Head> heads;  // by "NOMhead(h)", the last value of each
  std::map<std::string, int64_t> rack;
  int racks = 0;
  // Checks the rack gathered so far and empties the map for the next one. The empty case is the
  // call at the first Head_IP, before anything has been gathered.
  auto checkRack = [&] {
    if (rack.empty()) return;
    ++racks;
    const int64_t drop = rack["TargetDrop"];
    const int64_t health = rack["HealthBlockStart"];
    const int64_t status = rack["DioInBlockStart"];
    const std::string d = std::to_string(drop);
    // The position of this row is also where the search for the checksum and status words starts,
    // so it has to be found first.
    const size_t row = page.find("-drop-" + d + "\"><td class=\"n\">" + d + "</td><td>" +
                                 std::to_string(rack["Holdup"]) + " ms in the project");
    ASSERT_NE(row, std::string::npos) << "drop " << d;
    EXPECT_NE(page.find("checksum and status at " + word(status) + ".." + word(status + 1), row),
              std::string::npos)
        << "drop " << d;
    EXPECT_NE(page.find("<tr><td class=\"n\">" + d + "</td><td>DIO drop " + d), std::string::npos);
    // Two bits for the same drop, four words apart: with health 1000, drop 18 gives %MW1005.1 and
    // %MW1009.1. Sixty-four drops fill exactly four words, so the two ranges do not overlap.
    EXPECT_NE(page.find("<td><code>" + bit(health + 4, drop) + "</code></td><td><code>" +
                        bit(health + 8, drop) + "</code></td></tr>"),
              std::string::npos)
        << "drop " << d;
    rack.clear();
  };
  for (std::string line; std::getline(notes, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t head = line.find("NOMhead(");
    const size_t node = line.find("nodeconfig(");
    if (head != std::string::npos && line.find(" = ") != std::string::npos) {
      const std::string key = line.substr(head, line.find(')', head) + 1 - head);
      if (line.find(").HVX6_IP = ") != std::string::npos) {
        heads[key].ip = line.substr(line.rfind(" = ") + 3);
      } else if (line.find(").MaintainInputs = ") != std::string::npos) {
        heads[key].maintain = valueOf(line);
      } else if (line.find(").HealthBlockStart = ") != std::string::npos) {
        heads[key].health = valueOf(line);
      }
    } else if (node != std::string::npos && line.find(").Slot(") == std::string::npos) {
      // Skips the two characters of ")." to reach the field name, which ends at " = " or, without
      // one, at the end of the line.
      const size_t dot = line.find(").", node) + 2;
      const std::string field = line.substr(dot, line.find(" = ") - dot);
      // Head_IP opens a rack's record, so the rack before it is complete here.
      if (field == "Head_IP") checkRack();
      // The excluded fields are not read as numbers; valueOf would stop at the first dot of an
      // address or throw on other text.
      if (line.find(" = ") != std::string::npos && field != "Head_IP" && field != "HVX6_IP" &&
          field != "OutboundRoute") {
        rack[field] = valueOf(line);
      }
    }
  }
  // No further Head_IP follows the last rack, so it is checked here.
  checkRack();
  EXPECT_GT(racks, 0);
  int withHealth = 0;
  for (const auto& [key, head] : heads) {
    if (head.health <= 0) continue;
    ++withHealth;
    const size_t at = page.find("<tr><th>HVX6 device</th><td>" + head.ip + "</td></tr>");
    ASSERT_NE(at, std::string::npos) << key;
    // The next heading bounds this head's part of the page. For the last head it may be npos,
    // which any position found is still below, while a missing watchdog text, itself npos, fails
    // the comparison.
    const size_t next = page.find("<h3 ", at);
    const size_t watchdog = page.find("<code>" + word(head.health + 12) +
                                          "</code>: the device's "
                                          "watchdog",
                                      at);
    EXPECT_LT(watchdog, next) << key;
    const size_t maintain = page.find("Peer Cop inputs ", at);
    // The Peer Cop text is optional: a head without it finds a later head's text or npos, neither
    // below next, and is skipped.
    if (maintain < next) {
      EXPECT_NE(page.find("(MaintainInputs " + std::to_string(head.maintain) + ")", maintain),
                std::string::npos);
      EXPECT_LT(page.find("(MaintainInputs " + std::to_string(head.maintain) + ")", maintain),
                next);
    }
  }
  // Keeps the loop from passing without having compared anything: at least two heads must have a
  // health block.
  EXPECT_GT(withHealth, 1);
}

TEST(HeadFactsTest, TheExampleProject) {
  ScratchDir dir;
  writeZip(dir.path() / "plant.zef", testing_support::exampleEntries());
  const RecordedConversion run =
      convertRecording(dir.path(), testing_support::exampleArguments("plant.zef"));
  ASSERT_EQ(run.status, 0) << run.console;
  expectTheNotesFactsOnThePage(dir.path() / "PLANT");
}

TEST(HeadFactsTest, TheThreeHeadsProject) {
  ScratchDir dir;
  writeZip(dir.path() / "heads.zef",
           {{"unitpro.xef", readFile(fs::path(TEST_SOURCE_DIR) /
                                     "trevanta/fixtures/three_heads_peercop_racks.xef")}});
  const RecordedConversion run = convertRecording(
      dir.path(), {"heads.zef", "-cpuip192.168.10.20", "-cpuindex1", "-cpuhvx6ip192.168.10.30",
                   "-cpuhvx6drop63", "-nom1hvx6ip192.168.10.31", "-nom1hvx6drop2",
                   "-nom2hvx6ip192.168.10.32", "-nom2hvx6drop3"});
  ASSERT_EQ(run.status, 0) << run.console;
  expectTheNotesFactsOnThePage(dir.path() / "HEADS");
}

}  // namespace
}  // namespace trevanta::testing
