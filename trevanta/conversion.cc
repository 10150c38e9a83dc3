/*
 * Resolves names inside the run's work folder and writes lines to a file, echoed to the console
 * when echo is 1.
 */
#include "trevanta/conversion.h"

#include "trevanta/hostpath.h"

namespace trevanta {
namespace fs = std::filesystem;

fs::path Conversion::hostFile(std::string_view file) const { return hostEntry(workFolder, file); }

void PRINTBOTH(Conversion& run, std::string_view text, common::LineSink& file, int echo) {
  if (echo == 1) run.console.line(text);
  file.line(text);
}

}  // namespace trevanta
