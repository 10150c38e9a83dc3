/*
 * Feeds each project line through one scan and then two checkers, which share a state object that
 * lives for one run.
 */
#include "trevanta/passes/second_pass.h"

namespace trevanta {

void readSecondPassLine(SecondPass& pass, std::string_view line) {
  ++pass.lineNumber;
  scanLine(pass.scan, line);
  // Goes first, so on a "dataBlock" line it still sees the region before readVariablesLine sets
  // DataBlock.
  readPeerCopLine(pass);
  readVariablesLine(pass, line);
}

void readSecondPass(common::LineReader& project, common::Console& console, common::LineSink& notes,
                    HeadTable& heads, TypeTable& types, RegisterMap& registers, Remarks& remarks) {
  SecondPass pass{.console = console,
                  .notes = notes,
                  .heads = heads,
                  .types = types,
                  .registers = registers,
                  .remarks = remarks};
  std::string line;
  while (project.next(line)) readSecondPassLine(pass, line);
  project.close();
  console.line("------------------  Done with second pass --------------------");
}

}  // namespace trevanta
