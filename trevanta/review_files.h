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
#include "trevanta/model/type_table.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/review/attention_list.h"
#include "trevanta/review/finding.h"
#include "trevanta/review/io_list.h"
#include "trevanta/review/layout_check.h"
#include "trevanta/review/report.h"
#include "trevanta/review/rewrite_log.h"
#include "trevanta/review/wiring_check.h"
#include "trevanta/work_files.h"

namespace trevanta {

inline constexpr const char* kReviewReportFile = "conversion_report.html";
inline constexpr const char* kRelocationsFile = "relocations.csv";
inline constexpr const char* kAttentionFile = "attention.csv";
inline constexpr const char* kIoListFile = "io_list.csv";

/// Takes the merge's rewrites into the CSV and its counts and the I/O
/// list's, the references left as written into `attention` as they come,
/// and passes everything on to `next` and `more` when given (the wiring
/// check, a test's recorder).
class ReviewRecorder final : public RelocationSink {
 public:
  ReviewRecorder(common::LineSink& csv, AttentionList& attention, RelocationSink* next,
                 RelocationSink* more = nullptr)
      : log_(csv), attention_(attention), next_{next, more} {}

  void relocated(const Relocation& relocation) override;
  void leftAsWritten(const UnresolvedReference& reference) override;
  bool readsLines() const override;

  const RewriteLog& rewrites() const { return log_; }
  const IoTally& ioTally() const { return tally_; }

 private:
  RewriteLog log_;
  AttentionList& attention_;
  IoTally tally_;
  RelocationSink* next_[2];
};

/// What the checks of the finished conversion found.
struct ReviewChecks {
  Findings layout;                    // the layout check's
  std::vector<WiringFinding> wiring;  // the wiring check's
  int32_t locatedOffset = 0;          // 1 with -OFFSET: the generated variables lie one higher
};

/// What the report shows, from the finished conversion: `remarks` holds
/// what the run's steps found, `checks` what the checks found, `merged`
/// what the merge found a place for. Every item that needs attention goes
/// to `attention` (after the references left as written that the recorder
/// gave it), by kind; the report gets the first of each kind and the
/// counts. A wiring finding on a module that the report already names as
/// not served by its device is not listed again.
ReportData gatherReviewReport(const std::string& archive, const Plant& plant,
                              const RegisterMap& registers, const ReviewRecorder& recorder,
                              const Remarks& remarks, const ReviewChecks& checks,
                              const MergeOutcome& merged, AttentionList& attention);

/// The topological addresses of the modules of the DIO drops that their
/// device is not configured for: a module whose slot of the node
/// configuration a later module of its drop takes (the same slot of rack
/// 2), and a module with input or output bytes whose module identifier is 0
/// after the catalog lookup.
std::vector<std::string> modulesNotServed(const Plant& plant);

/// Starts the layout check on a thread of its own, so that it runs beside
/// the merge: it reads the generated sources and the partial restore files
/// of `folder` and takes the owners of their words from `registers`, in
/// register-list numbers (the generated addresses less `locatedOffset`).
/// None of them may change until its findings are taken.
std::future<Findings> startLayoutCheck(const WorkFolder& folder, const RegisterMap& registers,
                                       int32_t locatedOffset);

/// The reader of the project's own %MW words in the converted project's
/// lines: it holds them against the generated located variables of the
/// variables source of `folder` (in register-list numbers, the addresses
/// less `locatedOffset`), and sizes the project's located variables by
/// their type texts with `types`, the project's data types (a copy of the
/// run's: the sizing may add to it), which must outlive the reader.
ProjectWordsReader projectWordsReader(const WorkFolder& folder, int32_t locatedOffset,
                                      TypeTable& types);

/// Starts reading, on a thread of its own, the facts of the wiring check
/// that the run wrote before the merge: what the generated input and output
/// sections of `folder` write and read, and the addresses of the modules of
/// the DIO drops in the I/O configuration of its project, which the merge
/// is about to read. The MAST task's list and the sections come from the
/// converted project as it is written.
std::future<WiringFacts> startWiringFacts(const WorkFolder& folder);

/// Writes the review report (kReviewReportFile) to `page` and the I/O list
/// (kIoListFile) to `ioList`, from the same as gatherReviewReport, with
/// `trace` at the page's top.
void writeConversionReport(common::LineSink& page, common::LineSink& ioList,
                           const std::string& archive, const Plant& plant,
                           const RegisterMap& registers, const ReviewRecorder& recorder,
                           const Remarks& remarks, const ReviewChecks& checks,
                           const MergeOutcome& merged, AttentionList& attention,
                           TraceData trace = {});

}  // namespace trevanta
