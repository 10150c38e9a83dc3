// The converter driven through the built program, on fixture archives in a
// scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "common/line_sink.h"
#include "common/text.h"
#include "program_support.h"
#include "trevanta/generate/qdio_ddts.h"
#include "trevanta/generate/qdio_fbs.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::crlf;
using testing_support::listing;
using testing_support::readFile;
using testing_support::readZip;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::writeFile;
using testing_support::writeZip;
using testing_support::ZipEntries;

const std::string kProject = crlf({
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
    "<ZEFExchangeFile>",
    "\t<fileHeader company=\"Plant\" product=\"Exchange\" dateTime=\"date_and_time#2025-1-1\">",
    "\t</fileHeader>",
    "\t<section2 totalNum4x=\"1024\"></section2>",
    "</ZEFExchangeFile>",
});

const ZipEntries kArchive = {
    {"DTM/", ""},
    {"DTM/FDTDTMTopology.xml", "<topology/>"},
    {"props.xml", "<props/>"},
    {"unitpro.xef", kProject},
};

std::vector<std::string> names(const ZipEntries& entries) {
  std::vector<std::string> result;
  for (const auto& entry : entries) result.push_back(entry.first);
  std::sort(result.begin(), result.end());
  return result;
}

std::string contentOf(const ZipEntries& entries, const std::string& name) {
  for (const auto& entry : entries) {
    if (entry.first == name) return entry.second;
  }
  return "<missing>";
}

bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

class RunTest : public ::testing::Test {
 protected:
  testing_support::ProgramResult trevanta(const std::vector<std::string>& args) {
    return runProgram(TREVANTA_EXE, args, dir_.path());
  }
  fs::path at(const std::string& name) const { return dir_.path() / name; }

  ScratchDir dir_;
};

TEST_F(RunTest, ConvertsALowerCaseNamedArchiveIntoANewArchive) {
  writeZip(at("plant.zef"), kArchive);
  const auto result = trevanta({"plant.zef", "-cpuip10.0.0.1"});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_TRUE(startsWith(
      result.out,
      crlf({
          "   NOMhead(0).Head_IP = 10.0.0.1",
          "      filetoopen = 'PLANT.ZEF'",
          "     zeffilename = 'PLANT'",
          "     zeffilepath = '.'",
          "orig_zeffilename = 'PLANT'",
          "  powershellname = 'PLANT'",
          "  powershellpath = '.\\PLANT\\'",
          " ---------------- Copy original .zef to .zip so powershell can extract it "
          "---------------------",
          "powershell.exe -Nop -NonI -Command \"Copy-Item -Force 'PLANT.zef' -Destination "
          "'PLANT.zip'\"",
          "powershell.exe -Nop -NonI -Command \"Expand-Archive -Force -LiteralPath 'PLANT.zip' "
          "-Destination '.\\PLANT\\'\"",
          "del PLANT.zip",
          "  File '.\\PLANT\\unitpro.xef' open successful...",
          "  File '.\\PLANT\\convertnotes.txt' open successful...",
          "  File '.\\PLANT\\m_unitpro.xef' open successful...",
      })))
      << result.out;
  EXPECT_TRUE(endsWith(result.out,
                       " *************************** building PLANT_MBP.zip "
                       "***************************\r\n"))
      << result.out;

  EXPECT_FALSE(fs::exists(at("PLANT.zip")));
  EXPECT_FALSE(fs::exists(at("PLANT_MBP.zip")));
  EXPECT_FALSE(fs::exists(at("PLANT/m_unitpro.xef")));
  EXPECT_EQ(readFile(at("PLANT/orig_unitpro.xef")), kProject);
  EXPECT_EQ(readFile(at("PLANT/unitpro.xef")), kProject);
  EXPECT_TRUE(endsWith(readFile(at("PLANT/convertnotes.txt")),
                       " *************************** building PLANT_MBP.zip "
                       "***************************\r\n"));

  const ZipEntries packed = readZip(at("PLANT_MBP.zef"));
  const std::vector<std::string> expected = {"DTM/",
                                             "DTM/FDTDTMTopology.xml",
                                             "MW_Register_List.txt",
                                             "convertnotes.txt",
                                             "orig_unitpro.xef",
                                             "props.xml",
                                             "qbus.txt",
                                             "unitpro.xef"};
  EXPECT_EQ(names(packed), expected);
  EXPECT_EQ(contentOf(packed, "unitpro.xef"), kProject);
  EXPECT_EQ(contentOf(packed, "orig_unitpro.xef"), kProject);
  EXPECT_EQ(contentOf(packed, "DTM/FDTDTMTopology.xml"), "<topology/>");
}

TEST_F(RunTest, ANameWithBlanksConvertsInOneRealFolder) {
  writeZip(at("my plant.zef"), kArchive);
  const auto result = trevanta({"my plant.zef"});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("  powershellname = 'MY` PLANT'\r\n"), std::string::npos);
  EXPECT_NE(result.out.find("  File '.\\MY` PLANT\\unitpro.xef' open successful...\r\n"),
            std::string::npos);
  EXPECT_EQ(readFile(at("MY PLANT/unitpro.xef")), kProject);
  EXPECT_EQ(contentOf(readZip(at("MY PLANT_MBP.zef")), "unitpro.xef"), kProject);
}

TEST_F(RunTest, AnArchiveInAFolderIsConvertedBesideIt) {
  fs::create_directories(at("Site"));
  writeZip(at("Site/plant.zef"), kArchive);
  const auto result = trevanta({"site/plant.zef"});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("     zeffilepath = 'SITE'\r\n"), std::string::npos);
  EXPECT_NE(result.out.find("  powershellpath = 'SITE\\PLANT\\'\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(at("Site/PLANT/orig_unitpro.xef")));
  EXPECT_TRUE(fs::exists(at("Site/PLANT_MBP.zef")));
  EXPECT_FALSE(fs::exists(at("SITE")));
}

TEST_F(RunTest, ASecondRunReplacesTheEarlierOutputs) {
  writeZip(at("PLANT.zef"), kArchive);
  ASSERT_EQ(trevanta({"PLANT.ZEF"}).status, 0);
  const std::string changed = kProject + "<!-- changed -->\r\n";
  ZipEntries second = kArchive;
  second.back().second = changed;
  writeZip(at("PLANT.zef"), second);
  const auto result = trevanta({"plant"});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(readFile(at("PLANT/orig_unitpro.xef")), changed);
  EXPECT_EQ(contentOf(readZip(at("PLANT_MBP.zef")), "unitpro.xef"), changed);
}

TEST_F(RunTest, TheExtensionMustBeZef) {
  writeZip(at("plant.v2.zef"), kArchive);
  const auto result = trevanta({"plant.v2.zef"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, crlf({"ERROR - source file must be .ZEF", "zeffextension = 'V2.ZEF'"}));
  EXPECT_FALSE(fs::exists(at("PLANT")));
}

// Archives that cannot be expanded: the error names the archive, the later
// command lines are not shown, the archive stays as it was, and nothing is
// left behind. An entry that would land where another one does would
// replace it, and one of the two would be missing from the new archive.
TEST_F(RunTest, ArchivesThatCannotBeExpanded) {
  const std::string copyLine =
      "powershell.exe -Nop -NonI -Command \"Copy-Item -Force 'PLANT.zef' -Destination "
      "'PLANT.zip'\"\r\n";
  const std::string expandLine =
      "powershell.exe -Nop -NonI -Command \"Expand-Archive -Force -LiteralPath 'PLANT.zip' "
      "-Destination '.\\PLANT\\'\"\r\n";
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    std::string tail;
  };
  const Case cases[] = {
      {"missing", [](const fs::path&) {},
       copyLine + "  ERROR: Unable to expand 'PLANT.zef': the archive does not exist\r\n"},
      {"not a zip", [](const fs::path& p) { writeFile(p, "this is no archive"); },
       copyLine + expandLine + "  ERROR: Unable to expand 'PLANT.zef': Not a zip archive\r\n"},
      {"escaping entry",
       [](const fs::path& p) {
         writeZip(p, {{"unitpro.xef", kProject}, {"../evil.txt", "x"}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the entry '../evil.txt' would land outside "
           "the working folder\r\n"},
      {"no project",
       [](const fs::path& p) {
         writeZip(p, {{"props.xml", "<props/>"}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the archive holds no unitpro.xef\r\n"},
      {"empty entry name",
       [](const fs::path& p) {
         writeZip(p, {{"unitpro.xef", kProject}, {"", "nameless"}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the archive holds an entry with an empty "
           "name\r\n"},
      {"symbolic link",
       [](const fs::path& p) {
         writeZip(p, {{"unitpro.xef", kProject}, {"DTM", "../.."}, {"DTM/evil.txt", "x"}});
         testing_support::markSymbolicLink(p, "DTM");
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the entry 'DTM' is a symbolic link\r\n"},
      {"project twice",
       [](const fs::path& p) {
         writeZip(p, {{"unitpro.xef", kProject}, {"unitpro.xeg", "second"}});
         testing_support::replaceBytes(p, "unitpro.xeg", "unitpro.xef");
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the entries 'unitpro.xef' and 'unitpro.xef' "
           "would land in the same place\r\n"},
      {"names that differ in case",
       [](const fs::path& p) {
         writeZip(p, {{"props.xml", "<props/>"}, {"unitpro.xef", kProject}, {"PROPS.XML", "x"}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the entries 'props.xml' and 'PROPS.XML' would "
           "land in the same place\r\n"},
      {"a name by another path",
       [](const fs::path& p) {
         writeZip(p, {{"unitpro.xef", kProject}, {"./UnitPro.xef", "x"}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the entries 'unitpro.xef' and './UnitPro.xef' "
           "would land in the same place\r\n"},
      {"project folder",
       [](const fs::path& p) {
         writeZip(p, {{"unitpro.xef/", ""}, {"unitpro.xef/part.xml", kProject}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the archive holds no unitpro.xef\r\n"},
      {"project folder beside the project",
       [](const fs::path& p) {
         writeZip(p, {{"UNITPRO.XEF/", ""}, {"unitpro.xef", kProject}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the entries 'UNITPRO.XEF/' and 'unitpro.xef' "
           "would land in the same place\r\n"},
      {"a file in the project",
       [](const fs::path& p) {
         writeZip(p, {{"unitpro.xef", kProject}, {"UnitPro.xef/part.xml", "x"}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the entries 'unitpro.xef' and "
           "'UnitPro.xef/part.xml' would land in the same place\r\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    c.make(dir.path() / "plant.zef");
    const std::string archiveBytes = readFile(dir.path() / "plant.zef");
    const auto result = runProgram(TREVANTA_EXE, {"plant.zef"}, dir.path());
    EXPECT_EQ(result.status, 1) << c.what;
    EXPECT_EQ(readFile(dir.path() / "plant.zef"), archiveBytes) << c.what;
    EXPECT_TRUE(endsWith(result.out, c.tail)) << c.what << "\n" << result.out;
    EXPECT_FALSE(fs::exists(dir.path() / "PLANT")) << c.what;
    EXPECT_FALSE(fs::exists(dir.path() / "PLANT.zip")) << c.what;
    EXPECT_FALSE(fs::exists(dir.path() / "evil.txt")) << c.what;
  }
}

TEST_F(RunTest, AProjectInAnyCaseIsFoundAndAnEarlierProjectIsNeverUsed) {
  fs::create_directories(at("PLANT"));
  writeFile(at("PLANT/unitpro.xef"), "stale\r\n");
  writeZip(at("plant.zef"), {{"UnitPro.XEF", kProject}});
  const auto result = trevanta({"plant.zef"});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(readFile(at("PLANT/orig_unitpro.xef")), kProject);
}

TEST_F(RunTest, AFailedRepackKeepsTheEarlierArchiveAndEndsWithStatusOne) {
  writeZip(at("plant.zef"), kArchive);
  fs::create_directories(at("PLANT_MBP.zef/occupied"));
  const auto result = trevanta({"plant.zef"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.out.find("  ERROR: Unable to build 'PLANT_MBP.zef': "), std::string::npos)
      << result.out;
  EXPECT_TRUE(fs::is_directory(at("PLANT_MBP.zef/occupied")));
  // Nothing else is left beside the archive, no temporary file either.
  EXPECT_EQ(listing(dir_.path()),
            (std::vector<std::string>{"PLANT", "PLANT_MBP.zef", "plant.zef"}));
}

TEST_F(RunTest, FilesBesideTheArchiveWithTheTemporaryNamesSurvive) {
  writeZip(at("plant.zef"), kArchive);
  writeFile(at("plant.zip"), "my own zip");
  writeFile(at("Plant_MBP.zip"), "my own packed zip");
  const auto result = trevanta({"plant.zef"});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(readFile(at("plant.zip")), "my own zip");
  EXPECT_EQ(readFile(at("Plant_MBP.zip")), "my own packed zip");
  EXPECT_EQ(listing(dir_.path()),
            (std::vector<std::string>{"PLANT", "PLANT_MBP.zef", "Plant_MBP.zip", "plant.zef",
                                      "plant.zip"}));
  EXPECT_EQ(contentOf(readZip(at("PLANT_MBP.zef")), "unitpro.xef"), kProject);
}

// Archive names that once let the working folder be the archive's own
// folder or an unrelated one. The working folder is always the subfolder
// named by the base name as typed; the archive and its neighbours keep
// their content, though the archive holds entries of the same names.
TEST_F(RunTest, HostileArchiveNames) {
  struct Case {
    const char* what;
    const char* archive;                   // where the archive lies, also the token
    const char* neighbour;                 // a file of the user's beside it
    const char* workFolder;                // empty: refused
    std::vector<std::string> besideAfter;  // the archive's folder after the run
  };
  const Case cases[] = {
      {"lone backtick",
       "sub/`.zef",
       "sub/precious.txt",
       "sub/`",
       {"`", "`.zef", "`_MBP.zef", "precious.txt"}},
      {"backtick inside",
       "a`b.zef",
       "AB/precious.txt",
       "A`B",
       {"AB", "A`B", "A`B_MBP.zef", "a`b.zef"}},
      {"blanks",
       "my dir/my plant.zef",
       "my dir/MY` PLANT/precious.txt",
       "my dir/MY PLANT",
       {"MY PLANT", "MY PLANT_MBP.zef", "MY` PLANT", "my plant.zef"}},
      {"empty base name", "sub/.zef", "sub/precious.txt", "", {".zef", "precious.txt"}},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const fs::path archive = dir.path() / c.archive;
    const fs::path neighbour = dir.path() / c.neighbour;
    fs::create_directories(archive.parent_path());
    fs::create_directories(neighbour.parent_path());
    writeZip(archive, {{"unitpro.xef", kProject},
                       {"precious.txt", "from the archive"},
                       {archive.filename().string(), "from the archive"}});
    const std::string archiveBytes = readFile(archive);
    writeFile(neighbour, "mine");

    const auto result = runProgram(TREVANTA_EXE, {c.archive}, dir.path());
    EXPECT_EQ(readFile(archive), archiveBytes) << c.what;
    EXPECT_EQ(readFile(neighbour), "mine") << c.what;
    EXPECT_EQ(listing(archive.parent_path()), c.besideAfter) << c.what;
    if (std::string(c.workFolder).empty()) {
      EXPECT_EQ(result.status, 1) << c.what;
      EXPECT_TRUE(endsWith(result.out, crlf({"  powershellpath = 'SUB\\\\'",
                                             "  ERROR: Unable to expand 'SUB/.zef': the archive "
                                             "name has no base name"})))
          << c.what << "\n"
          << result.out;
      continue;
    }
    ASSERT_EQ(result.status, 0) << c.what << "\n" << result.out;
    const fs::path work = dir.path() / c.workFolder;
    EXPECT_EQ(readFile(work / "orig_unitpro.xef"), kProject) << c.what;
    EXPECT_EQ(readFile(work / "precious.txt"), "from the archive") << c.what;
    EXPECT_EQ(readFile(work / archive.filename()), "from the archive") << c.what;
    EXPECT_EQ(contentOf(readZip(work.string() + "_MBP.zef"), "precious.txt"), "from the archive")
        << c.what;
  }
}

// The text's lines without their CR LF ends.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The full name of a program found on the PATH, empty when there is none.
std::string onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / program;
    if (fs::is_regular_file(candidate)) return candidate.string();
  }
  return {};
}

// The value of attribute `name` in `line`, empty when it has none.
std::string attribute(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + "=\"");
  if (at == std::string::npos) return {};
  const size_t start = at + name.size() + 3;
  return line.substr(start, line.find('"', start) - start);
}

// The bundled example, converted with every address on the command line:
// a well-formed project that holds every generated source, in which no
// topological reference of the DIO drop is left.
TEST_F(RunTest, TheBundledExampleBecomesACompleteProject) {
  const ZipEntries archive = testing_support::exampleEntries();
  writeZip(at("plant.zef"), archive);
  const auto result = trevanta(testing_support::exampleArguments("plant.zef"));
  ASSERT_EQ(result.status, 0) << result.out;

  const ZipEntries packed = readZip(at("PLANT_MBP.zef"));
  const std::string project = contentOf(packed, "unitpro.xef");
  const std::string original = contentOf(packed, "orig_unitpro.xef");
  EXPECT_EQ(original, archive[1].second);
  EXPECT_EQ(contentOf(packed, "qbus.txt").rfind("Quantum Hardware...\r\n", 0), 0u);

  const std::string xmllint = onPath("xmllint");
  ASSERT_FALSE(xmllint.empty()) << "xmllint is missing (scripts/setup.sh installs it)";
  writeFile(at("converted.xef"), project);
  EXPECT_EQ(runProgram(xmllint, {"--noout", "converted.xef"}, dir_.path()).status, 0);

  // The fixed sources stand whole in the project.
  common::StringSink types;
  PUSH_ALL_DDTS(types);
  common::StringSink blocks;
  PUSH_ALL_FBS(blocks);
  EXPECT_NE(project.find(types.text()), std::string::npos);
  EXPECT_NE(project.find(blocks.text()), std::string::npos);

  // Every line copied in is there: the project grew by the counts of the
  // progress lines, less the NOM module (5 lines), the DIO bus (37) and the
  // Modbus Plus network (19).
  size_t copied = 0;
  int insertions = 0;
  for (const std::string& line : linesOf(result.out)) {
    const size_t count = line.rfind("     (");
    if (line.rfind("   Insert ", 0) != 0 || count == std::string::npos) continue;
    copied += std::stoul(line.substr(count + 6));
    ++insertions;
  }
  EXPECT_EQ(insertions, 9) << result.out;
  EXPECT_EQ(linesOf(project).size(), linesOf(original).size() - 61 + copied);

  // The MAST task describes its sections in the order of their program
  // elements, numbered 1, 2, 3 ...
  std::vector<std::string> described;
  std::vector<std::string> programs;
  bool inMast = false;
  for (const std::string& line : linesOf(project)) {
    if (line.find("<taskDesc ") != std::string::npos) inMast = attribute(line, "task") == "MAST";
    if (line.find("</taskDesc>") != std::string::npos) inMast = false;
    if (inMast && line.find("<sectionDesc ") != std::string::npos) {
      described.push_back(attribute(line, "name"));
      EXPECT_EQ(attribute(line, "SectionOrder"), std::to_string(described.size())) << line;
    }
    if (line.find("<identProgram ") != std::string::npos && attribute(line, "type") == "section" &&
        attribute(line, "task") == "MAST") {
      programs.push_back(attribute(line, "name"));
    }
  }
  EXPECT_EQ(described, programs);
  EXPECT_NE(std::find(programs.begin(), programs.end(), "PressControl"), programs.end());

  // The Modbus Plus hardware and network are gone, the CPU's words changed.
  for (const char* gone : {"140NOM2XX00", "busType=\"DIO bus\"", "NetworkFamily_ModbusPlus",
                           "%SW410", "parameterValue=\"200\""}) {
    EXPECT_EQ(project.find(gone), std::string::npos) << gone;
  }
  for (const char* marker : {"%I\\", "%IW\\", "%Q\\", "%QW\\"}) {
    EXPECT_EQ(common::findIgnoringCase(project, marker), std::string::npos) << marker;
  }
  for (const char* relocated :
       {"<moduleQuantum subsetFlag=\"0\">",
        "<parameterWords parameterWordNumber=\"1\" parameterValue=\"72\">",
        "<parameterWords parameterWordNumber=\"2\" parameterValue=\"0\">",
        "topologicalAddress=\"%I17\"", "topologicalAddress=\"%IW100\"",
        "topologicalAddress=\"%MW200\"", "\r\nIF %I18 AND %MW", "\r\n\t%MW201 := %IW101;\r\n"}) {
    EXPECT_NE(project.find(relocated), std::string::npos) << relocated;
  }
}

TEST_F(RunTest, TooManyArgumentsEndWithTheFatalReport) {
  const auto result = trevanta(std::vector<std::string>(101, "-offset"));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "FATAL: out of bounds array access: argument(101)\r\n");
}

}  // namespace
}  // namespace trevanta
