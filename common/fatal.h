// How a run ends early. Both programs run as a library called from a thin
// main; a failure deep in a step ends the run by throwing one of these to
// the run's top level, which reports, flushes the open files and returns the
// exit status, so a test can run many conversions in one process.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace common {

enum class FatalKind { OutOfBounds, FileNotFound, FileIO, FileInUse };

/// An unexpected failure: a table index beyond its bound or a file error.
/// Reported as "FATAL: <kind>: <where>" with exit status 2.
class FatalError : public std::runtime_error {
 public:
  FatalError(FatalKind kind, const std::string& where);
  FatalKind kind() const { return kind_; }
  /// The console line of the report.
  std::string report() const { return what(); }

 private:
  FatalKind kind_;
};

[[noreturn]] void fatal(FatalKind kind, const std::string& where);

/// The console line of the fatal report for `failure`, whatever was thrown:
/// a FatalError's own report; a file system error as a file I/O error with
/// its path and reason; a failed allocation as "FATAL: out of memory"; any
/// other as "FATAL: unexpected error: " and its text.
std::string fatalReport(std::exception_ptr failure);

/// Ends the run with the fatal report that another program holds the file
/// named `name` open, so that the run can neither write nor move it.
[[noreturn]] void fatalInUse(const std::string& name);

/// The run ends with `status` after its messages were printed (and the key
/// wait, where there is one, was done).
struct RunEnded {
  int status;
};

[[noreturn]] inline void endRun(int status) { throw RunEnded{status}; }

constexpr int kFatalStatus = 2;

}  // namespace common
