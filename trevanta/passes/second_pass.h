// The second pass over the project: every line goes first to the Peer Cop
// and Ethernet checks, then to the variables and program sections checks.
// Both reserve the %MW registers the project already uses; the first also
// stores each Modbus Plus network's Peer Cop data in the head that serves it
// and prints its tables into the notes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/line_sink.h"
#include "common/textfile.h"
#include "trevanta/model/plant.h"
#include "trevanta/model/remarks.h"
#include "trevanta/model/type_table.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/scan/scanner.h"

namespace trevanta {

/// Where the second pass stands in the project. The order counts: the Peer
/// Cop and Ethernet checks see every line from the communication
/// configuration on, the data type checks every line from a data type
/// source on.
enum class SecondPassRegion : int32_t {
  Outside = 0,  // after a region
  Start = 1,    // before the first region
  Communication = 100,
  DdtSource = 200,
  Structure = 201,  // inside the structure of a data type source
  DataBlock = 300,
  Program = 400,
};

/// The second pass: what it writes to (the heads' Peer Cop data, the
/// project's data types, the register map, the remarks for the review) and
/// reports on, the line scanned last, and the state that its two halves
/// share from line to line.
struct SecondPass {
  common::Console& console;
  common::LineSink& notes;
  HeadTable& heads;
  TypeTable& types;
  RegisterMap& registers;
  Remarks& remarks;
  ScanRecord scan{};
  int64_t lineNumber = 0;  // of the line scanned last, from 1

  SecondPassRegion region = SecondPassRegion::Start;  // shared by both halves

  // Peer Cop and Ethernet.
  std::string ethernetName{};  // the current Quantum Ethernet network
  bool headMatched = false;
  int32_t head = 0;         // the head of the current Modbus Plus network
  int64_t inputOffset = 0;  // running offsets inside the head's blocks
  int64_t globalOffset = 0;
  int64_t outputOffset = 0;  // shared by specific outputs and the global output
  int32_t entry = 0;         // node number of the last entry line
  int32_t subField = 0;      // sub-field number inside the current global input node
  bool specificInPrinted = false;
  bool specificOutPrinted = false;
  bool globalInPrinted = false;

  // Variables and program sections.
  std::string ddtName{};
  StructureSize structure{};  // of the current data type, its members so far
};

/// Scans `line` and hands it to the Peer Cop and Ethernet checks, then to
/// the variables and program sections checks.
void readSecondPassLine(SecondPass& pass, std::string_view line);

/// The Peer Cop and Ethernet checks of the line scanned last.
void readPeerCopLine(SecondPass& pass);

/// The variables and program sections checks of the line scanned last,
/// `line`.
void readVariablesLine(SecondPass& pass, std::string_view line);

/// Reads the open `project` to its end, closes it and shows the end-of-pass
/// line.
void readSecondPass(common::LineReader& project, common::Console& console, common::LineSink& notes,
                    HeadTable& heads, TypeTable& types, RegisterMap& registers, Remarks& remarks);

}  // namespace trevanta
