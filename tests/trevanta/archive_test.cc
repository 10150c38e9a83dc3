// The archive steps, done in-process on every host, through the built
// program: what they refuse, what they keep, and the names that must not
// lead them outside the working folder or lose a member.
#include "trevanta/archive/archive.h"

#include <gtest/gtest.h>
#include <zip.h>
#include <zlib.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <thread>

#include "common/console.h"
#include "common/host_file.h"
#include "common/text.h"
#include "run_fixture.h"
#include "trevanta/archive/host.h"
#include "trevanta/run.h"

namespace trevanta::testing {
namespace {

using testing_support::readFile;
using testing_support::readZip;
using testing_support::runProgram;
using testing_support::writeFile;
using testing_support::writeZip;

TEST_F(RunTest, AnArchiveInAFolderIsConvertedBesideIt) {
  fs::create_directories(at("Site"));
  writeZip(at("Site/plant.zef"), kArchive);
  const auto result = trevanta(withAddresses({"site/plant.zef"}));
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("     zeffilepath = 'SITE'\r\n"), std::string::npos);
  EXPECT_NE(result.out.find("  powershellpath = 'SITE\\PLANT\\'\r\n"), std::string::npos);
  EXPECT_TRUE(fs::exists(at("Site/PLANT/orig_unitpro.xef")));
  EXPECT_TRUE(fs::exists(at("Site/PLANT_MBP.zef")));
  EXPECT_EQ(listing(dir_.path()), std::vector<std::string>{"Site"});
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
      {"a colon, which would hide the content in a stream of another file",
       [](const fs::path& p) {
         writeZip(p, {{"unitpro.xef", kProject}, {"props.xml:hidden", "x"}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the entry 'props.xml:hidden' holds a character "
           "that file names cannot hold\r\n"},
      {"a name that Windows would cut short",
       [](const fs::path& p) {
         writeZip(p, {{"unitpro.xef.", kProject}});
       },
       copyLine + expandLine +
           "  ERROR: Unable to expand 'PLANT.zef': the entry 'unitpro.xef.' has a name that no "
           "Windows file can have\r\n"},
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

// Names that Windows changes (a trailing full stop or blank is dropped) or
// takes for a device (the part before the first full stop, trailing blanks
// dropped, in any case and any folder): expanded on Windows, such an entry
// would be another file than on a POSIX host, or a device, and the new
// archive would not hold it. They are refused on both hosts; names that
// only look like them are expanded.
TEST(ArchiveNamesTest, NamesThatWindowsChangesOrTakesForDevicesAreRefused) {
  const char* const refused[] = {
      "unitpro.xef.",
      "DTM/Topology.xml ",
      "DTM./Topology.xml",
      "DTM /Topology.xml",
      "CON",
      "con.txt",
      "Nul.xml",
      "aux .txt",
      "DTM/prn",
      "AUX/Topology.xml",
      "DTM\\NUL.xml",
      "LPT9.log",
      "com1",
      "COM1.tar.gz",
      "CONIN$",
      "conout$.txt",
      "COM\xC2\xB9.xml",
      "lpt\xC2\xB2",
      "Com\xC2\xB3 .txt",
      "...",
  };
  const char* const expanded[] = {
      "CONSOLE.xml", "COM0.txt",  "COM10",
      "LPT",         "NULL.xml",  "auxiliary.xml",
      "x.con",       "DTM/x.aux", "COM\xE2\x81\xB4.txt",
      " props.xml",  "a.b.c.xml", "DTM/./Topology.xml",
      "DTM/",
  };
  for (const char* name : refused) {
    ScratchDir dir;
    writeZip(dir.path() / "plant.zef", {{"unitpro.xef", kProject}, {name, "x"}});
    std::string error;
    EXPECT_FALSE(expandArchive(dir.path() / "plant.zef", dir.path() / "PLANT", error)) << name;
    EXPECT_EQ(error,
              "the entry '" + std::string(name) + "' has a name that no Windows file can have");
    EXPECT_FALSE(fs::exists(dir.path() / "PLANT")) << name;
  }
  for (const char* name : expanded) {
    ScratchDir dir;
    writeZip(dir.path() / "plant.zef", {{"unitpro.xef", kProject}, {name, ""}});
    std::string error;
    EXPECT_TRUE(expandArchive(dir.path() / "plant.zef", dir.path() / "PLANT", error))
        << name << ": " << error;
  }
}

// The project is written while the first passes already read it. Data
// found damaged only at their end (a wrong CRC) still make a failed
// expansion: nothing that the passes showed comes out, and the working
// files of an earlier run stay as they were.
TEST_F(RunTest, AProjectFoundDamagedAtItsEndIsAFailedExpansion) {
  ZipEntries entries = testing_support::exampleEntries();
  for (auto& [name, content] : entries) {
    if (name != "unitpro.xef") continue;
    // Long enough for the passes to begin before the project is whole.
    for (int i = 0; i < 100000; ++i) {
      content += "<!-- padding line " + std::to_string(i) + " -->\r\n";
    }
    const auto crc = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(content.data()),
                                                 static_cast<uInt>(content.size())));
    auto littleEndian = [](uint32_t value) {
      std::string bytes;
      for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<char>(value >> shift));
      }
      return bytes;
    };
    writeZip(at("plant.zef"), entries);
    testing_support::replaceBytes(at("plant.zef"), littleEndian(crc), littleEndian(crc ^ 1u));
  }
  fs::create_directories(at("PLANT"));
  writeFile(at("PLANT/convertnotes.txt"), "notes of an earlier run");

  const auto result = trevanta(testing_support::exampleArguments("plant.zef"));
  EXPECT_EQ(result.status, 1);
  const std::string expandLine =
      "powershell.exe -Nop -NonI -Command \"Expand-Archive -Force -LiteralPath 'PLANT.zip' "
      "-Destination '.\\PLANT\\'\"\r\n";
  EXPECT_TRUE(
      endsWith(result.out, expandLine + "  ERROR: Unable to expand 'PLANT.zef': CRC error\r\n"))
      << result.out;
  EXPECT_EQ(readFile(at("PLANT/convertnotes.txt")), "notes of an earlier run");
  EXPECT_FALSE(fs::exists(at("PLANT/m_unitpro.xef")));
  EXPECT_FALSE(fs::exists(at("PLANT_MBP.zef")));
}

// The new archive holds the members that the run leaves as they were (the
// original project as orig_unitpro.xef, the archive's other members) with
// the input's own data and CRC, and is a standard zip.
TEST_F(RunTest, MembersTheRunLeavesAloneKeepTheInputsData) {
  ZipEntries entries = testing_support::exampleEntries();
  entries.emplace_back("DTM/Topology.xml", testing_support::projectLikeText(40 << 10, 1));
  writeZip(at("plant.zef"), entries);
  const auto result = trevanta(testing_support::exampleArguments("plant.zef"));
  ASSERT_EQ(result.status, 0) << result.out;

  const std::pair<const char*, const char*> kept[] = {
      {"orig_unitpro.xef", "unitpro.xef"},
      {"props.xml", "props.xml"},
      {"DTM/Topology.xml", "DTM/Topology.xml"},
  };
  for (const auto& [packedName, inputName] : kept) {
    const auto packed = testing_support::rawMember(at("PLANT_MBP.zef"), packedName);
    const auto input = testing_support::rawMember(at("plant.zef"), inputName);
    EXPECT_TRUE(packed.data == input.data) << packedName;
    EXPECT_EQ(packed.crc, input.crc) << packedName;
  }
  const ZipEntries packed = readZip(at("PLANT_MBP.zef"));
  EXPECT_EQ(contentOf(packed, "orig_unitpro.xef"), contentOf(entries, "unitpro.xef"));
  EXPECT_EQ(contentOf(packed, "unitpro.xef"), readFile(at("PLANT/unitpro.xef")));
  // The files the run wrote are deflated.
  for (const char* written :
       {"unitpro.xef", "relocations.csv", "attention.csv", "conversion_report.html"}) {
    EXPECT_EQ(testing_support::rawMember(at("PLANT_MBP.zef"), written).method, ZIP_CM_DEFLATE)
        << written;
    EXPECT_EQ(contentOf(packed, written), readFile(at("PLANT") / written)) << written;
  }
  testing_support::expectStandardZip(at("PLANT_MBP.zef"));
}

// A file rewritten in place behind the run's back while it waits for the
// operator, its size kept and its time put back (as `touch -r` does): the
// working project, or the project's member in the input archive. Neither
// gets the input's data in the new archive, which is whole and holds the
// working folder's files as the run left them.
TEST(RewrittenFileTest, AFileRewrittenInPlaceWithItsTimePutBackIsPackedFromTheFolder) {
  const ZipEntries entries = testing_support::exampleEntries();
  const std::string project = contentOf(entries, "unitpro.xef");
  std::string changedProject = project;
  const size_t company = changedProject.find("company=\"Plant Automation\"");
  ASSERT_NE(company, std::string::npos);
  changedProject.replace(company, 26, "company=\"Plant Automatics\"");
  // Every address but the second head's node, which the run asks for.
  std::vector<std::string> args = testing_support::exampleArguments("plant.zef");
  args.erase(std::find(args.begin(), args.end(), "-nom1hvx6drop2"));

  struct Case {
    const char* what;
    bool inArchive;           // else the working project
    const std::string* kept;  // orig_unitpro.xef as the new archive must hold it
  };
  const Case cases[] = {
      {"the working project", false, &changedProject},
      {"the project's data in the input archive", true, &project},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    testing_support::InFolder in(dir.path());
    writeZip("plant.zef", entries);
    const std::string inputData = testing_support::rawMember("plant.zef", "unitpro.xef").data;
    auto rewrite = [&] {
      // File times may move on only every few milliseconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (!c.inArchive) {
        testing_support::rewriteKeepingTime("PLANT/unitpro.xef", changedProject);
        return;
      }
      std::string bytes = readFile("plant.zef");
      const size_t at = bytes.find(inputData);
      ASSERT_NE(at, std::string::npos);
      bytes[at + inputData.size() / 2] ^= 0x55;
      testing_support::rewriteKeepingTime("plant.zef", bytes);
    };
    testing_support::ActingInput input("2\n", rewrite);
    std::istream answers(&input);
    std::ostringstream out;
    common::Console console(out, answers, out);
    ASSERT_EQ(runConversion(console, args), 0) << c.what << "\n" << out.str();

    const ZipEntries packed = readZip("PLANT_MBP.zef");
    EXPECT_TRUE(contentOf(packed, "orig_unitpro.xef") == *c.kept) << c.what;
    for (const auto& [name, content] : packed) {
      if (name.back() == '/') continue;
      EXPECT_TRUE(content == readFile(fs::path("PLANT") / name)) << name;
    }
    EXPECT_FALSE(testing_support::rawMember("PLANT_MBP.zef", "orig_unitpro.xef").data == inputData)
        << c.what;
    testing_support::expectStandardZip(dir.path() / "PLANT_MBP.zef");
  }
}

// A working folder whose path is longer than the 260 characters of an
// ordinary Windows path: the run's own files lie there as the members do,
// and it converts as anywhere.
TEST_F(RunTest, AWorkingFolderDeeperThanTwoHundredSixtyCharacters) {
  std::string folders;  // as typed, "\" after each
  fs::path deep = dir_.path();
  for (char c = 'a'; c < 'f'; ++c) {
    folders += std::string(60, c) + "\\";
    deep /= std::string(60, c);
  }
  std::string error;
  ASSERT_TRUE(archive_host::makeFolders(common::systemPath(deep), error)) << error;
  writeZip(common::systemPath(deep / "plant.zef"), testing_support::exampleEntries());

  const auto result = trevanta(testing_support::exampleArguments(folders + "plant.zef"));
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_GE(common::utf8Of(deep / "PLANT").size(), 300u);
  EXPECT_TRUE(endsWith(
      result.out,
      "Review report: " + common::upperCase(folders) + "PLANT\\conversion_report.html\r\n" +
          testing_support::archiveDigestLine(common::systemPath(deep / "PLANT_MBP.zef")) + "\r\n"))
      << result.out;
  const ZipEntries packed = readZip(common::systemPath(deep / "PLANT_MBP.zef"));
  EXPECT_EQ(contentOf(packed, "orig_unitpro.xef"),
            contentOf(testing_support::exampleEntries(), "unitpro.xef"));
  EXPECT_NE(contentOf(packed, "conversion_report.html"), "<missing>");
  for (const auto& [name, content] : packed) {
    if (name.back() == '/') continue;
    EXPECT_TRUE(content == readFile(common::systemPath(deep / "PLANT" / name))) << name;
  }
  archive_host::removeTree(common::systemPath(dir_.path() / std::string(60, 'a')));
}

TEST_F(RunTest, AProjectInAnyCaseIsFoundAndAnEarlierProjectIsNeverUsed) {
  fs::create_directories(at("PLANT"));
  writeFile(at("PLANT/unitpro.xef"), "stale\r\n");
  writeZip(at("plant.zef"), {{"UnitPro.XEF", kProject}});
  const auto result = trevanta(withAddresses({"plant.zef"}));
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(readFile(at("PLANT/orig_unitpro.xef")), kProject);
}

TEST_F(RunTest, AFailedRepackKeepsTheEarlierArchiveAndEndsWithStatusOne) {
  writeZip(at("plant.zef"), kArchive);
  fs::create_directories(at("PLANT_MBP.zef/occupied"));
  const auto result = trevanta(withAddresses({"plant.zef"}));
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
  const auto result = trevanta(withAddresses({"plant.zef"}));
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(readFile(at("plant.zip")), "my own zip");
  EXPECT_EQ(readFile(at("Plant_MBP.zip")), "my own packed zip");
  EXPECT_EQ(listing(dir_.path()),
            (std::vector<std::string>{"PLANT", "PLANT_MBP.zef", "Plant_MBP.zip", "plant.zef",
                                      "plant.zip"}));
  EXPECT_EQ(contentOf(readZip(at("PLANT_MBP.zef")), "unitpro.xef"), kProject);
}

// Names outside ASCII, and folders whose names hold blanks and "%", which a
// command interpreter would take for a variable: the converter takes them
// whole (on Windows from the wide command line), upper-cases their ASCII
// letters as it does every token, and names the working folder and the new
// archive after them. A member's name outside ASCII comes back as it was.
TEST_F(RunTest, NamesOutsideAsciiInAFolderWithPercentAndBlanks) {
  struct Case {
    const char* folder;
    const char* archive;
    const char* token;
    std::vector<std::string> lines;  // the run names
    std::vector<std::string> after;  // the folder's entries after the run
    const char* workFolder;
  };
  const Case cases[] = {
      {"50% Umbau",
       "Anlage Süd.zef",
       "50% Umbau\\Anlage Süd.zef",
       {"      filetoopen = '50% UMBAU\\ANLAGE SüD.ZEF'",
        "     zeffilename = '50% UMBAU\\ANLAGE SüD'", "     zeffilepath = '50% UMBAU'",
        "orig_zeffilename = '50% UMBAU\\ANLAGE SüD'", "  powershellname = 'ANLAGE` SüD'",
        "  powershellpath = '50%` UMBAU\\ANLAGE` SüD\\'"},
       {"ANLAGE SüD", "ANLAGE SüD_MBP.zef", "Anlage Süd.zef"},
       "ANLAGE SüD"},
      {"%TEMP% 工程",
       "工厂.zef",
       "%TEMP% 工程/工厂.zef",
       {"      filetoopen = '%TEMP% 工程/工厂.ZEF'", "     zeffilename = '%TEMP% 工程/工厂'",
        "     zeffilepath = '%TEMP% 工程'", "orig_zeffilename = '%TEMP% 工程/工厂'",
        "  powershellname = '工厂'", "  powershellpath = '%TEMP%` 工程\\工厂\\'"},
       {"工厂", "工厂.zef", "工厂_MBP.zef"},
       "工厂"},
  };
  const std::string member = "Übersicht/Anlagenteile ä.xml";
  for (const Case& c : cases) {
    ScratchDir dir;
    const fs::path folder = dir.path() / common::pathFromUtf8(c.folder);
    fs::create_directories(folder);
    writeZip(folder / common::pathFromUtf8(c.archive),
             {{"unitpro.xef", kProject}, {member, "<teile/>"}});

    const auto result = runProgram(TREVANTA_EXE, withAddresses({c.token}), dir.path());
    ASSERT_EQ(result.status, 0) << c.archive << "\n" << result.out;
    EXPECT_NE(result.out.find(crlf(c.lines)), std::string::npos) << c.archive << "\n" << result.out;
    EXPECT_EQ(listing(folder), c.after) << c.archive;
    const fs::path work = folder / common::pathFromUtf8(c.workFolder);
    EXPECT_EQ(readFile(work / "orig_unitpro.xef"), kProject) << c.archive;
    EXPECT_EQ(readFile(work / common::pathFromUtf8(member)), "<teile/>") << c.archive;
    const ZipEntries packed =
        readZip(folder / common::pathFromUtf8(std::string(c.workFolder) + "_MBP.zef"));
    EXPECT_EQ(contentOf(packed, member), "<teile/>") << c.archive;
    EXPECT_EQ(contentOf(packed, "orig_unitpro.xef"), kProject) << c.archive;
  }
}

// Project trees on engineering stations are often deep: members whose paths
// in the working folder are longer than 260 characters are expanded and
// packed whole.
TEST_F(RunTest, MembersDeeperThanTwoHundredSixtyCharacters) {
  std::string deep = "DTM/";
  for (char c = 'a'; c < 'f'; ++c) deep += std::string(60, c) + "/";
  deep += "Topology.xml";
  writeZip(at("plant.zef"), {{"unitpro.xef", kProject}, {deep, "<deep/>"}});
  const auto result = trevanta(withAddresses({"plant.zef"}));
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_GT((at("PLANT") / deep).string().size(), 260u);
  EXPECT_EQ(contentOf(readZip(at("PLANT_MBP.zef")), deep), "<deep/>");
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

    const auto result = runProgram(TREVANTA_EXE, withAddresses({c.archive}), dir.path());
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

}  // namespace
}  // namespace trevanta::testing
