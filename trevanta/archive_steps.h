// The archive steps of a run: the project archive expanded into the working
// folder, and the folder repacked into the new archive. The run forms the
// command lines of both steps (archive_steps.cc) and hands them, with the
// same files as paths of this host, to the platform's ArchiveSteps: Windows
// starts the command lines themselves (archive_steps_win32.cc), a POSIX host
// does their work in-process with libzip (archive_steps_posix.cc).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace trevanta {

struct RunNames;

/// The expansion: NAME.zef copied to NAME.zip, NAME.zip expanded into the
/// working folder, NAME.zip deleted. The command lines in this order.
struct ExpandStep {
  std::string copyToZip;
  std::string expand;
  std::string deleteZip;             // as run: the name in double quotes
  std::string deleteZipShown;        // as shown: the name without them
  std::filesystem::path archive;     // NAME.zef on this host
  std::filesystem::path workFolder;  // the working folder on this host
};

/// The repack: the working sources removed, the project kept as
/// orig_unitpro.xef and replaced by m_unitpro.xef, the folder compressed
/// into NAME_MBP.zip, that copied to NAME_MBP.zef and removed. The command
/// lines in this order.
struct RepackStep {
  std::vector<std::string> sources;        // the working sources (file names)
  std::vector<std::string> removeSources;  // one Remove-Item line for each
  std::string keepOriginal;                // unitpro.xef -> orig_unitpro.xef
  std::string removeProject;               // unitpro.xef
  std::string placeModified;               // m_unitpro.xef -> unitpro.xef
  std::string removeModified;              // m_unitpro.xef
  std::string compress;                    // the folder -> NAME_MBP.zip
  std::string copyToZef;                   // NAME_MBP.zip -> NAME_MBP.zef
  std::string removeZip;                   // NAME_MBP.zip
  std::filesystem::path workFolder;        // on this host
  std::filesystem::path packedZip;         // NAME_MBP.zip on this host
  std::filesystem::path packed;            // NAME_MBP.zef on this host
};

/// The expansion of the run named by `names`, from the archive `archive`
/// into `workFolder` (paths of this host).
ExpandStep expandStep(const RunNames& names, const std::filesystem::path& archive,
                      const std::filesystem::path& workFolder);

/// The repack of the run named by `names`, whose working folder is
/// `workFolder` (a path of this host); the new archive lands beside it.
RepackStep repackStep(const RunNames& names, const std::filesystem::path& workFolder);

/// Shows one command line on the console.
using ShowLine = std::function<void(const std::string& line)>;

/// How the platform carries out the two steps. Each returns false with a
/// reason when the step failed, and never leaves an earlier project in the
/// working folder as the result of a failed expansion.
class ArchiveSteps {
 public:
  virtual ~ArchiveSteps() = default;
  /// Calls `show` with each command line of the expansion (in its shown
  /// form) just before that command's work.
  virtual bool expand(const ExpandStep& step, const ShowLine& show, std::string& error) = 0;
  virtual bool repack(const RepackStep& step, std::string& error) = 0;
};

/// The archive steps of this host.
std::unique_ptr<ArchiveSteps> makeHostArchiveSteps();

}  // namespace trevanta
