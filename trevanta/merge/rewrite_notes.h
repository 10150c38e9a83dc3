// The rewrites of the merge's lines on their way to the run's relocation
// sink. The merge's own thread only notes them, line by line, into a batch:
// the line's number (and the line as read, when the sink reads lines), each
// reference rewritten or left as written in it, and the place of the line
// where it changes; a line that is dropped, or that holds no such reference
// after all, is taken back out. Full batches are told to the sink on a
// thread of its own while the merge goes on, so that what the sink makes of
// the rewrites (the review's CSV, its counts) is not the merge's work.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/batch_worker.h"
#include "trevanta/merge/relocation.h"

namespace trevanta {

class RewriteNotes {
 public:
  /// Notes for `sink`, which is then told of them from another thread, one
  /// call at a time and in the order of the lines, until finish() returns.
  /// A line is kept for it only when it reads the lines.
  explicit RewriteNotes(RelocationSink& sink);
  RewriteNotes(const RewriteNotes&) = delete;
  RewriteNotes& operator=(const RewriteNotes&) = delete;

  /// Line `lineNumber` of the project, `original` as read, may hold
  /// references: what the observer is told until endLine() is its.
  void beginLine(int64_t lineNumber, std::string_view original);
  /// Notes every reference it is told of for the line begun last.
  const RelocationObserver& observer() const { return observer_; }
  /// Whether a reference of the line begun last is noted.
  bool noted() const { return noted_; }
  /// The line begun last, and the lines after it until another place is
  /// told, stand in `place`, and their references are counted under
  /// `group`; until a place is told, both are empty.
  void place(std::string_view place, std::string_view group);
  /// The line begun last is done: when it is `written` into the modified
  /// project, its references go to the sink; otherwise they are forgotten.
  void endLine(bool written);

  /// Returns when the sink has been told of every line ended. What the sink
  /// threw (a CSV that cannot be written) comes out here, or at an endLine()
  /// after it.
  void finish();

 private:
  // The bytes that one core's cache takes at a time.
  static constexpr size_t kCacheLine = 64;

  // The sink's side: the notes of a batch told to it. It stands on cache
  // lines of its own: the sink's thread writes its place for nearly every
  // line it tells, and the merge's thread reads the observer beside it for
  // every note. On one line, each of those writes would take the line away
  // from the merge's core.
  class alignas(kCacheLine) Teller {
   public:
    explicit Teller(RelocationSink& sink) : sink_(sink) {}
    void tell(std::string_view batch);

   private:
    struct Note {
      RewriteKind kind;
      std::string_view before;
      std::string_view after;  // empty: left as written
      std::string_view why;
    };
    RelocationSink& sink_;
    std::string place_;
    std::string group_;
    std::vector<Note> notes_;  // of the line being told
  };

  void note(RewriteKind kind, std::string_view before, std::string_view after,
            std::string_view why);

  const bool keepLines_;
  common::Batch batch_;
  size_t lineStart_ = 0;  // where the line begun last stands in the batch
  bool noted_ = false;    // a reference of that line is noted
  const RelocationObserver observer_;
  Teller teller_;
  common::BatchWorker worker_;  // ends before teller_
};

}  // namespace trevanta
