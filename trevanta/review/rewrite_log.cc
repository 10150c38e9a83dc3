#include "trevanta/review/rewrite_log.h"

#include <charconv>
#include <iterator>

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
  char digits[24];
  const std::string_view number(
      digits, static_cast<size_t>(std::to_chars(std::begin(digits), std::end(digits), line).ptr -
                                  std::begin(digits)));
  if (!csvFieldNeedsQuotes(before) && !csvFieldNeedsQuotes(after)) {
    csv_.lineOf({placeField_, number, ",", before, ",", after});
  } else {
    record_.assign(placeField_);
    record_.append(number);
    record_ += ',';
    appendCsvRecord(record_, {before, after});
    csv_.line(record_);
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
