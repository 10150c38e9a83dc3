// Output held back until it is known that it may be shown: what a step
// prints to the console and writes to a file while an earlier step may
// still fail. Held output comes out in its order when it is released;
// output past a bound releases it at once, so that what is held stays
// bounded, and then goes straight on.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_sink.h"

namespace common {

class HeldOutput : public std::streambuf {
 public:
  /// `allow` runs once, before anything held comes out: it may end the run
  /// (by an exception), and what was held then never comes out. `out` and
  /// `file` take what is held; `file` must be ready once `allow` returned.
  HeldOutput(std::function<void()> allow, std::ostream& out, LineSink& file, size_t bound);

  /// The held console: a stream whose writes are held, and whose write that
  /// releases passes on an exception of `allow`.
  std::ostream& stream() { return stream_; }
  /// The held file's lines.
  LineSink& lines() { return lineSink_; }

  /// Runs `allow` (once) and writes what was held.
  void release();

 protected:
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int_type overflow(int_type c) override;

 private:
  struct Lines : LineSink {
    explicit Lines(HeldOutput& held) : held_(held) {}
    void line(std::string_view text) override { held_.line(text); }
    HeldOutput& held_;
  };

  void line(std::string_view text);
  void grew(size_t bytes);

  std::function<void()> allow_;
  std::ostream& out_;
  LineSink& file_;
  size_t bound_;
  Lines lineSink_;
  std::ostream stream_;
  bool released_ = false;
  size_t held_ = 0;  // bytes held so far
  std::string text_;
  std::vector<std::string> lines_;
};

}  // namespace common
