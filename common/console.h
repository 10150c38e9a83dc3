// The operator's console. Every line written ends with CR LF, on the console
// as in files. The streams and the terminal flags are fields, so a test can
// drive a run through string streams; the key wait, the bell and the screen
// clearing act only on a real terminal (console_posix.cc, console_win32.cc).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "common/line_sink.h"

namespace common {

class Console : public LineSink {
 public:
  Console(std::ostream& out, std::istream& in, std::ostream& err);

  /// The process's standard streams, with the terminal flags read from them.
  static Console standard();

  /// Writes `text` and CR LF.
  void line(std::string_view text) override;
  /// Writes `text` without a line end (a prompt).
  void write(std::string_view text);
  /// Reads one line of input without its line end; nothing at end of input.
  std::optional<std::string> readLine();

  /// Waits for one key press when input comes from a terminal; otherwise
  /// returns at once.
  void waitKey();
  /// Sounds the bell (1000 Hz, 250 ms) when the error stream is a terminal.
  void bell();
  /// Clears the screen when output goes to a terminal.
  void clearScreen();

  std::ostream& out() { return out_; }

  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  bool errorIsTerminal = false;

 private:
  std::ostream& out_;
  std::istream& in_;
  std::ostream& err_;
};

/// Waits for a key press (on a terminal) and ends the run with status 1:
/// the end of every failure that the operator must see.
[[noreturn]] void endRunAfterKey(Console& console);

}  // namespace common
