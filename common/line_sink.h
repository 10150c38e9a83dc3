// Where whole lines go: the console, a text file, or a test's capture.
#pragma once

#include <string>
#include <string_view>

namespace common {

class LineSink {
 public:
  virtual ~LineSink() = default;
  /// Writes `text` followed by CR LF.
  virtual void line(std::string_view text) = 0;
};

/// Collects the lines with their CR LF ends, for tests and in-memory use.
class StringSink : public LineSink {
 public:
  void line(std::string_view text) override {
    text_.append(text);
    text_.append("\r\n");
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace common
