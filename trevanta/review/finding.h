// What a check of a conversion's outputs found: where, what and why, in
// words an engineer reviewing the conversion can act on.
#pragma once

#include <string>
#include <vector>

#include "trevanta/model/remarks.h"

namespace trevanta {

struct Finding {
  std::string place;    // a section, a variable, a device file, a register
  std::string subject;  // the text concerned
  std::string reason;   // why it needs attention
  AttentionKind kind = AttentionKind::Remark;
};

using Findings = std::vector<Finding>;

/// One line: place, subject and reason.
inline std::string describe(const Finding& finding) {
  return finding.place + ": " + finding.subject + ": " + finding.reason;
}

}  // namespace trevanta
