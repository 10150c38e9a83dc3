#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "trevanta/program_support.h"
#include "trevanta/review/wiring_support.h"

namespace trevanta::testing {
namespace {

using testing_support::readFile;
using testing_support::ScratchDir;
using testing_support::writeZip;
using testing_support::ZipEntries;

// The example with a function block whose code reads and writes drop 5's
// analog modules, and a section whose name holds an "=": relocations.csv
// names the function block and the whole section name as the places.
TEST(RewritePlacesTest, AFunctionBlockAndASectionNamedWithEquals) {
  ZipEntries archive = testing_support::exampleEntries();
  std::string& project = archive[1].second;
  ASSERT_EQ(archive[1].first, "unitpro.xef");
  const std::string code = "\t%QW\\2.5\\1.4.3 := %IW\\2.5\\1.3.3;";
  const std::string section = "b := %I\\2.5\\1.2.3;</STSource>";
  project.insert(
      project.find("\t<dataBlock>"),
      testing_support::crlf({"\t<FBSource nameOfFBType=\"Press_FB\" version=\"0.01\">",
                             "\t\t<FBProgram name=\"Main\">", "\t\t\t<STSource>IF TRUE THEN", code,
                             "END_IF;</STSource>", "\t\t</FBProgram>", "\t</FBSource>"}));
  project.insert(project.find("\t<IOScreen"),
                 testing_support::crlf({"\t<program>",
                                        "\t\t<identProgram name=\"Mix=2\" type=\"section\" "
                                        "task=\"MAST\"></identProgram>",
                                        "\t\t<STSource>a := 1;", section, "\t</program>"}));
  // The lines of the project as given that hold the references.
  auto lineOf = [&project](const std::string& text) {
    const std::string before = project.substr(0, project.find(text));
    return std::to_string(std::count(before.begin(), before.end(), '\n') + 1);
  };
  ScratchDir dir;
  writeZip(dir.path() / "plant.zef", archive);
  const RecordedConversion run =
      convertRecording(dir.path(), testing_support::exampleArguments("plant.zef"));
  ASSERT_EQ(run.status, 0) << run.console;

  const std::string csv = readFile(dir.path() / "PLANT" / "relocations.csv");
  for (const std::string& record : {"Press_FB," + lineOf(code) + ",%IW\\2.5\\1.3.3,%IW102\r\n",
                                    "Press_FB," + lineOf(code) + ",%QW\\2.5\\1.4.3,%MW202\r\n",
                                    "Mix=2," + lineOf(section) + ",%I\\2.5\\1.2.3,%I19\r\n"}) {
    EXPECT_NE(csv.find("\n" + record), std::string::npos) << record << csv;
  }
}

}  // namespace
}  // namespace trevanta::testing
