// The review of a conversion for the engineer who checks it: every rewrite
// goes to "relocations.csv" while the merge runs, and once the reports are
// written, "conversion_report.html" gathers what needs attention, the new
// %MW layout, each head with its device and DIO drops, and the rewrite
// counts, from the plant, the register map and a check of the layout.
#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "common/line_sink.h"
#include "trevanta/merge/project_merge.h"
#include "trevanta/merge/relocation.h"
#include "trevanta/model/plant.h"
#include "trevanta/model/remarks.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/review/finding.h"
#include "trevanta/review/report.h"
#include "trevanta/review/rewrite_log.h"
#include "trevanta/work_files.h"

namespace trevanta {

inline constexpr const char* kReviewReportFile = "conversion_report.html";
inline constexpr const char* kRelocationsFile = "relocations.csv";

/// References left as written that the report lists; more are counted.
constexpr size_t kListedUnresolved = 1000;

/// Takes the merge's rewrites into the CSV and its counts, keeps the
/// references left as written, and passes everything on to `next` when
/// given.
class ReviewRecorder final : public RelocationSink {
 public:
  ReviewRecorder(common::LineSink& csv, RelocationSink* next) : log_(csv), next_(next) {}

  void relocated(const Relocation& relocation) override;
  void leftAsWritten(const UnresolvedReference& reference) override;
  bool readsLines() const override { return next_ != nullptr && next_->readsLines(); }

  const RewriteLog& rewrites() const { return log_; }
  const std::vector<AttentionItem>& unresolved() const { return unresolved_; }
  int64_t unresolvedNotListed() const { return notListed_; }

 private:
  RewriteLog log_;
  RelocationSink* next_;
  std::vector<AttentionItem> unresolved_;
  int64_t notListed_ = 0;
};

/// What the report shows, from the finished conversion: `remarks` holds
/// what the run's steps found, `layout` the findings of the layout check,
/// `merged` what the merge found a place for.
ReportData gatherReviewReport(const std::string& archive, const Plant& plant,
                              const RegisterMap& registers, const ReviewRecorder& recorder,
                              const Remarks& remarks, const Findings& layout,
                              const MergeOutcome& merged);

/// Starts the layout check on a thread of its own, so that it runs beside
/// the merge: it reads the generated sources and the partial restore files
/// of `folder` and takes the owners of their words from `registers`. None
/// of them may change until its findings are taken.
std::future<Findings> startLayoutCheck(const WorkFolder& folder, const RegisterMap& registers);

/// Writes the review report (kReviewReportFile) to `page`, from the same as
/// gatherReviewReport.
void writeConversionReport(common::LineSink& page, const std::string& archive, const Plant& plant,
                           const RegisterMap& registers, const ReviewRecorder& recorder,
                           const Remarks& remarks, const Findings& layout,
                           const MergeOutcome& merged);

}  // namespace trevanta
