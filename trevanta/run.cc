#include "trevanta/run.h"

#include <exception>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/beside.h"
#include "common/fatal.h"
#include "common/held_output.h"
#include "common/sha256.h"
#include "common/textfile.h"
#include "trevanta/archive/archive.h"
#include "trevanta/archive_steps.h"
#include "trevanta/cmdline.h"
#include "trevanta/extraction.h"
#include "trevanta/fixed_sources.h"
#include "trevanta/generate/section_headers.h"
#include "trevanta/head_mapping.h"
#include "trevanta/merge/project_merge.h"
#include "trevanta/model/module_catalog.h"
#include "trevanta/model/plant.h"
#include "trevanta/model/project_lines.h"
#include "trevanta/model/remarks.h"
#include "trevanta/model/type_table.h"
#include "trevanta/passes/io_config_pass.h"
#include "trevanta/passes/second_pass.h"
#include "trevanta/registers/block_layout.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/reports.h"
#include "trevanta/review/written_project.h"
#include "trevanta/review_files.h"
#include "trevanta/review_trace.h"
#include "trevanta/run_names.h"
#include "trevanta/work_files.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

// The parts of one conversion, owned by the run. Each step is handed the
// parts it reads and writes, never this whole.
struct Conversion {
  Options options;
  RunNames names;
  ArchiveLock lock;  // on the input archive, from the name lines to the run's end
  WorkFiles files;
  const ModuleCatalog catalog;  // the built-in module catalog, read-only
  TypeTable types;              // elementary types at start, the project's own added
  Plant plant;
  ProjectLines lines;
  RegisterMap registers;
  SectionHeaders sections;
  Remarks remarks;     // what the steps found for the review
  InputArchive input;  // the input archive as the expansion read it
};

std::string inQuotes(std::string_view text) { return "'" + std::string(text) + "'"; }

// The names of the run, shown on the console, or the extension error.
RunNames nameArchive(common::Console& console, const std::string& archive) {
  RunNames n = splitRunNames(archive);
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
  return n;
}

// The input archive on this host.
fs::path archiveFileOf(const RunNames& n) { return hostPath(n.origZefFileName + ".zef"); }

// Two runs on one archive would write one working folder and one new
// archive: the second one ends here, before it touches anything. A killed
// run leaves no lock behind (the system lets go of it), but it may leave
// the temporary folder of its packing, which the run holding the lock now
// removes.
void lockArchive(common::Console& console, const RunNames& n, ArchiveLock& lock) {
  const fs::path archiveFile = archiveFileOf(n);
  switch (lock.take(archiveFile)) {
    case ArchiveLock::Outcome::Held:
      if (!n.baseName.empty()) removeStalePackings(n, archiveFile);
      return;
    case ArchiveLock::Outcome::HeldElsewhere:
      console.line("ERROR: Another conversion of '" + n.fileToOpen + "' is running.");
      common::endRunAfterKey(console);
    case ArchiveLock::Outcome::NotTaken:
      return;  // an archive that cannot be read fails its expansion
  }
}

[[noreturn]] void expansionFailed(common::Console& console, const RunNames& n,
                                  const std::string& reason) {
  console.line("  ERROR: Unable to expand '" + n.origZefFileName + ".zef': " + reason);
  common::endRunAfterKey(console);
}

// The archive is expanded into the working folder, the subfolder of the
// archive's folder named by its base name; each command line is shown as
// its work begins. The project goes on being written after the return:
// finishExpansion waits for it and shows the last command line.
WorkFolder expandProject(common::Console& console, const RunNames& n, ArchiveSteps& archive) {
  auto fail = [&](const std::string& reason) { expansionFailed(console, n, reason); };
  // Without a base name the working folder would be the archive's own.
  if (n.baseName.empty()) fail("the archive name has no base name");

  console.line(
      " ---------------- Copy original .zef to .zip so powershell can extract it "
      "---------------------");
  const fs::path archiveFile = archiveFileOf(n);
  WorkFolder folder(hostEntry(archiveFile.parent_path(), n.baseName), n.powershellPath);
  std::string error;
  if (!archive.startExpand(
          expandStep(n, archiveFile, folder.host()),
          [&](const std::string& line) { console.line(line); }, error)) {
    fail(error);
  }
  return folder;
}

// The project is whole, or the run ends as when the expansion fails.
void finishExpansion(common::Console& console, const RunNames& n, ArchiveSteps& archive) {
  std::string error;
  if (!archive.finishExpand([&](const std::string& line) { console.line(line); }, error)) {
    expansionFailed(console, n, error);
  }
}

// The project for reading, the notes and the modified project for writing.
// A file that cannot be opened is reported with the system's own code for
// why (2: it does not exist; on Windows 32: another program holds it open).
void openWorkingFiles(common::Console& console, WorkFiles& files) {
  auto report = [&](const std::string& file, bool opened, const common::OpenFailure& failure) {
    if (opened) {
      console.line("  File '" + files.folder.fullName(file) + "' open successful...");
      return;
    }
    console.line("  ERROR: File '" + files.folder.fullName(file) +
                 "' open FAIL... Err = " + std::to_string(failure.code));
    common::endRunAfterKey(console);
  };
  auto opened = [&](auto& file, const char* name) {
    report(name, file.open(files.folder.hostFile(name)), file.openFailure());
  };
  opened(files.project, "unitpro.xef");
  opened(files.notes, "convertnotes.txt");
  opened(files.modified, "m_unitpro.xef");
}

// The project again from its first line, for the next pass over it.
void reopenProject(WorkFiles& files) {
  common::openOrFail(files.project, files.folder.file("unitpro.xef"));
}

// The I/O configuration pass, the heads and drops, and the second pass,
// read while the expansion still writes the project, as far as it is
// written. What they show and note is held back until the expansion is
// known to be whole, and comes out then as it would have: after the
// expansion's last command line and the opened working files. When the
// expansion fails, they are as if never run. The working files are opened
// only then, so a failed expansion leaves them as they were, and so does
// a project whose local rack holds no Quantum CPU: it ends once the
// expansion is whole, before any working file is opened. Past a few MB of
// it, the expansion is waited for and the rest goes straight on, so that
// what is held stays bounded.
void readWhileExpanding(Conversion& run, common::Console& console, ArchiveSteps& archive) {
  constexpr size_t kHeldBytes = size_t{4} << 20;
  bool quantum = true;
  common::HeldOutput held(
      [&] {
        finishExpansion(console, run.names, archive);
        // A project of another family ends here, its working files left as
        // they were: what the first pass showed does not come out.
        if (!quantum) {
          console.line("ERROR: No Quantum CPU in this project: it is not a Quantum project.");
          common::endRunAfterKey(console);
        }
        openWorkingFiles(console, run.files);
      },
      console.out(), run.files.notes, kHeldBytes);
  std::istringstream noInput;
  // Not a terminal: it never waits for a key.
  common::Console heldConsole(held.stream(), noInput, held.stream());
  try {
    common::LineReader project;
    auto open = [&] {
      common::GrowingFile* growing = archive.expandingProject();
      if (growing != nullptr) growing->waitBeyond(0);  // made, at least
      common::openOrFail(project, run.files.folder.file("unitpro.xef"));
      project.follow(growing);
    };
    open();
    readIoConfiguration(project, heldConsole, held.lines(), run.catalog, run.plant, run.lines,
                        run.registers);
    if (!localRackHoldsCpu(run.plant)) {
      quantum = false;
      held.release();
    }
    extractHeadsAndDrops(heldConsole, held.lines(), run.plant);
    open();
    readSecondPass(project, heldConsole, held.lines(), run.plant.heads, run.types, run.registers,
                   run.remarks);
  } catch (...) {
    // A failed expansion, or the working files, end the run first; then
    // what the passes showed and noted comes out before their end.
    held.release();
    throw;
  }
  held.release();
}

// The register list, the hardware summary and the head summaries.
void writeReports(common::Console& console, WorkFiles& files, const Plant& plant,
                  const RegisterMap& registers) {
  common::OutFile list;
  common::openOrFail(list, files.folder.hostFile("MW_Register_List.txt"));
  registers.writeList(list, topRegister(plant.addressSpaces));
  list.close();
  writeHardwareSummary(files.folder, plant);
  printHeadSummaries(console, files.notes, plant.heads);
}

// The working sources are removed, the modified project replaces the
// project, and the folder is packed into NAME_MBP.zef.
void repack(common::Console& console, const RunNames& n, WorkFiles& files, ArchiveSteps& archive,
            const RepackStep& packing) {
  common::TeeSink(console, files.notes)
      .line(" *************************** building " + n.zefFileName +
            "_MBP.zip ***************************");
  files.modified.close();
  files.notes.close();
  files.project.close();

  std::string error;
  if (!archive.repack(packing, error)) {
    console.line("  ERROR: Unable to build '" + n.origZefFileName + "_MBP.zef': " + error);
    common::endRunAfterKey(console);
  }
}

void convert(Conversion& run, common::Console& console, const std::vector<std::string>& args,
             ArchiveSteps& archive, RelocationSink* relocations) {
  run.options = parseCommandLine(console, args);
  checkAddressOptions(console, run.options);
  giveHeadAddresses(run.options, run.plant.heads);
  run.names = nameArchive(console, run.options.archive);
  lockArchive(console, run.names, run.lock);
  run.files.folder = expandProject(console, run.names, archive);
  readWhileExpanding(run, console, archive);
  run.input =
      inputArchive(run.names.baseName + "." + run.names.zefExtension, archive.archiveDigest());
  checkGivenNodes(console, run.plant);
  layOutHeadBlocks(run.plant, run.registers, console, run.files.notes);
  writeFixedSources(run.files.folder);
  HeadMapping(run.options, run.files.folder, console, run.files.notes, run.plant, run.registers,
              run.sections)
      .mapHeads();
  reopenProject(run.files);
  // The layout check reads only what the per-head step wrote: it runs
  // beside the merge, and so does the deflating of the converted project
  // and of the list of rewrites for the new archive; the list is written
  // from the merge's notes on a thread of its own, and the wiring check
  // takes the rewrites there too. The wiring check reads the generated
  // sections and the project's I/O configuration on a thread of its own
  // as the merge begins, and the converted project's task and sections as
  // the merge writes them.
  const int32_t offset = run.options.locatedOffset;
  std::future<Findings> layout = startLayoutCheck(run.files.folder, run.registers, offset);
  WiringCheck wiring(startWiringFacts(run.files.folder));
  RepackStep packing = repackStep(run.names, run.files.folder.host());
  common::OutFile csv;
  common::openOrFail(csv, run.files.folder.hostFile(kRelocationsFile));
  archive.deflateAsWritten(csv, packing);
  archive.deflateAsWritten(run.files.modified, packing);
  // The attention list takes the references left as written as the merge
  // meets them, the other items with the page.
  common::OutFile attentionCsv;
  common::openOrFail(attentionCsv, run.files.folder.hostFile(kAttentionFile));
  archive.deflateAsWritten(attentionCsv, packing);
  AttentionList attention(attentionCsv);
  ReviewRecorder review(csv, attention, &wiring, relocations);
  // The layout check holds the generated variables against the project's
  // own words as the merge writes them; the sizing of its located
  // variables may add to the table of types, so it takes a copy.
  TypeTable types = run.types;
  WrittenProject written(run.files.modified, projectWordsReader(run.files.folder, offset, types));
  const MergeOutcome merged =
      mergeProject(run.files.project, written, console, run.plant, run.registers, run.lines,
                   run.sections, generatedSources(run.files.folder), run.remarks, &review);
  csv.close();
  wiring.takeSections(std::move(written.sections()));
  // The review page is written beside the other reports: both only read
  // the plant and the register map.
  common::OutFile page;
  common::openOrFail(page, run.files.folder.hostFile(kReviewReportFile));
  archive.deflateAsWritten(page, packing);
  common::OutFile ioList;
  common::openOrFail(ioList, run.files.folder.hostFile(kIoListFile));
  archive.deflateAsWritten(ioList, packing);
  std::future<void> reviewed = common::startBeside<void>([&] {
    ReviewChecks checks{layout.get(), wiring.findings(), offset};
    const Findings shared = written.projectWordFindings();
    checks.layout.insert(checks.layout.end(), shared.begin(), shared.end());
    writeConversionReport(page, ioList, run.names.baseName + "." + run.names.zefExtension,
                          run.plant, run.registers, review, run.remarks, checks, merged, attention,
                          gatherTrace(run.input, run.plant, run.files.folder));
    attentionCsv.close();
    ioList.close();
    page.close();
  });
  writeReports(console, run.files, run.plant, run.registers);
  reviewed.get();
  repack(console, run.names, run.files, archive, packing);
  // Named as a browser or a file manager takes it: no backticks.
  console.line("Review report: " + run.names.plainPath + kReviewReportFile);
  // Read back once it is complete: libzip writes a member's local header
  // again after its data, so the bytes are known only at the end.
  const std::optional<common::Sha256Digest> packed = common::sha256OfFile(packing.packed);
  if (!packed) common::fatal(common::FatalKind::FileIO, run.names.origZefFileName + "_MBP.zef");
  console.line("New archive SHA-256: " + common::hexText(*packed));
}

}  // namespace

int runConversion(common::Console& console, const std::vector<std::string>& args) {
  return runConversion(console, args, nullptr);
}

int runConversion(common::Console& console, const std::vector<std::string>& args,
                  RelocationSink* relocations) {
  try {
    auto run = std::make_unique<Conversion>();
    ArchiveSteps archive;
    convert(*run, console, args, archive, relocations);
    return 0;
  } catch (const common::RunEnded& ended) {
    return ended.status;
  } catch (...) {
    // Whatever a step or a thread beside it threw ends the run as a fatal
    // error does: a file system error, no memory.
    console.line(common::fatalReport(std::current_exception()));
    return common::kFatalStatus;
  }
}

}  // namespace trevanta
