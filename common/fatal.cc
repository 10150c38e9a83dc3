#include "common/fatal.h"

#include <filesystem>
#include <new>

#include "common/host_file.h"

namespace common {
namespace {

const char* kindText(FatalKind kind) {
  switch (kind) {
    case FatalKind::OutOfBounds:
      return "out of bounds array access";
    case FatalKind::FileNotFound:
      return "file not found";
    case FatalKind::FileIO:
      return "file I/O error";
    case FatalKind::FileInUse:
      return "file in use";
  }
  return "error";
}

}  // namespace

FatalError::FatalError(FatalKind kind, const std::string& where)
    : std::runtime_error(std::string("FATAL: ") + kindText(kind) + ": " + where), kind_(kind) {}

void fatal(FatalKind kind, const std::string& where) { throw FatalError(kind, where); }

std::string fatalReport(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const FatalError& error) {
    return error.report();
  } catch (const std::filesystem::filesystem_error& error) {
    std::string where = utf8Of(error.path1());
    if (!where.empty()) where += ": ";
    return FatalError(FatalKind::FileIO, where + error.code().message()).report();
  } catch (const std::bad_alloc&) {
    return "FATAL: out of memory";
  } catch (const std::exception& error) {
    return std::string("FATAL: unexpected error: ") + error.what();
  } catch (...) {
    return "FATAL: unexpected error";
  }
}

void fatalInUse(const std::string& name) {
  fatal(FatalKind::FileInUse, "'" + name + "' is open in another program");
}

}  // namespace common
