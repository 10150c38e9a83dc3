// Words and modules that the converted project reads but no generated piece
// serves, in a whole conversion of a small plant: the CPU's port serves a
// DIO drop 3 without input modules (and without an adapter) before a drop 5
// whose slot 3 holds a generic module, and the program reads the status
// word of Peer Cop node 9, which has no rack, with a project variable on
// the CPU's highest %MW register. The layout of its 25-word run at
// %MW3975: health 3975..3987, node 9's specific inputs 3988..3989, drop 3's
// inputs 3990..3991, drop 5's 3992..3996, drop 3's output 3997.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "trevanta/program_support.h"
#include "trevanta/review/layout_check.h"
#include "trevanta/review/report.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;

class UnservedWordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string project =
        readFile(fs::path(TEST_SOURCE_DIR) / "trevanta/fixtures/unserved_plant.xef");
    testing_support::writeZip(dir_.path() / "unserved.zef", {{"unitpro.xef", project}});
    const auto result =
        testing_support::runConverter({"unserved.zef", "-cpuip192.168.10.20", "-cpuindex1",
                                       "-cpuhvx6ip192.168.10.30", "-cpuhvx6drop1"},
                                      dir_.path());
    ASSERT_EQ(result.status, 0) << result.out;
  }

  fs::path at(const std::string& file) const { return dir_.path() / "UNSERVED" / file; }

  testing_support::ScratchDir dir_;
};

bool holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(UnservedWordsTest, ADropWithoutInputModulesHasItsOwnStatusWords) {
  const std::string converted = readFile(at("unitpro.xef"));
  auto pin = [](const char* name, int word) {
    return std::string("formalParameter=\"") + name +
           "\" effectiveParameter=\"HVX6_Hs2_Hn1_DioInputs[" + std::to_string(word) + "]\"";
  };
  // Each control block reads its own drop's first two input words.
  const size_t rack3 = converted.find("<FFBBlock instanceName=\"QDIO_Hs2_Hn1_Rn3_Control\"");
  const size_t rack5 = converted.find("<FFBBlock instanceName=\"QDIO_Hs2_Hn1_Rn5_Control\"");
  ASSERT_NE(rack3, std::string::npos);
  ASSERT_NE(rack5, std::string::npos);
  ASSERT_LT(rack3, rack5);
  const std::string block3 = converted.substr(rack3, rack5 - rack3);
  const std::string block5 = converted.substr(rack5, 2000);
  EXPECT_TRUE(holds(block3, pin("Rack_Checksum", 3990))) << block3;
  EXPECT_TRUE(holds(block3, pin("Rack_Status", 3991))) << block3;
  EXPECT_TRUE(holds(block5, pin("Rack_Checksum", 3992))) << block5;
  EXPECT_TRUE(holds(block5, pin("Rack_Status", 3993))) << block5;

  // Those words are the drop's own in the register list, and the device's
  // entry for node 3 gives them to it.
  const std::string list = readFile(at("MW_Register_List.txt"));
  for (const char* line :
       {"3990  QDIO_Hs2_Hn1_Rn3_DIO_INPUTS  (1)", "3991  QDIO_Hs2_Hn1_Rn3_DIO_INPUTS  (2)",
        "3992  QDIO_Hs2_Hn1_Rn5_DIO_INPUTS  (1)"}) {
    EXPECT_TRUE(holds(list, line)) << line;
  }
  const LayoutFacts facts = readConversionOutputs(at(""), {"unitpro.xef"});
  ASSERT_EQ(facts.devices.size(), 1u);
  std::vector<std::string> inputs;
  for (const DeviceEntry& e : facts.devices[0].entries) {
    if (e.table != DeviceTable::SpecificIn) continue;
    inputs.push_back(std::to_string(e.node) + ":" + std::to_string(e.first) + "+" +
                     std::to_string(e.count));
  }
  EXPECT_EQ(inputs, (std::vector<std::string>{"9:3988+2", "3:3990+2", "5:3992+5"}));
  EXPECT_TRUE(checkLayout(facts).empty()) << describe(checkLayout(facts).front());

  // The hardware summary shows the drop's two words.
  const std::string summary = readFile(at("qbus.txt"));
  EXPECT_TRUE(holds(summary, testing_support::crlf({"    Drop(3)", "       BlockInputWordCount = 2",
                                                    "       BlockInputStart = %MW3990"})))
      << summary;
}

// The review lists the status word that the program now reads from a
// project variable, and the generic module, each once with its count.
TEST_F(UnservedWordsTest, TheReviewNamesTheStatusWordAndTheGenericModule) {
  const std::string page = readFile(at("conversion_report.html"));
  auto row = [](const std::string& place, int line, const std::string& text,
                const std::string& why) {
    return "<tr class=\"attention\" data-line=\"" + std::to_string(line) + "\"><td>" +
           escapeHtml(place) + "</td><td class=\"n\">" + std::to_string(line) + "</td><td><code>" +
           escapeHtml(text) + "</code></td><td>" + escapeHtml(why) + "</td></tr>";
  };
  const std::string expected = testing_support::crlf({
      "<h2>Needs attention: <span class=\"count attention-count\">2</span></h2>",
      "<p>Every item is listed in <code>attention.csv</code> beside this report (kind, place, "
      "line of orig_unitpro.xef, text, why).</p>",
      "<h3 class=\"attention-kind\">I/O lost: <span class=\"count\">1</span></h3>",
      "<table class=\"attention-list\">",
      "<tr><th>Place</th><th>Line in orig_unitpro.xef</th><th>Text</th><th>Why</th></tr>",
      // The variable GenericIn (line 92) and the program (line 105); the
      // module has inputs only.
      row("DIO drop 5 rack 1 slot 3", 63, "GENIO \\2.5\\1.3",
          "the module has no module identifier, so the rack's configuration block leaves its "
          "slot out: the device does not serve it and no section code copies its data, so its "
          "inputs are never written; 2 references to it were rewritten to flat addresses that "
          "nothing serves"),
      "</table>",
      "<h3 class=\"attention-kind\">remark: <span class=\"count\">1</span></h3>",
      "<table class=\"attention-list\">",
      "<tr><th>Place</th><th>Line in orig_unitpro.xef</th><th>Text</th><th>Why</th></tr>",
      // %SW349 on line 104 and %sw0349 on line 107: node 349 - 340.
      row("CPU Modbus Plus node 9", 104, "%SW349",
          "the head has no QDIO rack at this node: 2 references to it were rewritten to "
          "%MW4000 (the CPU's highest %MW register), a word that no generated section writes; "
          "the project's variable NodeStatus lies on that word: the program now reads that "
          "variable as the node's status"),
      "</table>",
  });
  EXPECT_TRUE(holds(page, expected)) << page.substr(0, 4000);
  // The file holds the same two, by kind.
  const std::string csv = readFile(at("attention.csv"));
  EXPECT_TRUE(csv.starts_with("kind,place,line,text,why\r\nI/O lost,DIO drop 5 rack 1 slot 3,63,"))
      << csv;
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3);

  // The generic module's row: one word of inputs (two bytes), not served,
  // and what its references became.
  EXPECT_TRUE(holds(page,
                    "<tr class=\"not-served\"><td class=\"n\">5</td><td class=\"n\">1</td><td "
                    "class=\"n\">3</td><td>GENIO</td><td><code>%IW\\2.5\\1.3</code></td><td "
                    "class=\"not-served\">not served: the project's references to it were still "
                    "rewritten, to <code>%IW10</code></td><td><code></code></td><td><code></code>"
                    "</td></tr>"))
      << page;
}

}  // namespace
}  // namespace trevanta
