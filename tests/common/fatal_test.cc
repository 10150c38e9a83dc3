// The fatal report of whatever ends a run by being thrown.
#include "common/fatal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <system_error>

namespace common {
namespace {

// Each thrown object is held as an exception_ptr and passed to fatalReport, whose whole text is
// compared. FatalError, filesystem_error and bad_alloc must be told apart before the general
// std::exception wording, which would otherwise take the standard ones too.
TEST(FatalReportTest, EveryExceptionGetsAFatalLine) {
  // The message of an error code differs between platforms, so the expected reports are built from
  // this same code.
  const std::error_code denied = std::make_error_code(std::errc::permission_denied);
  struct Case {
    const char* what;
    std::exception_ptr thrown;
    std::string report;
  };
  // In the file system rows the text given to the constructor, such as "current path", must not
  // show up in the report.
  const Case cases[] = {
      {"a fatal error",
       std::make_exception_ptr(FatalError(FatalKind::FileNotFound, "PLANT\\qbus.txt")),
       "FATAL: file not found: PLANT\\qbus.txt"},
      {"a file system error with its path",
       std::make_exception_ptr(std::filesystem::filesystem_error(
           "directory iterator cannot open directory", std::filesystem::path("PLANT"), denied)),
       "FATAL: file I/O error: PLANT: " + denied.message()},
      {"a file system error without a path",
       std::make_exception_ptr(std::filesystem::filesystem_error("current path", denied)),
       "FATAL: file I/O error: " + denied.message()},
      {"no memory", std::make_exception_ptr(std::bad_alloc()), "FATAL: out of memory"},
      {"any other exception", std::make_exception_ptr(std::logic_error("no such state")),
       "FATAL: unexpected error: no such state"},
      {"something that is no exception", std::make_exception_ptr(42), "FATAL: unexpected error"},
  };
  for (const Case& c : cases) EXPECT_EQ(fatalReport(c.thrown), c.report) << c.what;
}

}  // namespace
}  // namespace common
