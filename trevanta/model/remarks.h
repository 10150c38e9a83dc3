// What a step of the run found that the engineer must see in the review
// although the run goes on: a located variable whose size cannot be known,
// a status word that no generated section writes, a module the device is
// not configured for. The steps add to it; the review report lists it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace trevanta {

/// What an item of the review's attention list is about, in the order the
/// page groups them: I/O that no longer reaches its module or the program,
/// I/O that reaches the wrong one, a word written from two places, words
/// used twice, what the converter could not read or resolve, and the rest.
enum class AttentionKind { IoLost, IoMiswired, WrittenTwice, Overlap, NotRead, Remark };

inline constexpr int kAttentionKinds = 6;

/// The kind's name on the page and in attention.csv.
constexpr std::string_view attentionKindText(AttentionKind kind) {
  constexpr std::string_view kTexts[kAttentionKinds] = {"I/O lost", "I/O miswired", "written twice",
                                                        "overlap",  "not read",     "remark"};
  return kTexts[static_cast<int>(kind)];
}

struct Remark {
  std::string place;  // element, section or variable name; a head, drop and slot
  int64_t line = 0;   // line of the project as it came (orig_unitpro.xef), 0 when none applies
  std::string text;   // the text concerned
  std::string why;
  AttentionKind kind = AttentionKind::Remark;
};

using Remarks = std::vector<Remark>;

}  // namespace trevanta
