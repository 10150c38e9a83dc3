#include "common/fatal.h"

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

void fatalInUse(const std::string& name) {
  fatal(FatalKind::FileInUse, "'" + name + "' is open in another program");
}

}  // namespace common
