// Where whole lines go: the console, a text file, both, or a test's capture.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace common {

class LineSink {
 public:
  virtual ~LineSink() = default;
  /// Writes `text` followed by CR LF.
  virtual void line(std::string_view text) = 0;
  /// Writes the parts one after the other, followed by CR LF: one line.
  virtual void lineOf(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (std::string_view part : parts) text.append(part);
    line(text);
  }
};

/// Writes every line to two sinks, `first` first: the console and a file.
class TeeSink : public LineSink {
 public:
  TeeSink(LineSink& first, LineSink& second) : first_(first), second_(second) {}
  void line(std::string_view text) override {
    first_.line(text);
    second_.line(text);
  }

 private:
  LineSink& first_;
  LineSink& second_;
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
