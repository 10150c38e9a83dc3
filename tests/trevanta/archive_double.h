// The archive steps done in the test process, for conversions that cannot
// use this host's own: on Windows those start PowerShell. The archives are
// read and written with the test support's zip functions; the command lines
// are shown as the run would show them.
#pragma once

#include "trevanta/archive_steps.h"

namespace testing_support {

class InProcessArchive : public trevanta::ArchiveSteps {
 public:
  /// Expands every entry into the working folder; the archive must hold a
  /// unitpro.xef at its top level (any case).
  bool expand(const trevanta::ExpandStep& step, const trevanta::ShowLine& show,
              std::string& error) override;
  /// Removes the working sources, keeps the project as orig_unitpro.xef,
  /// puts m_unitpro.xef in its place and zips the folder (names sorted,
  /// folders as entries of their own) into the new archive.
  bool repack(const trevanta::RepackStep& step, std::string& error) override;
};

}  // namespace testing_support
