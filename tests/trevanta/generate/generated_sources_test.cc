// The generated sources of whole projects, after the per-head step: every
// section is well formed Structured Text or FBD that names only declared
// variables, and the header lists number the sections as the files hold them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/devconf_lines.h"
#include "common/text.h"
#include "trevanta/cmdline.h"
#include "trevanta/extraction.h"
#include "trevanta/fixed_sources.h"
#include "trevanta/generate/generate_support.h"
#include "trevanta/generate/qdio_sections.h"
#include "trevanta/generate/source_files.h"
#include "trevanta/head_mapping.h"
#include "trevanta/passes/io_config_pass.h"
#include "trevanta/passes/second_pass.h"
#include "trevanta/program_support.h"
#include "trevanta/registers/block_layout.h"
#include "trevanta/step_fixture.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using common::testing::crlfLines;
using testing::structuredTextOf;
using testing_support::checkProgram;
using testing_support::declaredNames;
using Lines = std::vector<std::string>;

// The value after `name` + "=\"" on each line that holds it.
Lines valuesOf(const Lines& lines, const std::string& name) {
  Lines values;
  const std::string marker = name + "=\"";
  for (const std::string& line : lines) {
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const size_t begin = at + marker.size();
    values.push_back(line.substr(begin, line.find('"', begin) - begin));
  }
  return values;
}

class GeneratedSourcesTest : public testing::StepFixture {
 protected:
  // Runs the conversion of `project` from its command line to the end of
  // the per-head step, with every address given by `options`.
  void convertUpToTheHeads(const fs::path& project, const Lines& given) {
    Lines args = {"PLANT.ZEF"};
    args.insert(args.end(), given.begin(), given.end());
    options() = parseCommandLine(console(), args);
    giveHeadAddresses(options(), plant().heads);
    openNotes();
    fs::copy_file(project, folder() / "unitpro.xef");
    ASSERT_TRUE(files().project.open(folder() / "unitpro.xef"));
    readIoConfiguration(files().project, console(), files().notes, catalog(), plant(), lines(),
                        registers());
    extractHeadsAndDrops(console(), files().notes, plant());
    ASSERT_TRUE(files().project.open(folder() / "unitpro.xef"));
    Remarks remarks;
    readSecondPass(files().project, console(), files().notes, plant().heads, types(), registers(),
                   remarks);
    layOutHeadBlocks(plant(), registers(), console(), files().notes);
    writeFixedSources(files().folder);
    HeadMapping(options(), files().folder, console(), files().notes, plant(), registers(),
                sections())
        .mapHeads();
  }

  Lines fileLines(const char* name) { return crlfLines(readFile(folder() / name)); }

  // The names of the sections in `file`, checked against their header list:
  // the same names numbered 1, 2, 3, ... in file order.
  Lines sectionsOf(const char* file, const SectionHeaderList& headers) {
    const int32_t count = headers.count();
    const Lines lines = fileLines(file);
    const Lines names = valuesOf(lines, "<identProgram name");
    const Lines numbers = valuesOf(lines, " SectionOrder");
    EXPECT_EQ(static_cast<int32_t>(names.size()), count) << file;
    for (size_t i = 0; i < names.size() && i < numbers.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      EXPECT_EQ(numbers[i], n) << file;
      EXPECT_EQ(headers[static_cast<long>(i + 1)], "\t\t\t\t<sectionDesc name=\"" + names[i] +
                                                       "\" SectionOrder=\"" + n +
                                                       "\"></sectionDesc>");
    }
    return names;
  }

  // Every section's Structured Text and every connected pin of the FBD
  // sections names only the variables that "QDIO_VARS.xml" declares, and
  // indexes the arrays among them only inside their bounds.
  void checkAgainstTheVariables() {
    const Lines variables = fileLines(kVariablesFile);
    const std::set<std::string> declared = declaredNames(variables);
    std::map<std::string, std::pair<long, long>> bounds;
    const Lines names = valuesOf(variables, "<variables name");
    const Lines types = valuesOf(variables, "typeName");
    ASSERT_EQ(names.size(), types.size());
    for (size_t i = 0; i < names.size(); ++i) {
      if (!types[i].starts_with("ARRAY[")) continue;
      const size_t dots = types[i].find("..");
      bounds[names[i] + "["] = {std::stol(types[i].substr(6)),
                                std::stol(types[i].substr(dots + 2))};
    }
    for (const char* file : {kInputSectionsFile, kOutputSectionsFile, kConfigSectionsFile}) {
      for (const std::string& line : fileLines(file)) {
        for (const auto& [array, range] : bounds) {
          for (size_t at = line.find(array); at != std::string::npos;
               at = line.find(array, at + 1)) {
            const long index = std::stol(line.substr(at + array.size()));
            EXPECT_TRUE(index >= range.first && index <= range.second) << line;
          }
        }
      }
    }
    for (const char* file : {kInputSectionsFile, kOutputSectionsFile}) {
      for (const Lines& program : structuredTextOf(fileLines(file))) {
        SCOPED_TRACE(std::string(file) + ": " + program.front());
        checkProgram(program, declared);
      }
    }
    for (std::string value : valuesOf(fileLines(kConfigSectionsFile), " effectiveParameter")) {
      if (value == "True" || value == "3000") continue;
      value = value.substr(0, value.find('['));
      EXPECT_TRUE(declared.count(common::upperCase(value))) << value;
    }
  }
};

TEST_F(GeneratedSourcesTest, TheExampleProject) {
  convertUpToTheHeads(fs::path(TEST_SOURCE_DIR) / "../examples/plant/unitpro.xef",
                      {"-cpuip192.168.10.20", "-cpuindex1", "-cpuhvx6ip192.168.10.30",
                       "-cpuhvx6drop1", "-nom1hvx6ip192.168.10.31", "-nom1hvx6drop2"});
  EXPECT_EQ(
      sectionsOf(kInputSectionsFile, sections().input),
      (Lines{"HVX6_Hs3_Hn2_SI_Assign", "HVX6_Hs3_Hn2_GI_Assign", "QDIO_Hs3_Hn2_Rn5_Input_Assign"}));
  EXPECT_EQ(sectionsOf(kOutputSectionsFile, sections().output),
            (Lines{"HVX6_Hs3_Hn2_SO_Assign", "HVX6_Hs3_Hn2_GO_Assign",
                   "QDIO_Hs3_Hn2_Rn5_Output_Assign"}));
  EXPECT_EQ(sectionsOf(kConfigSectionsFile, sections().config),
            (Lines{"HVX6_Hs2_Hn1_Config", "HVX6_Hs3_Hn2_Config"}));
  checkAgainstTheVariables();
}

// A CPU port with Peer Cop data of every kind, a NOM with Peer Cop data and
// one DIO drop, and a NOM with three DIO drops.
TEST_F(GeneratedSourcesTest, SeveralHeadsWithPeerCopDataAndRacks) {
  convertUpToTheHeads(
      fs::path(TEST_SOURCE_DIR) / "trevanta/fixtures/three_heads_peercop_racks.xef",
      {"-CPUIP192.168.1.20", "-CPUHVX6IP192.168.1.30", "-CPUHVX6DROP12", "-NOM1HVX6IP192.168.1.31",
       "-NOM1HVX6DROP13", "-NOM2HVX6IP192.168.1.32", "-NOM2HVX6DROP14"});
  EXPECT_EQ(sectionsOf(kInputSectionsFile, sections().input),
            (Lines{"HVX6_Hs2_Hn12_SI_Assign", "HVX6_Hs2_Hn12_GI_Assign", "HVX6_Hs3_Hn13_SI_Assign",
                   "QDIO_Hs3_Hn13_Rn4_Input_Assign", "QDIO_Hs5_Hn14_Rn6_Input_Assign",
                   "QDIO_Hs5_Hn14_Rn8_Input_Assign"}));
  EXPECT_EQ(sectionsOf(kOutputSectionsFile, sections().output),
            (Lines{"HVX6_Hs2_Hn12_SO_Assign", "HVX6_Hs2_Hn12_GO_Assign",
                   "QDIO_Hs3_Hn13_Rn4_Output_Assign", "QDIO_Hs5_Hn14_Rn7_Output_Assign",
                   "QDIO_Hs5_Hn14_Rn8_Output_Assign"}));
  EXPECT_EQ(sectionsOf(kConfigSectionsFile, sections().config),
            (Lines{"HVX6_Hs2_Hn12_Config", "HVX6_Hs3_Hn13_Config", "HVX6_Hs5_Hn14_Config"}));
  checkAgainstTheVariables();

  // Rows of the control blocks restart for every head (the watchdog at 3,
  // the text box at 1).
  EXPECT_EQ(valuesOf(fileLines(kConfigSectionsFile), " posY"),
            (Lines{"3", "1", "3", "11", "1", "3", "11", "22", "34", "1"}));
  // The analog module's configuration words 3 to 6 after word 2 = 16#000A.
  Lines words;
  for (const std::string& line : fileLines(kVariablesFile)) {
    if (line.starts_with("\t\t\t\t\t\t\t<value>")) words.push_back(line.substr(14, 7));
  }
  EXPECT_EQ(words, (Lines{"16#0000", "16#00FF", "16#0000", "16#0001", "16#000A", "16#0003",
                          "16#0005", "16#0006", "16#0000", "16#0007"}));
  // Every head's racks can be found again after the step.
  EXPECT_EQ(plant().findRack(1, 4), 1);
  EXPECT_EQ(plant().findRack(2, 6), 1);
  EXPECT_EQ(plant().findRack(2, 8), 3);
  EXPECT_EQ(plant().findRack(0, 4), kNoRack);
}

}  // namespace
}  // namespace trevanta
