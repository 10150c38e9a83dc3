// The review's attention list: every item goes to attention.csv as it
// comes, so a project with many references left as written keeps its memory
// flat; the page gets the first few of each kind and the counts.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "common/line_sink.h"
#include "trevanta/review/report.h"

namespace trevanta {

/// The header of attention.csv.
inline constexpr const char* kAttentionHeader = "kind,place,line,text,why";

class AttentionList {
 public:
  /// Writes the CSV's header to `csv`, which then takes one record an item.
  explicit AttentionList(common::LineSink& csv);

  /// Writes the item's record; the first kShownAttention of its kind are
  /// kept for the page.
  void add(const AttentionItem& item);

  /// The kept items, grouped by kind in the kinds' order, and the count of
  /// each kind, into the report's data.
  void fill(ReportData& data) const;

 private:
  common::LineSink& csv_;
  std::array<std::vector<AttentionItem>, kAttentionKinds> shown_;
  std::array<int64_t, kAttentionKinds> counts_{};
  std::string record_;  // room for the CSV record being made
};

}  // namespace trevanta
