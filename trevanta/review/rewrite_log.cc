#include "trevanta/review/rewrite_log.h"

#include <cstring>

#include "common/text.h"

namespace trevanta {

RewriteLog::RewriteLog(common::LineSink& csv) : csv_(csv) { csv_.line(kRelocationsHeader); }

void RewriteLog::add(RewriteKind kind, std::string_view place, std::string_view group, int64_t line,
                     std::string_view before, std::string_view after) {
  // Rewrites come a place at a time: the place's field is made again only
  // when the place changes.
  if (place != place_ || placeField_.empty()) {
    place_.assign(place);
    placeField_.clear();
    appendCsvRecord(placeField_, {place});
    placeField_ += ',';
  }
  // A record is made in place in record_, which only grows: most fields
  // are copied as they are.
  const size_t most =
      placeField_.size() + common::DecimalText::kMostCharacters + before.size() + after.size() + 2;
  if (record_.size() < most) record_.resize(most);
  char* const start = record_.data();
  char* out = start;
  auto put = [&out](std::string_view text) {
    if (text.empty()) return;
    std::memcpy(out, text.data(), text.size());
    out += text.size();
  };
  put(placeField_);
  put(common::DecimalText(line).view());
  *out++ = ',';
  if (csvFieldIsPlain(before) && csvFieldIsPlain(after)) {
    put(before);
    *out++ = ',';
    put(after);
    csv_.line(std::string_view(start, static_cast<size_t>(out - start)));
  } else {
    std::string quoted(start, out);
    appendCsvRecord(quoted, {before, after});
    csv_.line(quoted);
  }
  const auto k = static_cast<size_t>(kind);
  ++counts_[k];
  ++total_;
  // Rewrites come a section at a time: the group of the last one is looked
  // up only when the group changes.
  if (groups_.empty() || groups_[lastGroup_].place != group) {
    auto [at, added] = groupIndex_.try_emplace(std::string(group), groups_.size());
    if (added) groups_.push_back({std::string(group), {}});
    lastGroup_ = at->second;
  }
  ++groups_[lastGroup_].counts[k];
  if (first_.size() < kShownRewrites) {
    first_.push_back({std::string(place), line, std::string(before), std::string(after)});
  }
}

void RewriteLog::fill(ReportData& data) const {
  data.rewriteCounts = counts_;
  data.rewriteTotal = total_;
  data.rewritePlaces = groups_;
  data.firstRewrites = first_;
}

}  // namespace trevanta
