// The converted project read as the merge writes it, so that the checks
// need not read it again: the MAST task's section list and the sections
// for the wiring check, and the project's own uses of %MW words for the
// layout check. Each line is looked at on the merge's own thread, so the
// readers look at no more of it than they must.
#pragma once

#include <string_view>
#include <utility>

#include "common/line_sink.h"
#include "trevanta/review/layout_check.h"
#include "trevanta/review/wiring_check.h"

namespace trevanta {

/// Writes every line on to `out` and reads it.
class WrittenProject final : public common::LineSink {
 public:
  WrittenProject(common::LineSink& out, ProjectWordsReader words)
      : out_(out), sections_(facts_, true, false), words_(std::move(words)) {}
  void line(std::string_view text) override {
    sections_.readLine(text);
    words_.readLine(text);
    out_.line(text);
  }

  /// The MAST task's section list and the MAST sections written so far.
  WiringFacts& sections() { return facts_; }
  /// The generated variables on the project's own words written so far.
  Findings projectWordFindings() const { return words_.findings(); }

 private:
  common::LineSink& out_;
  WiringFacts facts_;
  ProjectSectionsReader sections_;
  ProjectWordsReader words_;
};

}  // namespace trevanta
