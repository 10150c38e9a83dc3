/*
 * Builds the section list line for a new section and stores it under the next number, so the
 * fourth section added gets SectionOrder 4.
 */
#include "trevanta/generate/section_headers.h"

#include "trevanta/generate/source_text.h"

namespace trevanta {

int32_t SectionHeaderList::add(std::string_view name) {
  const int32_t n = count() + 1;
  const std::string line = joinText({"\t\t\t\t<sectionDesc name=\"", name, "\" SectionOrder=\"",
                                     std::to_string(n), "\"></sectionDesc>"});
  lines_.add() = line;
  return n;
}

}  // namespace trevanta
