// The attention list of a whole conversion: attention.csv in the working
// folder and in the new archive holds every item, as many as the count at
// the top of the page, which lists at most 50 of a kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trevanta/program_support.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;

// The lines of a text whose lines end with CR LF.
std::vector<std::string> csvLines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// The example project with 60 more located variables on slot 9 of its
// drop, which holds no module: each is left as written, one item of "not
// read" each, on lines 129 to 188 of the project as it came (the example's
// data block closes on line 129).
TEST(AttentionCsvTest, EveryItemIsInTheFileThePageShowsFiftyOfAKind) {
  testing_support::ZipEntries entries = testing_support::exampleEntries();
  std::string& project = entries[1].second;
  std::string added;
  for (int c = 1; c <= 60; ++c) {
    added += "\t\t<variables name=\"Spare" + std::to_string(c) +
             "\" typeName=\"EBOOL\" topologicalAddress=\"%I\\2.5\\1.9." + std::to_string(c) +
             "\"></variables>\r\n";
  }
  const size_t close = project.find("\t</dataBlock>");
  ASSERT_NE(close, std::string::npos);
  project.insert(close, added);

  testing_support::ScratchDir dir;
  testing_support::writeZip(dir.path() / "plant.zef", entries);
  const auto result =
      testing_support::runConverter(testing_support::exampleArguments("plant.zef"), dir.path());
  ASSERT_EQ(result.status, 0) << result.out;

  const std::string csv = readFile(dir.path() / "PLANT/attention.csv");
  bool packed = false;
  for (const auto& [name, data] : testing_support::readZip(dir.path() / "PLANT_MBP.zef")) {
    if (name != "attention.csv") continue;
    packed = true;
    EXPECT_EQ(data, csv);
  }
  EXPECT_TRUE(packed);
  const std::vector<std::string> lines = csvLines(csv);
  ASSERT_EQ(lines.size(), 61u) << csv;
  EXPECT_EQ(lines[0], "kind,place,line,text,why");
  for (int c = 1; c <= 60; ++c) {
    EXPECT_TRUE(lines[static_cast<size_t>(c)].starts_with(
        "not read,Spare" + std::to_string(c) + "," + std::to_string(128 + c) + ",%I\\2.5\\1.9." +
        std::to_string(c) + ",left as written in the converted project: "))
        << lines[static_cast<size_t>(c)];
  }

  // The lines count in the project as it came, kept as orig_unitpro.xef:
  // the converted project lost its I/O configuration above them.
  const std::vector<std::string> original =
      csvLines(readFile(dir.path() / "PLANT/orig_unitpro.xef"));
  const std::vector<std::string> converted = csvLines(readFile(dir.path() / "PLANT/unitpro.xef"));
  ASSERT_GE(original.size(), 188u);
  EXPECT_NE(original[128].find("\"Spare1\""), std::string::npos);
  EXPECT_NE(original[187].find("\"Spare60\""), std::string::npos);
  ASSERT_GE(converted.size(), 129u);
  EXPECT_EQ(converted[128].find("\"Spare1\""), std::string::npos);

  const std::string page = readFile(dir.path() / "PLANT/conversion_report.html");
  EXPECT_NE(page.find("<span class=\"count attention-count\">60</span>"), std::string::npos);
  EXPECT_NE(page.find("<h3 class=\"attention-kind\">not read: <span class=\"count\">60</span>"),
            std::string::npos);
  EXPECT_NE(page.find("data-line=\"178\"><td>Spare50</td>"), std::string::npos);
  EXPECT_EQ(page.find("data-line=\"179\""), std::string::npos);
  EXPECT_NE(page.find("<p>10 more in <code>attention.csv</code>.</p>"), std::string::npos);
}

}  // namespace
}  // namespace trevanta
