#include "trevanta/run.h"

#include <memory>

#include "common/fatal.h"
#include "trevanta/archive_steps.h"
#include "trevanta/cmdline.h"
#include "trevanta/conversion.h"
#include "trevanta/generate/fixed_sources.h"
#include "trevanta/hostpath.h"
#include "trevanta/merge/project_merge.h"
#include "trevanta/model/extraction.h"
#include "trevanta/passes/io_config_pass.h"
#include "trevanta/passes/second_pass.h"
#include "trevanta/registers/fixautoregs.h"
#include "trevanta/registers/head_mapping.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/reports.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// Phase 3: the archive's names, or the extension error.
void nameArchive(Conversion& run) {
  run.names = splitRunNames(run.names.filetoopen);
  const RunNames& n = run.names;
  common::Console& console = run.console;
  if (n.zeffextension != "ZEF") {
    console.line("ERROR - source file must be .ZEF");
    console.line("zeffextension = " + inQuotes(n.zeffextension));
    common::endRun(1);
  }
  console.line("      filetoopen = " + inQuotes(n.filetoopen));
  console.line("     zeffilename = " + inQuotes(n.zeffilename));
  console.line("     zeffilepath = " + inQuotes(n.zeffilepath));
  console.line("orig_zeffilename = " + inQuotes(n.orig_zeffilename));
  console.line("  powershellname = " + inQuotes(n.powershellname));
  console.line("  powershellpath = " + inQuotes(n.powershellpath));
}

// Phase 4: the archive is expanded into the working folder, the subfolder
// of the archive's folder named by its base name; each command line is
// shown as its work begins.
void expandProject(Conversion& run, ArchiveSteps& archive) {
  const RunNames& n = run.names;
  common::Console& console = run.console;
  auto fail = [&](const std::string& reason) {
    console.line("  ERROR: Unable to expand '" + n.orig_zeffilename + ".zef': " + reason);
    common::endRunAfterKey(run.console);
  };
  // Without a base name the working folder would be the archive's own.
  if (n.basename.empty()) fail("the archive name has no base name");

  console.line(
      " ---------------- Copy original .zef to .zip so powershell can extract it "
      "---------------------");
  const fs::path archiveFile = hostPath(n.orig_zeffilename + ".zef");
  run.workFolder = hostEntry(archiveFile.parent_path(), n.basename);
  std::string error;
  if (!archive.expand(
          expandStep(n, archiveFile, run.workFolder),
          [&](const std::string& line) { console.line(line); }, error)) {
    fail(error);
  }
}

// Phase 5: the project for reading, the notes and the modified project for
// writing.
void openWorkingFiles(Conversion& run) {
  auto report = [&](const std::string& file, bool opened) {
    if (opened) {
      run.console.line("  File '" + run.fullName(file) + "' open successful...");
      return;
    }
    run.console.line("  ERROR: File '" + run.fullName(file) + "' open FAIL... Err = 2");
    common::endRunAfterKey(run.console);
  };
  report("unitpro.xef", run.project.open(run.hostFile("unitpro.xef")));
  report("convertnotes.txt", run.notes.open(run.hostFile("convertnotes.txt")));
  report("m_unitpro.xef", run.modified.open(run.hostFile("m_unitpro.xef")));
}

void reopenProject(Conversion& run) {
  if (!run.project.open(run.hostFile("unitpro.xef"))) {
    common::fatal(common::FatalKind::FileNotFound, run.fullName("unitpro.xef"));
  }
}

// Phase 12: the register list, the hardware summary and the head
// summaries.
void writeReports(Conversion& run) {
  common::openOrFail(run.aux, run.hostFile("MW_Register_List.txt"));
  PRINT_MWREGLIST(run, run.aux);
  run.aux.close();
  writeHardwareSummary(run);
  printHeadSummaries(run);
}

// Phase 13: the working sources are removed, the modified project replaces
// the project, and the folder is packed into NAME_MBP.zef.
void repack(Conversion& run, ArchiveSteps& archive) {
  const RunNames& n = run.names;
  PRINTBOTH(run,
            " *************************** building " + n.zeffilename +
                "_MBP.zip ***************************",
            run.notes, 1);
  run.modified.close();
  run.notes.close();
  run.project.close();

  std::string error;
  if (!archive.repack(repackStep(n, run.workFolder), error)) {
    run.console.line("  ERROR: Unable to build '" + n.orig_zeffilename + "_MBP.zef': " + error);
    common::endRunAfterKey(run.console);
  }
}

void convert(Conversion& run, const std::vector<std::string>& args, ArchiveSteps& archive) {
  PARSECOMMAND(run, args);
  nameArchive(run);
  expandProject(run, archive);
  openWorkingFiles(run);
  ioConfigurationPass(run);
  extractHeadsAndDrops(run);
  secondPass(run);
  FIXAUTOREGS(run);
  writeFixedSources(run);
  mapHeads(run);
  reopenProject(run);
  mergeProject(run);
  writeReports(run);
  repack(run, archive);
}

}  // namespace

int runConversion(common::Console& console, const std::vector<std::string>& args) {
  return runConversion(console, args, nullptr);
}

int runConversion(common::Console& console, const std::vector<std::string>& args,
                  RelocationSink* relocations) {
  auto run = std::make_unique<Conversion>(console);
  run->relocations = relocations;
  ArchiveSteps archive;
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
