// The operator's console. Every line written ends with CR LF, on the console
// as in files. The streams and the terminal flags are fields, so a test can
// drive a run through string streams; the key wait, the bell and the screen
// clearing act only on a real terminal (console_posix.cc, console_win32.cc).
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

/// Opens on the null device each of the standard input, output and error
/// that the program was started without, so that none of the files it opens
/// later takes that place: prompts would read a project's bytes as answers,
/// and console lines would land in a working file. Standard input on the
/// null device reads as end of input. Called first thing in main, before
/// the standard streams are used.
void openMissingStandardFiles();

/// The program's arguments, without its name, as UTF-8: on Windows they are
/// read from the wide command line, so that names outside the ANSI code
/// page arrive whole; on a POSIX host they are `argv` as it is.
std::vector<std::string> programArguments(int argc, char** argv);

/// For its life, the console shows the programs' UTF-8 text as text: on
/// Windows the console's output code page is UTF-8, and the one it had is
/// put back at the end (also when the operator breaks the run off). Output
/// that goes to a file or pipe is the same bytes either way.
class Utf8ConsoleOutput {
 public:
  Utf8ConsoleOutput();
  ~Utf8ConsoleOutput();
  Utf8ConsoleOutput(const Utf8ConsoleOutput&) = delete;
  Utf8ConsoleOutput& operator=(const Utf8ConsoleOutput&) = delete;

 private:
  [[maybe_unused]] unsigned previous_ = 0;  // the code page to put back (Windows); 0: none
};

/// Waits for a key press (on a terminal) and ends the run with status 1:
/// the end of every failure that the operator must see.
[[noreturn]] void endRunAfterKey(Console& console);

}  // namespace common
