// The partial restore file of a head: an HVX6 configuration file that loads
// into an already configured device only what the head's replacement needs.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/line_sink.h"
#include "common/textfile.h"
#include "trevanta/model/qdio_types.h"

namespace trevanta {

/// The device data files of a head, which the per-head step fills with the
/// entries of its Peer Cop data and QDIO racks.
struct DeviceDataFiles {
  common::NamedFile specificIn;   // HVX6_SI.hvx6
  common::NamedFile specificOut;  // HVX6_SO.hvx6
  common::NamedFile globalIn;     // HVX6_GI.hvx6
  common::NamedFile globalOut;    // HVX6_GO.hvx6
};

/// The octet `index` (0 to 3) of a dotted address; parts beyond the fourth
/// all go to slot 4. A part that is not a number reads as 0.
int32_t ipOctet(std::string_view ip, int index);

/// Writes the whole restore file of `head` to `out`, copying its four device
/// data files unchanged. A data file that cannot be opened ends the run with
/// the fatal report.
void writePartialRestore(common::LineSink& out, const NomHead& head, const DeviceDataFiles& data);

}  // namespace trevanta
