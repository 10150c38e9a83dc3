// The archive steps of a run: the project archive expanded into the working
// folder, and the folder repacked into the new archive. The run shows the
// command lines of the expansion as its work goes on; the work itself is
// done in-process (archive.h), the same on every host: the archive is
// expanded straight from the .zef, so no file beside it is created or
// removed, and the new archive is written under a temporary name and
// renamed, so an earlier NAME_MBP.zef is replaced only by a complete one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "trevanta/archive/archive.h"

namespace trevanta {

struct RunNames;

/// The expansion: the command lines shown for it (NAME.zef copied to
/// NAME.zip, NAME.zip expanded into the working folder, NAME.zip deleted),
/// and its files on this host.
struct ExpandStep {
  std::string copyToZip;
  std::string expand;
  std::string deleteZip;
  std::filesystem::path archive;     // NAME.zef
  std::filesystem::path workFolder;  // the working folder
};

/// The repack: the working sources removed, the project kept as
/// orig_unitpro.xef and replaced by m_unitpro.xef, the folder packed into
/// NAME_MBP.zef beside it.
struct RepackStep {
  std::vector<std::string> sources;  // the working sources (file names)
  std::filesystem::path workFolder;  // on this host
  std::filesystem::path packed;      // NAME_MBP.zef on this host
};

/// The expansion of the run named by `names`, from the archive `archive`
/// into `workFolder` (paths of this host).
ExpandStep expandStep(const RunNames& names, const std::filesystem::path& archive,
                      const std::filesystem::path& workFolder);

/// The repack of the run named by `names`, whose working folder is
/// `workFolder` (a path of this host); the new archive lands beside it.
RepackStep repackStep(const RunNames& names, const std::filesystem::path& workFolder);

/// Removes what packings of the run named by `names` that were broken off
/// left beside its input archive `archive` (a path of this host): the new
/// archive's temporary folders. Only for the run that holds the archive's
/// lock.
void removeStalePackings(const RunNames& names, const std::filesystem::path& archive);

/// Shows one command line on the console.
using ShowLine = std::function<void(const std::string& line)>;

/// The two steps of one run. Each returns false with a reason when the step
/// failed, and never leaves an earlier project in the working folder as the
/// result of a failed expansion.
class ArchiveSteps {
 public:
  /// Calls `show` with each command line of the expansion just before that
  /// command's work.
  bool expand(const ExpandStep& step, const ShowLine& show, std::string& error);
  /// As expand, but the project goes on being written after the call
  /// returns (expandingProject() tells how far); finishExpand waits for it
  /// and then shows the last command line.
  bool startExpand(const ExpandStep& step, const ShowLine& show, std::string& error);
  common::GrowingFile* expandingProject() { return expanded_.project(); }
  bool finishExpand(const ShowLine& show, std::string& error);
  /// The input archive's size and SHA-256 after finishExpand.
  std::optional<ArchiveDigest> archiveDigest() const { return expanded_.digest(); }
  bool repack(const RepackStep& step, std::string& error);
  /// Has `file`, which the run is about to write into the working folder,
  /// deflated while it is written, for the repack `step`.
  void deflateAsWritten(common::OutFile& file, const RepackStep& step) {
    expanded_.deflateAsWritten(file, step.packed);
  }

 private:
  // The input archive, held from its expansion to the packing: the members
  // that the run leaves as they were go into the new archive with their
  // compressed data as the input archive holds them.
  ExpandedArchive expanded_;
  std::string deleteZip_;  // the command line shown when the expansion is finished
};

}  // namespace trevanta
