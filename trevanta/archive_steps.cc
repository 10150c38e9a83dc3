#include "trevanta/archive_steps.h"

#include "common/fatal.h"
#include "common/host_file.h"
#include "trevanta/archive/archive.h"
#include "trevanta/run_names.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

// Working sources removed before the folder is packed again.
constexpr const char* kSourceFiles[] = {
    "HVX6_SI.hvx6",    "HVX6_SO.hvx6",     "HVX6_GI.hvx6",    "HVX6_GO.hvx6",  "QDIO_FB.xml",
    "QDIO_INPUTS.xml", "QDIO_OUTPUTS.xml", "QDIO_CONFIG.xml", "QDIO_VARS.xml", "QDIO_DDT.xml",
};

std::string powershell(const std::string& command) {
  return "powershell.exe -Nop -NonI -Command \"" + command + "\"";
}

// The new archive NAME_MBP.zef in `folder`.
fs::path packedIn(const fs::path& folder, const RunNames& names) {
  return hostEntry(folder, names.baseName + "_MBP.zef");
}

}  // namespace

ExpandStep expandStep(const RunNames& names, const fs::path& archive, const fs::path& workFolder) {
  const std::string zip = names.zefFileName + ".zip";
  ExpandStep step;
  step.copyToZip =
      powershell("Copy-Item -Force '" + names.origZefFileName + ".zef' -Destination '" + zip + "'");
  step.expand = powershell("Expand-Archive -Force -LiteralPath '" + zip + "' -Destination '" +
                           names.powershellPath + "'");
  step.deleteZip = "del " + zip;
  step.archive = archive;
  step.workFolder = workFolder;
  return step;
}

RepackStep repackStep(const RunNames& names, const fs::path& workFolder) {
  RepackStep step;
  step.sources.assign(std::begin(kSourceFiles), std::end(kSourceFiles));
  step.workFolder = workFolder;
  step.packed = packedIn(workFolder.parent_path(), names);
  return step;
}

void removeStalePackings(const RunNames& names, const fs::path& archive) {
  removeStaleWorkspaces(packedIn(archive.parent_path(), names));
}

bool ArchiveSteps::expand(const ExpandStep& step, const ShowLine& show, std::string& error) {
  // After a failed start, finishExpand is not called and the delete line is not shown.
  return startExpand(step, show, error) && finishExpand(show, error);
}

bool ArchiveSteps::startExpand(const ExpandStep& step, const ShowLine& show, std::string& error) {
  show(step.copyToZip);
  // Tested between the two lines, so a missing archive still shows the copy command but not the
  // expansion.
  if (!isRegularFile(step.archive)) {
    error = "the archive does not exist";
    return false;
  }
  show(step.expand);
  // Kept because finishExpand is not given the step.
  deleteZip_ = step.deleteZip;
  return expanded_.startExpansion(step.archive, step.workFolder, true, error);
}

bool ArchiveSteps::finishExpand(const ShowLine& show, std::string& error) {
  if (!expanded_.finishExpansion(error)) return false;
  show(deleteZip_);
  return true;
}

bool ArchiveSteps::repack(const RepackStep& step, std::string& error) {
  auto file = [&](std::string_view name) { return hostEntry(step.workFolder, name); };
  // A working file that another program holds open can be neither removed
  // nor renamed: a source left in the folder would be packed, and the
  // project would not be replaced. The run ends with the fatal report.
  auto failIfHeldOpen = [](const fs::path& path) {
    if (isHeldOpenElsewhere(path)) common::fatalInUse(common::utf8Of(path));
  };
  for (const std::string& source : step.sources) {
    removeQuietly(file(source));
    failIfHeldOpen(file(source));
  }
  // Each copy the repack's commands make is followed by the removal of the
  // file it copied from: here that is a rename, so the original project
  // stays the file expanded from the archive.
  auto move = [&](std::string_view from, std::string_view to) {
    if (expanded_.moveFileOver(file(from), file(to), error)) return true;
    failIfHeldOpen(file(from));
    failIfHeldOpen(file(to));
    return false;
  };
  if (!move("unitpro.xef", "orig_unitpro.xef") || !move("m_unitpro.xef", "unitpro.xef")) {
    return false;
  }
  return compressFolder(step.workFolder, step.packed, error, &expanded_);
}

}  // namespace trevanta
