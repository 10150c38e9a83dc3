// Whole conversions of the built program on fixture archives in a scratch
// folder (run_fixture.h). The archive steps have their own tests in
// archive_test.cc.
#include <gtest/gtest.h>

#include <sstream>

#include "common/line_sink.h"
#include "common/text.h"
#include "run_fixture.h"
#include "trevanta/generate/qdio_ddts.h"
#include "trevanta/generate/qdio_fbs.h"
#include "trevanta/review/report.h"

namespace trevanta::testing {
namespace {

using testing_support::readFile;
using testing_support::readZip;
using testing_support::writeFile;
using testing_support::writeZip;

// All three addresses of the fixture's only head are given as options, so no question has to be
// answered. The archive is named in lower case while the folder and every output checked below
// carry the upper-case name.
TEST_F(RunTest, ConvertsALowerCaseNamedArchiveIntoANewArchive) {
  writeZip(at("plant.zef"), kArchive);
  const auto result =
      trevanta({"plant.zef", "-cpuip10.0.0.1", "-cpuhvx6ip10.0.0.2", "-cpuhvx6drop1"});
  ASSERT_EQ(result.status, 0) << result.out;
  // Only the start of the console text is pinned, but that part byte for byte. The option echoes
  // follow the order of the arguments and come before the name lines, so swapping two options
  // above means swapping their echoes here.
  EXPECT_TRUE(startsWith(
      result.out,
      crlf({
          "   NOMhead(0).Head_IP = 10.0.0.1",
          "   NOMhead(0).HVX6_IP = 10.0.0.2",
          "   NOMhead(0).HVX6_drop = 1",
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
  // The digest line is computed from the finished archive on disk, so it must be the last thing
  // printed, after PLANT_MBP.zef is complete.
  EXPECT_TRUE(endsWith(result.out,
                       " *************************** building PLANT_MBP.zip "
                       "***************************\r\n"
                       "Review report: .\\PLANT\\conversion_report.html\r\n" +
                           testing_support::archiveDigestLine(at("PLANT_MBP.zef")) + "\r\n"))
      << result.out;

  // The copy made for extraction, the zip under construction and the m_ working file that the
  // console showed being opened must be gone after a successful run.
  EXPECT_FALSE(fs::exists(at("PLANT.zip")));
  EXPECT_FALSE(fs::exists(at("PLANT_MBP.zip")));
  EXPECT_FALSE(fs::exists(at("PLANT/m_unitpro.xef")));
  // Both files equal the fixture because kProject holds nothing that the conversion changes. A
  // fixture with drops or Peer Cop data would make unitpro.xef differ from orig_unitpro.xef.
  EXPECT_EQ(readFile(at("PLANT/orig_unitpro.xef")), kProject);
  EXPECT_EQ(readFile(at("PLANT/unitpro.xef")), kProject);
  // The notes stop one step before the console does. They are packed into the new archive
  // themselves, so they cannot carry that archive's digest.
  EXPECT_TRUE(endsWith(readFile(at("PLANT/convertnotes.txt")),
                       " *************************** building PLANT_MBP.zip "
                       "***************************\r\n"));

  // names() sorts by byte value, which puts upper case before lower case: MW_Register_List.txt
  // comes before attention.csv. A new entry in the expected list has to go in at that sorted
  // place, not at the end.
  const ZipEntries packed = readZip(at("PLANT_MBP.zef"));
  const std::vector<std::string> expected = {"DTM/",
                                             "DTM/FDTDTMTopology.xml",
                                             kRestoreFile,
                                             "MW_Register_List.txt",
                                             "attention.csv",
                                             "conversion_report.html",
                                             "convertnotes.txt",
                                             "io_list.csv",
                                             "orig_unitpro.xef",
                                             "props.xml",
                                             "qbus.txt",
                                             "relocations.csv",
                                             "unitpro.xef"};
  // The comparison is of whole lists, so an extra file in the archive fails the test just as a
  // lost one does.
  EXPECT_EQ(names(packed), expected);
  // Nothing to rewrite; the project has no place for the generated
  // variables, which the review says.
  EXPECT_EQ(contentOf(packed, "relocations.csv"), "place,line,before,after\r\n");
  // With the CPU alone in the rack the list has no rows, and the header line stands by itself. The
  // constant has no line end of its own, so it is added here.
  EXPECT_EQ(contentOf(packed, "io_list.csv"), std::string(kIoListHeader) + "\r\n");
  EXPECT_NE(contentOf(packed, "conversion_report.html").find("<code>QDIO_VARS.xml</code>"),
            std::string::npos);
  EXPECT_EQ(contentOf(packed, "unitpro.xef"), kProject);
  EXPECT_EQ(contentOf(packed, "orig_unitpro.xef"), kProject);
  EXPECT_EQ(contentOf(packed, "DTM/FDTDTMTopology.xml"), "<topology/>");
}

TEST_F(RunTest, ANameWithBlanksConvertsInOneRealFolder) {
  writeZip(at("my plant.zef"), kArchive);
  const auto result = trevanta(withAddresses({"my plant.zef"}));
  ASSERT_EQ(result.status, 0) << result.out;
  // The backtick escapes the blank for PowerShell. It belongs to the powershell names and the
  // "File" lines on the console, but not to the folder on disk.
  EXPECT_NE(result.out.find("  powershellname = 'MY` PLANT'\r\n"), std::string::npos);
  EXPECT_NE(result.out.find("  File '.\\MY` PLANT\\unitpro.xef' open successful...\r\n"),
            std::string::npos);
  // The report is named as a browser's address bar takes it.
  EXPECT_TRUE(endsWith(result.out, "\r\nReview report: .\\MY PLANT\\conversion_report.html\r\n" +
                                       testing_support::archiveDigestLine(at("MY PLANT_MBP.zef")) +
                                       "\r\n"))
      << result.out;
  // Reading through the plain name shows that the folder was really made without the backtick.
  EXPECT_EQ(readFile(at("MY PLANT/unitpro.xef")), kProject);
  EXPECT_EQ(contentOf(readZip(at("MY PLANT_MBP.zef")), "unitpro.xef"), kProject);
}

// The same archive is named once as PLANT.ZEF and once as plant, so this also covers a name in
// another case and one without an extension.
TEST_F(RunTest, ASecondRunReplacesTheEarlierOutputs) {
  writeZip(at("PLANT.zef"), kArchive);
  ASSERT_EQ(trevanta(withAddresses({"PLANT.ZEF"})).status, 0);
  const std::string changed = kProject + "<!-- changed -->\r\n";
  ZipEntries second = kArchive;
  // This relies on unitpro.xef being the last entry of kArchive. An entry added after it there
  // would make this line change the wrong file.
  second.back().second = changed;
  writeZip(at("PLANT.zef"), second);
  const auto result = trevanta(withAddresses({"plant"}));
  ASSERT_EQ(result.status, 0) << result.out;
  // The saved original has to be replaced too. If the first run's orig_unitpro.xef were kept, it
  // would still hold the project without the added comment.
  EXPECT_EQ(readFile(at("PLANT/orig_unitpro.xef")), changed);
  EXPECT_EQ(contentOf(readZip(at("PLANT_MBP.zef")), "unitpro.xef"), changed);
}

TEST_F(RunTest, TheExtensionMustBeZef) {
  writeZip(at("plant.zip"), kArchive);
  const auto result = trevanta(withAddresses({"plant.zip"}));
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(
      endsWith(result.out, crlf({"ERROR - source file must be .ZEF", "zeffextension = 'ZIP'"})))
      << result.out;
  // The refusal comes before anything is made: not even a working folder stands beside the
  // archive.
  EXPECT_EQ(listing(dir_.path()), std::vector<std::string>{"plant.zip"});
}

// The extension is what follows the last full stop of the file's own name:
// full stops in folders and inside the name belong to the name, which the
// working folder, the new archive and the review's line carry.
TEST_F(RunTest, NamesWithFullStops) {
  struct Case {
    const char* archive;  // where the archive lies, below the scratch folder
    const char* cwd;      // where the run starts, below the scratch folder
    // The archive as typed on the command line: relative to cwd, with Windows separators.
    const char* token;
    const char* name;    // zeffilename
    const char* path;    // zeffilepath
    const char* psName;  // powershellname
    const char* psPath;  // powershellpath
    const char* work;    // the working folder, below the scratch folder
    const char* report;  // the review's line
  };
  // In the third row the run starts in "run" and types ..\in\plant.zef. The console shows the path
  // in upper case, ..\IN, yet the existing folder "in" is used and only the new PLANT inside it is
  // upper case. In the last row the backtick appears in the two powershell columns alone, while
  // the report line keeps the plain blank.
  const Case cases[] = {
      {"plant.v2.zef", "", "plant.v2.zef", "PLANT.V2", ".", "PLANT.V2", ".\\PLANT.V2\\", "PLANT.V2",
       ".\\PLANT.V2\\conversion_report.html"},
      {"plant.zef", "", ".\\plant.zef", ".\\PLANT", ".", "PLANT", ".\\PLANT\\", "PLANT",
       ".\\PLANT\\conversion_report.html"},
      {"in/plant.zef", "run", "..\\in\\plant.zef", "..\\IN\\PLANT", "..\\IN", "PLANT",
       "..\\IN\\PLANT\\", "in/PLANT", "..\\IN\\PLANT\\conversion_report.html"},
      {"j.doe/anlage 2024.01.zef", "", "j.doe\\anlage 2024.01.zef", "J.DOE\\ANLAGE 2024.01",
       "J.DOE", "ANLAGE` 2024.01", "J.DOE\\ANLAGE` 2024.01\\", "j.doe/ANLAGE 2024.01",
       "J.DOE\\ANLAGE 2024.01\\conversion_report.html"},
  };
  for (const Case& c : cases) {
    // Each case has its own scratch folder, since two of them produce PLANT and could otherwise
    // pass on the other's files.
    ScratchDir dir;
    const fs::path archive = dir.path() / c.archive;
    fs::create_directories(archive.parent_path());
    fs::create_directories(dir.path() / c.cwd);
    writeZip(archive, kArchive);
    const auto result = testing_support::runConverter(withAddresses({c.token}), dir.path() / c.cwd);
    ASSERT_EQ(result.status, 0) << c.token << "\n" << result.out;
    EXPECT_NE(result.out.find(crlf({
                  "     zeffilename = '" + std::string(c.name) + "'",
                  "     zeffilepath = '" + std::string(c.path) + "'",
                  "orig_zeffilename = '" + std::string(c.name) + "'",
                  "  powershellname = '" + std::string(c.psName) + "'",
                  "  powershellpath = '" + std::string(c.psPath) + "'",
              })),
              std::string::npos)
        << result.out;
    // The suffix is joined to the string before it becomes a path, so "in/PLANT" gives
    // in/PLANT_MBP.zef, beside the working folder and not inside it.
    const fs::path packed = dir.path() / (std::string(c.work) + "_MBP.zef");
    EXPECT_TRUE(endsWith(result.out, "\r\nReview report: " + std::string(c.report) + "\r\n" +
                                         testing_support::archiveDigestLine(packed) + "\r\n"))
        << result.out;
    EXPECT_EQ(readFile(dir.path() / c.work / "orig_unitpro.xef"), kProject) << c.token;
    EXPECT_EQ(contentOf(readZip(packed), "unitpro.xef"), kProject) << c.token;
    testing_support::expectStandardZip(packed);
  }
}

// The text's lines without their CR LF ends.
std::vector<std::string> linesOf(const std::string& text) {
  // A line end at the very end of the text adds no empty last line: "a\r\nb\r\n" gives two lines.
  // The line counts compared below depend on this.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The value of attribute `name` in `line`, empty when it has none.
std::string attribute(const std::string& line, const std::string& name) {
  // The leading blank makes the whole name match: asking for "Order" does not find
  // SectionOrder="1". An attribute that follows a tab is not found.
  const size_t at = line.find(" " + name + "=\"");
  if (at == std::string::npos) return {};
  // The 3 stands for the blank, the equals sign and the opening quote. For ` task="MAST"` found at
  // 0, start is 7, the M.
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
  // The project is the second entry of the bundled example, so this index depends on the order in
  // which exampleEntries() lists them.
  EXPECT_EQ(original, archive[1].second);
  EXPECT_EQ(contentOf(packed, "qbus.txt").rfind("Quantum Hardware...\r\n", 0), 0u);

  writeFile(at("converted.xef"), project);
  testing_support::expectWellFormedXml(at("converted.xef"));

  // The fixed sources stand whole in the project.
  common::StringSink types;
  // The expected text comes from the generators themselves, so a change to a generated source
  // needs no edit here. What is tested is that each text stands in the project in one unbroken
  // piece.
  writeAllDataTypes(types);
  common::StringSink blocks;
  writeAllFunctionBlocks(blocks);
  EXPECT_NE(project.find(types.text()), std::string::npos);
  EXPECT_NE(project.find(blocks.text()), std::string::npos);

  // Every line copied in is there: the project grew by the counts of the
  // progress lines, less the NOM module (5 lines), the DIO bus (37) and the
  // Modbus Plus network (19).
  size_t copied = 0;
  int insertions = 0;
  for (const std::string& line : linesOf(result.out)) {
    // The count follows the last run of five blanks and an opening parenthesis. Those are the 6
    // characters skipped below, after which stoul reads up to the first character that is no
    // digit.
    const size_t count = line.rfind("     (");
    if (line.rfind("   Insert ", 0) != 0 || count == std::string::npos) continue;
    copied += std::stoul(line.substr(count + 6));
    ++insertions;
  }
  // If an insertion and its progress line were both lost, the sum below would still agree. The
  // fixed number of insertions catches that.
  EXPECT_EQ(insertions, 9) << result.out;
  // 61 is 5 + 37 + 19, the removed parts named above. An original of 1000 lines with 200 copied in
  // would have to end at 1139. Lines changed in place do not count.
  EXPECT_EQ(linesOf(project).size(), linesOf(original).size() - 61 + copied);

  // The MAST task describes its sections in the order of their program
  // elements, numbered 1, 2, 3 ...
  std::vector<std::string> described;
  std::vector<std::string> programs;
  bool inMast = false;
  for (const std::string& line : linesOf(project)) {
    // The opening tag is tested before the closing one, so a task description that opens and
    // closes on one line leaves the flag off.
    if (line.find("<taskDesc ") != std::string::npos) inMast = attribute(line, "task") == "MAST";
    if (line.find("</taskDesc>") != std::string::npos) inMast = false;
    if (inMast && line.find("<sectionDesc ") != std::string::npos) {
      // The name is added before the check, so the size is already 1 for the first section and
      // equals the expected number.
      described.push_back(attribute(line, "name"));
      EXPECT_EQ(attribute(line, "SectionOrder"), std::to_string(described.size())) << line;
    }
    if (line.find("<identProgram ") != std::string::npos && attribute(line, "type") == "section" &&
        attribute(line, "task") == "MAST") {
      programs.push_back(attribute(line, "name"));
    }
  }
  EXPECT_EQ(described, programs);
  // Two empty lists would be equal as well. Finding this section shows that the loop did gather
  // names.
  EXPECT_NE(std::find(programs.begin(), programs.end(), "PressControl"), programs.end());

  // The Modbus Plus hardware and network are gone, the CPU's words changed.
  for (const char* gone : {"140NOM2XX00", "busType=\"DIO bus\"", "NetworkFamily_ModbusPlus",
                           "%SW410", "parameterValue=\"200\""}) {
    EXPECT_EQ(project.find(gone), std::string::npos) << gone;
  }
  // Each kind needs its own marker, because "%I\" does not occur in "%IW\". Case is ignored so
  // that a reference written in lower case is found too.
  for (const char* marker : {"%I\\", "%IW\\", "%Q\\", "%QW\\"}) {
    EXPECT_EQ(common::findIgnoringCase(project, marker), std::string::npos) << marker;
  }
  // The entries cover the module and its parameter words, the addresses of variables and the
  // program text. Those with a leading line end also require the statement to begin its line.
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
  // No archive is needed, as the run ends on the number of arguments. Status 2 sets this apart
  // from a refusal, which gives 1, and the exact comparison allows no other output.
  const auto result = trevanta(std::vector<std::string>(101, "-offset"));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "FATAL: out of bounds array access: argument(101)\r\n");
}

}  // namespace
}  // namespace trevanta::testing
