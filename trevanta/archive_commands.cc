/*
 * Runs the command lines of an archive step in a fixed order through one runner and decides
 * success from the files found afterwards. The first failed check ends the step with its reason in
 * `error`; what earlier commands made or removed stays as it is.
 */
#include "trevanta/archive_commands.h"

#include <system_error>

#include "trevanta/hostpath.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

bool isFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Removes an earlier `path`; false with a reason when it stays.
bool clear(const fs::path& path, std::string& error) {
  std::error_code ec;
  // Removing a missing file sets no error code, so a folder without an earlier result passes.
  fs::remove(path, ec);
  if (!ec) return true;
  error = "the earlier " + path.filename().string() + " cannot be removed: " + ec.message();
  return false;
}

}  // namespace

bool CommandArchiveSteps::expand(const ExpandStep& step, const ShowLine& show, std::string& error) {
  const fs::path project = hostEntry(step.workFolder, "unitpro.xef");
  if (!clear(project, error)) return false;
  show(step.copyToZip);
  runner_(step.copyToZip);
  show(step.expand);
  runner_(step.expand);
  show(step.deleteZipShown);
  // Unlike the two commands before it, this one runs a different field from the one shown.
  runner_(step.deleteZip);
  if (isFile(project)) return true;
  error = isFile(step.archive) ? "no unitpro.xef in the working folder after the expansion"
                               : "the archive does not exist";
  return false;
}

bool CommandArchiveSteps::repack(const RepackStep& step, std::string& error) {
  // Runs `line`, which must leave the file `result`: an earlier one is
  // removed first, so that only this command's result counts.
  auto produce = [&](const std::string& line, const fs::path& result) {
    if (!clear(result, error)) return false;
    runner_(line);
    if (isFile(result)) return true;
    error = "no " + result.filename().string() + " after: " + line;
    return false;
  };
  for (const std::string& line : step.removeSources) runner_(line);
  const fs::path project = hostEntry(step.workFolder, "unitpro.xef");
  // This copy must come before placeModified, because produce() deletes unitpro.xef before running
  // that command.
  if (!produce(step.keepOriginal, hostEntry(step.workFolder, "orig_unitpro.xef"))) return false;
  runner_(step.removeProject);
  if (!produce(step.placeModified, project)) return false;
  runner_(step.removeModified);
  if (!produce(step.compress, step.packedZip)) return false;
  if (!produce(step.copyToZef, step.packed)) return false;
  // Nothing checks this removal, so a zip that stays behind does not fail the repack.
  runner_(step.removeZip);
  return true;
}

}  // namespace trevanta
