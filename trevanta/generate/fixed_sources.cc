#include "trevanta/generate/fixed_sources.h"

#include "trevanta/generate/qdio_ddts.h"
#include "trevanta/generate/qdio_fbs.h"

namespace trevanta {

void writeFixedSources(Conversion& run) {
  for (const char* file :
       {kConfigSectionsFile, kVariablesFile, kInputSectionsFile, kOutputSectionsFile}) {
    common::openOrFail(run.aux, run.hostFile(file));
    run.aux.close();
  }
  common::openOrFail(run.aux, run.hostFile("QDIO_DDT.xml"));
  PUSH_ALL_DDTS(run.aux);
  run.aux.close();
  common::openOrFail(run.aux, run.hostFile("QDIO_FB.xml"));
  PUSH_ALL_FBS(run.aux);
  run.aux.close();
}

}  // namespace trevanta
