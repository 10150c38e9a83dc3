// The archive steps of Windows: the command lines of the run are started
// through the command interpreter (cmd.exe /c, as std::system does) and
// waited for, one at a time.
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "trevanta/archive_commands.h"

namespace trevanta {

std::unique_ptr<ArchiveSteps> makeHostArchiveSteps() {
  return std::make_unique<CommandArchiveSteps>([](const std::string& line) {
    // What the run printed stands before what the command prints.
    std::cout.flush();
    std::fflush(nullptr);
    [[maybe_unused]] const int status = std::system(line.c_str());
  });
}

}  // namespace trevanta
