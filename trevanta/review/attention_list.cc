/*
 * Each item is written to the CSV and counted at once, while a capped number of each kind stays in
 * memory until `fill` copies them out.
 */
#include "trevanta/review/attention_list.h"

#include "common/text.h"

namespace trevanta {

AttentionList::AttentionList(common::LineSink& csv) : csv_(csv) { csv_.line(kAttentionHeader); }

void AttentionList::add(const AttentionItem& item) {
  const auto k = static_cast<size_t>(item.kind);
  ++counts_[k];
  if (shown_[k].size() < kShownAttention) shown_[k].push_back(item);
  record_.clear();
  // `line` is a named local because the record reads a view into it; 0 or less leaves the cell
  // empty.
  const common::DecimalText line(item.line);
  appendCsvRecord(record_, {attentionKindText(item.kind), item.place,
                            item.line > 0 ? line.view() : std::string_view(), item.text, item.why});
  csv_.line(record_);
}

void AttentionList::fill(ReportData& data) const {
  data.attention.clear();
  for (size_t k = 0; k < shown_.size(); ++k) {
    data.attention.insert(data.attention.end(), shown_[k].begin(), shown_[k].end());
    data.attentionCounts[k] = counts_[k];
  }
}

}  // namespace trevanta
