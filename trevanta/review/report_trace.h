// The parts of the review page that tie it to what was converted and to the
// engineer who signs it off: at the top, the converter and its revision,
// the input archive (name, size, SHA-256), the addresses given and where
// they came from, and each partial restore file with its SHA-256; at the
// end, the checks before going live with boxes for initials and date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_sink.h"

namespace trevanta {

/// One address a head's replacement was given.
struct GivenAddressRow {
  std::string head;    // "CPU", "NOM(1)"
  std::string what;    // "M580 IP", "HVX6 IP", "HVX6 node"
  std::string value;   // as the run took it
  std::string source;  // "command line" or "prompt"
};

/// One partial restore file of a head, as it lies in the working folder.
struct RestoreFileRow {
  std::string head;
  std::string file;
  std::string sha256;  // 64 lower-case hexadecimal digits; empty when it cannot be read
};

/// What identifies the conversion.
struct TraceData {
  std::string converter;    // "Trevanta Rev " + the revision
  std::string archiveName;  // the input archive's file name, without its folders
  uint64_t archiveSize = 0;
  std::string archiveSha256;  // empty when not known
  std::vector<GivenAddressRow> addresses;
  std::vector<RestoreFileRow> restoreFiles;
};

/// The checks before going live, in the words of the engineer's guide.
const std::vector<std::string_view>& beforeGoingLiveChecks();

/// Writes the section at the top of the page.
void writeTraceSection(const TraceData& trace, common::LineSink& out);

/// Writes the sign-off block at the end of the page.
void writeSignOffSection(common::LineSink& out);

}  // namespace trevanta
