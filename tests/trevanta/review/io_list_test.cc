// The I/O list: its rows from a small plant worked out by hand, and the
// lists of whole conversions held against their notes and the generated
// sections of the converted project.
#include "trevanta/review/io_list.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/line_sink.h"
#include "trevanta/program_support.h"
#include "trevanta/review/wiring_support.h"

namespace trevanta::testing {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeZip;
using testing_support::ZipEntries;
using Texts = std::vector<std::string>;

Texts csvLines(const std::vector<IoRow>& rows) {
  common::StringSink out;
  writeIoList(rows, out);
  Texts lines;
  const std::string& text = out.text();
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// NOM(1) in slot 3 serves drop 6 (input block from %MW500, output block
// from %MW520) and drop 7, which has no rack 1. Drop 6 holds its adapter,
// a bit input module of 3 bytes from %I21 (not on a word boundary, so its
// last half word stands in bits 7..0), a word output module whose slot the
// rack-2 module of slot 3 takes, and a module the device is not configured
// for (no module identifier).
class IoListTest : public ::testing::Test {
 protected:
  IoListTest() {
    plant.heads.nomCount = 1;
    plant.heads[1].partNumber = "140NOM21200";
    plant.heads[1].position = 3;
    plant.buses[3].headSlotLocation = 3;
    DioDrop& drop = plant.dioDrops.add();
    drop.dropNumber = 6;
    drop.headSlotLocation = 3;
    drop.dioInBlockStart = 500;
    drop.dioOutBlockStart = 520;
    NodeConfig& rack = plant.racks[1].add();
    rack.headSlotLocation = 3;
    rack.targetDrop = 6;
    rack.dioInBlockStart = 500;

    module("\\3.7\\2.1", "140DDI35300", 0, 7, 27).inputNumber = 1;  // drop 7, no rack 1
    plant.modules[1].inputIsRegister = 1;
    plant.modules[1].inputRefOffset = 400;
    Module& adapter = module("\\3.6\\1.1", "140CRA21XX0", 1, 6, 265);
    adapter.inputNumber = 4;
    Module& bits = module("\\3.6\\1.2", "140DDI35300", 1, 6, 27);
    bits.inputNumber = 3;
    bits.inputIsRegister = 1;
    bits.inputRefOffset = 21;
    bits.dioInBlockStart = 2;
    Module& words = module("\\3.6\\1.3", "140ACO02000", 1, 6, 40);
    words.outputNumber = 3;
    words.outputRefOffset = 200;
    Module& later = module("\\3.6\\2.3", "140ACO13000", 1, 6, 41);
    later.outputNumber = 2;
    later.outputRefOffset = 210;
    later.dioOutBlockStart = 2;
    Module& generic = module("\\3.6\\1.5", "140XXX00000", 1, 6, 0);
    generic.inputNumber = 2;
    generic.inputRefOffset = 300;

    HeadReport report;
    report.label = "NOM(1)";
    report.deviceIp = "10.0.0.31";
    report.peerCop = {{"Specific input", 4, "%MW40", 2, 1013}, {"Global output", 0, "%M70", 1, 0}};
    heads.push_back(report);

    auto rewrite = [&](RewriteKind kind, const char* before, const char* after, const char* place,
                       const char* group) {
      tally.add({.lineNumber = 1,
                 .line = {},
                 .before = before,
                 .after = after,
                 .kind = kind,
                 .place = place,
                 .group = group});
    };
    rewrite(RewriteKind::Input, "%I\\3.6\\1.2.1", "%I21", "Start", "Variables");
    rewrite(RewriteKind::Input, "%i\\3.6\\1.2.1", "%I21", "Main", "Main");
    rewrite(RewriteKind::Input, "%I\\3.6\\1.2.1", "%I21", "Main", "Main");
    rewrite(RewriteKind::Input, "%I\\3.6\\1.2.1", "%I21", "Also", "Variables");
    rewrite(RewriteKind::OutputWord, "%QW\\3.6\\1.3.2", "%MW201", "Main", "Main");
    rewrite(RewriteKind::StatusWord, "%SW411", "%MW501", "Main", "Main");
    rewrite(RewriteKind::StatusWord, "%sw420", "%MW1100", "Main", "Main");
  }

  Module& module(const char* topo, const char* part, int32_t record, int32_t drop, int32_t id) {
    Module& m = plant.modules.add();
    m.topoAddress = topo;
    m.position = topo[std::string_view(topo).size() - 1] - '0';
    m.partNumber = part;
    m.dioDropRecord = record;
    m.dioDropNumber = drop;
    m.moduleID = id;
    return m;
  }

  Plant plant;
  std::vector<HeadReport> heads;
  IoTally tally;
};

TEST_F(IoListTest, OneRowPerPointPerPeerCopWordAndPerStatusWord) {
  const Texts lines = csvLines(gatherIoList(plant, heads, {1}, tally, 0));
  // The bit module's points between its first and last of each word are
  // left out here; they follow the same rule.
  Texts shown;
  const std::string bits = "io,NOM(1),10.0.0.31,6,6,1,2,140DDI35300,input,";
  for (const std::string& line : lines) {
    if (line.starts_with(bits)) {
      const int channel = std::stoi(line.substr(bits.size()));
      if (channel != 1 && channel != 16 && channel != 17 && channel != 24) continue;
    }
    shown.push_back(line);
  }
  const Texts expected = {
      kIoListHeader,
      "io,NOM(1),10.0.0.31,6,6,1,1,140CRA21XX0,input,1,%IW\\3.6\\1.1.1,,%MW500,,0,yes",
      "io,NOM(1),10.0.0.31,6,6,1,1,140CRA21XX0,input,2,%IW\\3.6\\1.1.2,,%MW501,,0,yes",
      bits + "1,%I\\3.6\\1.2.1,%I21,%MW502.15,Start;Also,2,yes",
      bits + "16,%I\\3.6\\1.2.16,%I36,%MW502.0,,0,yes",
      bits + "17,%I\\3.6\\1.2.17,%I37,%MW503.7,,0,yes",
      bits + "24,%I\\3.6\\1.2.24,%I44,%MW503.0,,0,yes",
      "io,NOM(1),10.0.0.31,6,6,1,3,140ACO02000,output,1,%QW\\3.6\\1.3.1,,,,0,no",
      "io,NOM(1),10.0.0.31,6,6,1,3,140ACO02000,output,2,%QW\\3.6\\1.3.2,,,,1,no",
      "io,NOM(1),10.0.0.31,6,6,1,5,140XXX00000,input,1,%IW\\3.6\\1.5.1,,,,0,no",
      "io,NOM(1),10.0.0.31,6,6,2,3,140ACO13000,output,1,%QW\\3.6\\2.3.1,%MW210,%MW522,,0,yes",
      "io,NOM(1),10.0.0.31,7,7,2,1,140DDI35300,input,1,%I\\3.7\\2.1.1,,,,0,no",
      "io,NOM(1),10.0.0.31,7,7,2,1,140DDI35300,input,2,%I\\3.7\\2.1.2,,,,0,no",
      "io,NOM(1),10.0.0.31,7,7,2,1,140DDI35300,input,3,%I\\3.7\\2.1.3,,,,0,no",
      "io,NOM(1),10.0.0.31,7,7,2,1,140DDI35300,input,4,%I\\3.7\\2.1.4,,,,0,no",
      "io,NOM(1),10.0.0.31,7,7,2,1,140DDI35300,input,5,%I\\3.7\\2.1.5,,,,0,no",
      "io,NOM(1),10.0.0.31,7,7,2,1,140DDI35300,input,6,%I\\3.7\\2.1.6,,,,0,no",
      "io,NOM(1),10.0.0.31,7,7,2,1,140DDI35300,input,7,%I\\3.7\\2.1.7,,,,0,no",
      "io,NOM(1),10.0.0.31,7,7,2,1,140DDI35300,input,8,%I\\3.7\\2.1.8,,,,0,no",
      "peercop,NOM(1),10.0.0.31,4,,,,,Specific input,1,%MW40,%MW40,%MW1013,,,yes",
      "peercop,NOM(1),10.0.0.31,4,,,,,Specific input,2,%MW41,%MW41,%MW1014,,,yes",
      "peercop,NOM(1),10.0.0.31,,,,,,Global output,1,%M70..%M85,,,,,no",
      "status,NOM(1),10.0.0.31,6,6,,,,,,%SW411,%MW501,%MW501,,1,yes",
      "status,NOM(1),10.0.0.31,15,,,,,,,%SW420,%MW1100,,,1,no",
  };
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(lines.size(), expected.size() + 20);
}

// With -OFFSET the generated blocks are declared one word higher: so is
// every device word, and nothing else moves.
TEST_F(IoListTest, DeviceWordsAreTheDeclaredOnes) {
  const std::vector<IoRow> plain = gatherIoList(plant, heads, {1}, tally, 0);
  const std::vector<IoRow> offset = gatherIoList(plant, heads, {1}, tally, 1);
  ASSERT_EQ(plain.size(), offset.size());
  for (size_t i = 0; i < plain.size(); ++i) {
    EXPECT_EQ(plain[i].newReference, offset[i].newReference);
  }
  EXPECT_EQ(offset[0].deviceWord, "%MW501");     // the adapter's first word
  EXPECT_EQ(offset[18].deviceWord, "%MW504.7");  // the bit module's 17th point
  EXPECT_EQ(offset[29].deviceWord, "%MW523");    // the rack-2 output module
  EXPECT_EQ(offset.back().deviceWord, "");       // no rack at node 15
  EXPECT_EQ(offset[offset.size() - 2].deviceWord, "%MW502");
}

// ---------------------------------------------------------------------------
// Whole conversions

using Record = std::map<std::string, std::string>;

Texts linesOf(const std::string& text) {
  Texts lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    if (lines.back().ends_with('\r')) lines.back().pop_back();
    at = end + 1;
  }
  return lines;
}

std::string member(const ZipEntries& entries, const std::string& name) {
  for (const auto& [entry, content] : entries) {
    if (entry == name) return content;
  }
  return "<missing>";
}

std::vector<Texts> csvRecords(const std::string& text) {
  std::vector<Texts> records;
  EXPECT_TRUE(text.ends_with("\r\n"));
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    const std::string line = text.substr(at, end - at);
    EXPECT_EQ(line.find_first_of("\"\n\r"), std::string::npos) << line;
    Texts fields;
    for (size_t f = 0;;) {
      const size_t comma = line.find(',', f);
      fields.push_back(line.substr(f, comma - f));
      if (comma == std::string::npos) break;
      f = comma + 1;
    }
    records.push_back(fields);
    at = end + 2;
  }
  return records;
}

// The module records of the notes: "    module(2).topoaddress = '\2.5\1.2'".
std::vector<Record> noteModules(const std::string& notes) {
  std::vector<Record> modules;
  const std::regex field(R"(^ *module\((\d+)\)\.(\w+) = '?([^']*)'?$)");
  std::smatch m;
  for (const std::string& line : linesOf(notes)) {
    if (!std::regex_match(line, m, field)) continue;
    const size_t n = std::stoul(m[1]);
    if (modules.size() < n) modules.resize(n);
    modules[n - 1][m[2]] = m[3];
  }
  return modules;
}

// What the generated sections of the converted project copy: each flat
// reference they write or read, with the declared word (and bit) of the
// device block's element on the other side.
std::multimap<std::string, std::string> generatedCopies(const std::string& project) {
  std::map<std::string, std::pair<int64_t, int64_t>> arrays;  // name: low bound, address
  const std::regex array(
      R"re(<variables name="(\w+)" typeName="ARRAY\[(\d+)\.\.\d+\] OF INT" topologicalAddress="%MW(\d+)")re");
  const std::regex in(R"(^\s*(%[A-Z]+\d+) := (?:\w+\()*(\w+)\[(\d+)\](\.\d+)?\)*;)");
  const std::regex out(R"(^\s*(\w+)\[(\d+)\](\.\d+)? := (?:\w+\()*(%[A-Z]+\d+)\)*;)");
  std::multimap<std::string, std::string> copies;
  auto word = [&](const std::string& name, const std::string& index, const std::string& bit) {
    const auto& [low, address] = arrays.at(name);
    return "%MW" + std::to_string(address + std::stoll(index) - low) + bit;
  };
  std::smatch m;
  for (const std::string& line : linesOf(project)) {
    if (std::regex_search(line, m, array)) {
      arrays[m[1]] = {std::stoll(m[2]), std::stoll(m[3])};
    } else if (std::regex_search(line, m, in) && arrays.contains(m[2])) {
      copies.insert({m[1], word(m[2], m[3], m[4])});
    } else if (std::regex_search(line, m, out) && arrays.contains(m[1])) {
      copies.insert({m[4], word(m[1], m[2], m[3])});
    }
  }
  return copies;
}

// Holds the list of a finished conversion in `folder` against its notes,
// its converted project and relocations.csv.
void checkList(const fs::path& folder, const fs::path& archive) {
  const std::string text = readFile(folder / "io_list.csv");
  EXPECT_EQ(member(testing_support::readZip(archive), "io_list.csv"), text);
  const std::vector<Texts> records = csvRecords(text);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], csvRecords(std::string(kIoListHeader) + "\r\n")[0]);
  enum {
    kRecord,
    kHead,
    kIp,
    kNode,
    kDrop,
    kRack,
    kSlot,
    kPart,
    kDirection,
    kChannel,
    kOld,
    kNew,
    kDevice,
    kVariables,
    kRewrites,
    kServed,
    kFields
  };

  // Every point of every module of the notes, in the order of the heads,
  // drops, racks, slots, directions and channels.
  std::map<std::string, Texts> listed;  // by topological address and direction
  std::vector<std::string> headOrder;
  std::vector<int64_t> last;
  for (size_t r = 1; r < records.size(); ++r) {
    const Texts& f = records[r];
    ASSERT_EQ(f.size(), size_t{kFields}) << r;
    if (f[kRecord] != "io") continue;
    if (headOrder.empty() || headOrder.back() != f[kHead]) {
      EXPECT_EQ(std::count(headOrder.begin(), headOrder.end(), f[kHead]), 0) << f[kHead];
      headOrder.push_back(f[kHead]);
      last.clear();
    }
    const std::vector<int64_t> key = {std::stoll(f[kDrop]), std::stoll(f[kRack]),
                                      std::stoll(f[kSlot]), f[kDirection] == "input" ? 0 : 1,
                                      std::stoll(f[kChannel])};
    EXPECT_LT(last, key) << r;
    last = key;
    const size_t dot = f[kOld].rfind('.');
    const size_t slash = f[kOld].find('\\');
    listed[f[kOld].substr(slash, dot - slash) + " " + f[kDirection]].push_back(f[kOld]);
  }
  size_t modules = 0;
  for (const Record& module : noteModules(readFile(folder / "convertnotes.txt"))) {
    for (const bool input : {true, false}) {
      const int64_t bytes = std::stoll(module.at(input ? "inputNumber" : "outputNumber"));
      const bool bits = module.at(input ? "inputisregister" : "outputisregister") == "1";
      Texts expected;
      const std::string prefix = input ? (bits ? "%I" : "%IW") : (bits ? "%Q" : "%QW");
      for (int64_t c = 1; c <= (bits ? 8 * bytes : (bytes + 1) / 2); ++c) {
        expected.push_back(prefix + module.at("topoaddress") + "." + std::to_string(c));
      }
      const std::string key = module.at("topoaddress") + (input ? " input" : " output");
      EXPECT_EQ(listed[key], expected) << key;
      listed.erase(key);
    }
    ++modules;
  }
  EXPECT_GT(modules, 0u);
  EXPECT_TRUE(listed.empty());

  // Every row that is served is copied by a generated section between its
  // new reference and its device word; its rewrites and variables are the
  // records of relocations.csv that became its new reference.
  const auto copies = generatedCopies(readFile(folder / "unitpro.xef"));
  std::map<std::string, int64_t> became;
  for (const Texts& f : csvRecords(readFile(folder / "relocations.csv"))) ++became[f.back()];
  size_t served = 0;
  for (size_t r = 1; r < records.size(); ++r) {
    const Texts& f = records[r];
    if (f[kServed] != "yes" || f[kNew].empty() || f[kNew].find("..") != std::string::npos) {
      continue;
    }
    if (f[kRecord] == "status") {
      EXPECT_EQ(f[kNew], f[kDevice]) << r;
      continue;
    }
    bool copied = false;
    const auto [from, to] = copies.equal_range(f[kNew]);
    for (auto it = from; it != to; ++it) copied = copied || it->second == f[kDevice];
    EXPECT_TRUE(copied) << f[kNew] << " " << f[kDevice];
    ++served;
    if (f[kRecord] != "io") continue;
    const int64_t names =
        f[kVariables].empty() ? 0 : std::count(f[kVariables].begin(), f[kVariables].end(), ';') + 1;
    EXPECT_EQ(std::stoll(f[kRewrites]) + names, became[f[kNew]]) << f[kNew];
  }
  EXPECT_GT(served, 0u);
}

TEST(IoListConversionTest, TheExampleProject) {
  ScratchDir dir;
  writeZip(dir.path() / "plant.zef", testing_support::exampleEntries());
  const RecordedConversion run =
      convertRecording(dir.path(), testing_support::exampleArguments("plant.zef"));
  ASSERT_EQ(run.status, 0) << run.console;
  checkList(dir.path() / "PLANT", dir.path() / "PLANT_MBP.zef");
}

// The three heads' fixture, with a MAST task for the generated sections.
TEST(IoListConversionTest, TheThreeHeadsFixture) {
  ScratchDir dir;
  writeZip(dir.path() / "heads.zef", {{"unitpro.xef", threeHeadsWithMastTask()}});
  std::vector<std::string> args = {"heads.zef"};
  args.insert(args.end(), kThreeHeadsAddresses.begin(), kThreeHeadsAddresses.end());
  const RecordedConversion run = convertRecording(dir.path(), args);
  ASSERT_EQ(run.status, 0) << run.console;
  checkList(dir.path() / "HEADS", dir.path() / "HEADS_MBP.zef");
}

}  // namespace
}  // namespace trevanta::testing
