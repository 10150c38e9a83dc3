#include "trevanta/work_files.h"

#include "trevanta/archive/archive.h"

namespace trevanta {

std::filesystem::path WorkFolder::hostFile(std::string_view file) const {
  return hostEntry(host_, file);
}

}  // namespace trevanta
