// The partial restore file of a head: an HVX6 configuration file that loads
// into an already configured device only what the head's replacement needs.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/line_sink.h"

namespace trevanta {

struct Conversion;

/// The octet `index` (0 to 3) of a dotted address; parts beyond the fourth
/// all go to slot 4. A part that is not a number reads as 0.
int32_t IPSTRINGTOVALUE(std::string_view ip, int index);

/// Writes the whole restore file of head `h` to `out`, copying the head's
/// four device data files unchanged.
void GENERATERESTOREHEAD(Conversion& run, common::LineSink& out, int32_t h);

}  // namespace trevanta
