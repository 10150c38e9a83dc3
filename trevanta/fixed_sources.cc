/*
 * Creates the six working files of a conversion in the work folder, four left empty and two
 * filled, and names the same six for the merge. Both functions use the same name constants, so
 * what is written and what is merged in stay in step.
 */
#include "trevanta/fixed_sources.h"

#include "common/textfile.h"
#include "trevanta/generate/qdio_ddts.h"
#include "trevanta/generate/qdio_fbs.h"
#include "trevanta/generate/source_files.h"

namespace trevanta {

void writeFixedSources(const WorkFolder& folder) {
  common::OutFile file;
  for (const char* name :
       {kConfigSectionsFile, kVariablesFile, kInputSectionsFile, kOutputSectionsFile}) {
    // Opening and closing at once leaves an empty file. One OutFile serves all six files in turn,
    // so each is closed before the next is opened.
    common::openOrFail(file, folder.hostFile(name));
    file.close();
  }
  common::openOrFail(file, folder.hostFile(kDataTypesFile));
  writeAllDataTypes(file);
  file.close();
  common::openOrFail(file, folder.hostFile(kFunctionBlocksFile));
  writeAllFunctionBlocks(file);
  file.close();
}

GeneratedSources generatedSources(const WorkFolder& folder) {
  return {.dataTypes = folder.file(kDataTypesFile),
          .functionBlocks = folder.file(kFunctionBlocksFile),
          .variables = folder.file(kVariablesFile),
          .configSections = folder.file(kConfigSectionsFile),
          .inputSections = folder.file(kInputSectionsFile),
          .outputSections = folder.file(kOutputSectionsFile)};
}

}  // namespace trevanta
