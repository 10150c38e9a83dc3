// The converter: one conversion of a project archive per invocation.
#include <iostream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/heap.h"
#include "trevanta/run.h"

// Prepares the standard files, the heap and the console, then runs one conversion and returns its
// status; std::cout is flushed while the utf8 object still exists.
int main(int argc, char** argv) {
  common::openMissingStandardFiles();
  common::useOneLargeHeap();
  std::ios::sync_with_stdio(false);
  const common::Utf8ConsoleOutput utf8;
  common::Console console = common::Console::standard();
  const std::vector<std::string> args = common::programArguments(argc, argv);
  const int status = trevanta::runConversion(console, args);
  std::cout.flush();
  return status;
}
