// Whole conversions for the wiring check: the conversion in the test
// process with its rewrites kept, the check's findings on what it left in
// its working folder, and projects that name every channel of every module.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "trevanta/merge/relocation.h"
#include "trevanta/review/wiring_check.h"

namespace trevanta::testing {

/// A rewrite as the merge told it, kept.
struct KeptRelocation {
  int64_t lineNumber = 0;
  std::string line;
  std::string before;
  std::string after;
};

class RelocationRecorder final : public RelocationSink {
 public:
  // Status words are not I/O: the wiring follows the topological references.
  void relocated(const Relocation& relocation) override {
    if (relocation.kind == RewriteKind::StatusWord) return;
    kept.push_back({relocation.lineNumber, std::string(relocation.line),
                    std::string(relocation.before), std::string(relocation.after)});
  }
  std::vector<KeptRelocation> kept;
};

struct RecordedConversion {
  int status = -1;
  std::string console;
  std::vector<KeptRelocation> relocations;
};

/// Runs the conversion with `args` (the archive first) in `folder`, in this
/// process with the in-process archive steps, keeping every rewrite.
RecordedConversion convertRecording(const std::filesystem::path& folder,
                                    const std::vector<std::string>& args);

/// The wiring check's findings on a finished conversion: the original and
/// the converted project of its working folder, and its rewrites.
std::vector<WiringFinding> wiringFindings(const std::filesystem::path& workFolder,
                                          const std::vector<KeptRelocation>& relocations);

/// The findings one a line, for a failure message.
std::string describe(const std::vector<WiringFinding>& findings);

/// `project` (CR LF lines) with a located variable at the end of its data
/// block for every channel of every module of its DIO buses, in every
/// direction the module has data in: an input or output reference to bits
/// or to words as the module's data are. `rewritable` counts those of a
/// direction whose reference offset is 1 or more.
std::string withEveryChannel(const std::string& project, int& rewritable);

/// The three heads' fixture project, `edit`ed, with a MAST task without
/// sections of its own at its end: no subroutine, screen, documentation or
/// settings follows, so the output sections go before the end of the file.
std::string threeHeadsWithMastTask(
    const std::function<std::string(const std::string&)>& edit = nullptr);

/// Every device address of the three heads.
extern const std::vector<std::string> kThreeHeadsAddresses;

}  // namespace trevanta::testing
