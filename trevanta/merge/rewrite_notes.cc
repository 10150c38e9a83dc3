#include "trevanta/merge/rewrite_notes.h"

#include <cstring>
#include <type_traits>

namespace trevanta {
namespace {

// A batch holds one block a line: the line ('L', its number, the length of
// the line as read, that text), its notes ('N', the kind, the lengths of
// before, after and why, their texts; an empty after for a reference left
// as written), where the place changes the place ('P', the lengths of
// place and group, their texts), and its end ('E').
constexpr char kLine = 'L';
constexpr char kNote = 'N';
constexpr char kPlace = 'P';
constexpr char kEnd = 'E';

// Lines are handed to the sink's thread this many bytes at a time: every
// hand-over wakes that thread with a call to the system. In two series on
// the 100 MB benchmark project the merge took 13 and 17 ms less with
// batches of 1 MiB than with 256 KiB; later, longer series could not tell
// 16 KiB, 64 KiB and 1 MiB apart. Three batches stay in use, so the
// memory taken is the same for a project of any size.
constexpr size_t kBatchBytes = size_t{1} << 20;
// Each batch has room for that and a few lines more from the start, so
// that it is not made again as it fills.
constexpr size_t kBatchRoom = kBatchBytes + (size_t{64} << 10);

template <typename Number>
requires std::is_arithmetic_v<Number>
char* put(char* out, Number number) {
  std::memcpy(out, &number, sizeof number);
  return out + sizeof number;
}

char* put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

uint32_t lengthOf(std::string_view text) { return static_cast<uint32_t>(text.size()); }

// Reads a batch back from its front.
struct Reader {
  std::string_view rest;

  char tag() {
    const char tag = rest.front();
    rest.remove_prefix(1);
    return tag;
  }
  template <typename Number>
  Number number() {
    Number number;
    std::memcpy(&number, rest.data(), sizeof number);
    rest.remove_prefix(sizeof number);
    return number;
  }
  std::string_view text(uint32_t size) {
    const std::string_view text = rest.substr(0, size);
    rest.remove_prefix(size);
    return text;
  }
};

}  // namespace

RewriteNotes::RewriteNotes(RelocationSink& sink)
    : keepLines_(sink.readsLines()),
      observer_([this](RewriteKind kind, std::string_view before, std::string_view after,
                       std::string_view why) { note(kind, before, after, why); }),
      teller_(sink),
      worker_([this](std::string_view batch) { teller_.tell(batch); }) {
  batch_.reserve(kBatchRoom);
}

void RewriteNotes::beginLine(int64_t lineNumber, std::string_view original) {
  lineStart_ = batch_.size();
  noted_ = false;
  if (!keepLines_) original = {};
  char* out = batch_.extend(1 + sizeof lineNumber + sizeof(uint32_t) + original.size());
  *out++ = kLine;
  out = put(out, lineNumber);
  out = put(out, lengthOf(original));
  put(out, original);
}

void RewriteNotes::note(RewriteKind kind, std::string_view before, std::string_view after,
                        std::string_view why) {
  noted_ = true;
  char* out = batch_.extend(2 + 3 * sizeof(uint32_t) + before.size() + after.size() + why.size());
  *out++ = kNote;
  *out++ = static_cast<char>(kind);
  out = put(out, lengthOf(before));
  out = put(out, lengthOf(after));
  out = put(out, lengthOf(why));
  out = put(out, before);
  out = put(out, after);
  put(out, why);
}

void RewriteNotes::place(std::string_view place, std::string_view group) {
  char* out = batch_.extend(1 + 2 * sizeof(uint32_t) + place.size() + group.size());
  *out++ = kPlace;
  out = put(out, lengthOf(place));
  out = put(out, lengthOf(group));
  out = put(out, place);
  put(out, group);
}

void RewriteNotes::endLine(bool written) {
  if (!written || !noted_) {
    batch_.truncate(lineStart_);
    return;
  }
  *batch_.extend(1) = kEnd;
  if (batch_.size() < kBatchBytes) return;
  worker_.submit(batch_);
  batch_.reserve(kBatchRoom);
}

void RewriteNotes::finish() { worker_.finish(batch_); }

void RewriteNotes::Teller::tell(std::string_view batch) {
  Reader in{batch};
  while (!in.rest.empty()) {
    in.tag();  // the line
    const auto lineNumber = in.number<int64_t>();
    const std::string_view original = in.text(in.number<uint32_t>());
    notes_.clear();
    for (char tag = in.tag(); tag != kEnd; tag = in.tag()) {
      if (tag == kPlace) {
        const auto placeSize = in.number<uint32_t>();
        const auto groupSize = in.number<uint32_t>();
        place_.assign(in.text(placeSize));
        group_.assign(in.text(groupSize));
        continue;
      }
      const auto kind = static_cast<RewriteKind>(in.number<char>());
      const auto beforeSize = in.number<uint32_t>();
      const auto afterSize = in.number<uint32_t>();
      const auto whySize = in.number<uint32_t>();
      const std::string_view before = in.text(beforeSize);
      const std::string_view after = in.text(afterSize);
      notes_.push_back({kind, before, after, in.text(whySize)});
    }
    for (const Note& note : notes_) {
      if (note.after.empty()) {
        sink_.leftAsWritten({lineNumber, note.before, note.why, place_});
      } else {
        sink_.relocated({lineNumber, original, note.before, note.after, note.kind, place_, group_});
      }
    }
  }
}

}  // namespace trevanta
