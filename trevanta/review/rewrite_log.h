// The rewritten references of a conversion, as the review needs them: each
// one streamed at once as a record of relocations.csv, counted by kind and
// by the section or variable block it stands in, and the first few kept
// for the page. Memory does not grow with the number of rewrites, only with
// the number of sections.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/line_sink.h"
#include "trevanta/review/report.h"

namespace trevanta {

class RewriteLog {
 public:
  /// Writes the CSV's header to `csv`, which then takes one record a rewrite.
  explicit RewriteLog(common::LineSink& csv);

  /// One rewrite: `before` became `after` in line `line` of the project,
  /// within `place` (a section or a variable), counted under `group` (the
  /// section, or the variable block).
  void add(RewriteKind kind, std::string_view place, std::string_view group, int64_t line,
           std::string_view before, std::string_view after);

  /// The counts and the first rewrites, into the report's data.
  void fill(ReportData& data) const;

 private:
  common::LineSink& csv_;
  std::array<int64_t, kRewriteKinds> counts_{};
  int64_t total_ = 0;
  std::vector<PlaceCount> groups_;
  std::unordered_map<std::string, size_t> groupIndex_;
  size_t lastGroup_ = 0;    // the group of the last rewrite
  std::string place_;       // the place of the last rewrite
  std::string placeField_;  // its CSV field and the comma after it
  std::string record_;      // room for the CSV record being made
  std::vector<Rewrite> first_;
};

}  // namespace trevanta
