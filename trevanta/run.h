// One conversion: the state that passes between the phases, owned by the
// run and handed to every phase by reference, and the phases in order.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/fixed_table.h"
#include "common/textfile.h"
#include "trevanta/model/qdio_types.h"
#include "trevanta/revision.h"
#include "trevanta/scan/scanner.h"

namespace trevanta {

/// The names derived from the archive token. Printed names keep the
/// operator's spelling (upper case, backslashes, backticks before blanks).
struct RunNames {
  std::string filetoopen;
  std::string zeffextension;
  std::string zeffilename;
  std::string zeffilepath;
  std::string orig_zeffilename;
  std::string powershellname;
  std::string powershellpath;
};

/// Splits `filetoopen` into the run names; "\" and "/" both separate folders.
RunNames splitRunNames(const std::string& filetoopen);

struct Conversion {
  explicit Conversion(common::Console& out) : console(out) {}

  /// The full printed name of a working file.
  std::string fullName(std::string_view file) const { return names.powershellpath + std::string(file); }
  /// Where a working file is on this host.
  std::filesystem::path hostFile(std::string_view file) const;

  common::Console& console;
  RunNames names;
  std::string optionValue;  // what the last matching option left after its name
  int32_t locatedOffset = 0;

  ScanRecord scan;
  common::FixedTable<NomHead, kMaxHead> NOMhead{"NOMhead"};

  common::LineReader project;  // file 1: unitpro.xef during a pass
  common::OutFile notes;       // file 2: convertnotes.txt
  common::OutFile aux;         // file 3: one auxiliary file at a time
  common::OutFile modified;    // file 4: m_unitpro.xef
};

/// Writes `text` to the console when `echo` is 1, then always to `file`.
void PRINTBOTH(Conversion& run, std::string_view text, common::LineSink& file, int echo);

/// Runs one conversion with the command line `args` (without the program
/// name) and returns the exit status.
int runConversion(common::Console& console, const std::vector<std::string>& args);

}  // namespace trevanta
