// What a step of the run found that the engineer must see in the review
// although the run goes on: a located variable whose size cannot be known,
// a status word that no generated section writes, a module the device is
// not configured for. The steps add to it; the review report lists it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trevanta {

struct Remark {
  std::string place;  // element, section or variable name; a head, drop and slot
  int64_t line = 0;   // line of unitpro.xef, 0 when none applies
  std::string text;   // the text concerned
  std::string why;
};

using Remarks = std::vector<Remark>;

}  // namespace trevanta
