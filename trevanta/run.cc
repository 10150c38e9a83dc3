#include "trevanta/run.h"

#include <memory>

#include "common/fatal.h"
#include "trevanta/archive_steps.h"
#include "trevanta/cmdline.h"
#include "trevanta/conversion.h"
#include "trevanta/fixed_sources.h"
#include "trevanta/head_mapping.h"
#include "trevanta/hostpath.h"
#include "trevanta/merge/project_merge.h"
#include "trevanta/model/extraction.h"
#include "trevanta/passes/io_config_pass.h"
#include "trevanta/passes/second_pass.h"
#include "trevanta/registers/fixautoregs.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/reports.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// The options: the archive's name, the located offset and the addresses
// they give the heads.
void takeOptions(Conversion& run, const Options& options) {
  run.options = options;
  run.names.fileToOpen = options.archive;
  giveHeadAddresses(options, run.plant.heads);
}

// Phase 3: the archive's names, or the extension error.
void nameArchive(Conversion& run) {
  run.names = splitRunNames(run.names.fileToOpen);
  const RunNames& n = run.names;
  common::Console& console = run.console;
  if (n.zefExtension != "ZEF") {
    console.line("ERROR - source file must be .ZEF");
    console.line("zeffextension = " + inQuotes(n.zefExtension));
    common::endRun(1);
  }
  console.line("      filetoopen = " + inQuotes(n.fileToOpen));
  console.line("     zeffilename = " + inQuotes(n.zefFileName));
  console.line("     zeffilepath = " + inQuotes(n.zefFilePath));
  console.line("orig_zeffilename = " + inQuotes(n.origZefFileName));
  console.line("  powershellname = " + inQuotes(n.powershellName));
  console.line("  powershellpath = " + inQuotes(n.powershellPath));
}

// Phase 4: the archive is expanded into the working folder, the subfolder
// of the archive's folder named by its base name; each command line is
// shown as its work begins.
void expandProject(Conversion& run, ArchiveSteps& archive) {
  const RunNames& n = run.names;
  common::Console& console = run.console;
  auto fail = [&](const std::string& reason) {
    console.line("  ERROR: Unable to expand '" + n.origZefFileName + ".zef': " + reason);
    common::endRunAfterKey(run.console);
  };
  // Without a base name the working folder would be the archive's own.
  if (n.baseName.empty()) fail("the archive name has no base name");

  console.line(
      " ---------------- Copy original .zef to .zip so powershell can extract it "
      "---------------------");
  const fs::path archiveFile = hostPath(n.origZefFileName + ".zef");
  run.files.folder = WorkFolder(hostEntry(archiveFile.parent_path(), n.baseName), n.powershellPath);
  std::string error;
  if (!archive.expand(
          expandStep(n, archiveFile, run.files.folder.host()),
          [&](const std::string& line) { console.line(line); }, error)) {
    fail(error);
  }
}

// Phase 5: the project for reading, the notes and the modified project for
// writing.
void openWorkingFiles(Conversion& run) {
  auto report = [&](const std::string& file, bool opened) {
    if (opened) {
      run.console.line("  File '" + run.files.folder.fullName(file) + "' open successful...");
      return;
    }
    run.console.line("  ERROR: File '" + run.files.folder.fullName(file) +
                     "' open FAIL... Err = 2");
    common::endRunAfterKey(run.console);
  };
  report("unitpro.xef", run.files.project.open(run.files.folder.hostFile("unitpro.xef")));
  report("convertnotes.txt", run.files.notes.open(run.files.folder.hostFile("convertnotes.txt")));
  report("m_unitpro.xef", run.files.modified.open(run.files.folder.hostFile("m_unitpro.xef")));
}

void reopenProject(Conversion& run) {
  if (!run.files.project.open(run.files.folder.hostFile("unitpro.xef"))) {
    common::fatal(common::FatalKind::FileNotFound, run.files.folder.fullName("unitpro.xef"));
  }
}

// Phase 12: the register list, the hardware summary and the head
// summaries.
void writeReports(Conversion& run) {
  common::OutFile list;
  common::openOrFail(list, run.files.folder.hostFile("MW_Register_List.txt"));
  run.registers.writeList(list, topRegister(run.plant.addressSpaces));
  list.close();
  writeHardwareSummary(run);
  printHeadSummaries(run);
}

// Phase 13: the working sources are removed, the modified project replaces
// the project, and the folder is packed into NAME_MBP.zef.
void repack(Conversion& run, ArchiveSteps& archive) {
  const RunNames& n = run.names;
  common::TeeSink(run.console, run.files.notes)
      .line(" *************************** building " + n.zefFileName +
            "_MBP.zip ***************************");
  run.files.modified.close();
  run.files.notes.close();
  run.files.project.close();

  std::string error;
  if (!archive.repack(repackStep(n, run.files.folder.host()), error)) {
    run.console.line("  ERROR: Unable to build '" + n.origZefFileName + "_MBP.zef': " + error);
    common::endRunAfterKey(run.console);
  }
}

void convert(Conversion& run, const std::vector<std::string>& args, ArchiveSteps& archive) {
  takeOptions(run, parseCommandLine(run.console, args));
  nameArchive(run);
  expandProject(run, archive);
  openWorkingFiles(run);
  readIoConfiguration(run.files.project, run.console, run.files.notes, run.qlist, run.plant,
                      run.lines, run.registers);
  extractHeadsAndDrops(run);
  reopenProject(run);
  readSecondPass(run.files.project, run.console, run.files.notes, run.plant.heads, run.types,
                 run.registers);
  FIXAUTOREGS(run);
  writeFixedSources(run.files.folder);
  HeadMapping(run.options, run.files.folder, run.console, run.files.notes, run.plant, run.registers,
              run.sections)
      .mapHeads();
  reopenProject(run);
  mergeProject(run);
  writeReports(run);
  repack(run, archive);
}

}  // namespace

int runConversion(common::Console& console, const std::vector<std::string>& args) {
  return runConversion(console, args, *makeHostArchiveSteps());
}

int runConversion(common::Console& console, const std::vector<std::string>& args,
                  ArchiveSteps& archive, RelocationSink* relocations) {
  auto run = std::make_unique<Conversion>(console);
  run->relocations = relocations;
  try {
    convert(*run, args, archive);
    return 0;
  } catch (const common::RunEnded& ended) {
    return ended.status;
  } catch (const common::FatalError& error) {
    console.line(error.report());
    return common::kFatalStatus;
  }
}

}  // namespace trevanta
