/*
 * Prepares the working sources of a run: four files are created empty for later appending, then
 * the data type and function block texts are written, all through one OutFile that is closed
 * before each new open.
 */
#include "trevanta/generate/fixed_sources.h"

#include "trevanta/generate/qdio_ddts.h"
#include "trevanta/generate/qdio_fbs.h"

namespace trevanta {

void writeFixedSources(Conversion& run) {
  common::OutFile file;
  for (const char* name :
       {kConfigSectionsFile, kVariablesFile, kInputSectionsFile, kOutputSectionsFile}) {
    common::openOrFail(file, run.files.folder.hostFile(name));
    file.close();
  }
  common::openOrFail(file, run.files.folder.hostFile("QDIO_DDT.xml"));
  PUSH_ALL_DDTS(file);
  file.close();
  common::openOrFail(file, run.files.folder.hostFile("QDIO_FB.xml"));
  PUSH_ALL_FBS(file);
  file.close();
}

}  // namespace trevanta
