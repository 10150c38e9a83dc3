// The state of one conversion: owned by the run and handed to every phase by
// reference, with the printing that every phase shares.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/fixed_table.h"
#include "common/textfile.h"
#include "trevanta/model/qdio_types.h"
#include "trevanta/model/quantumcards.h"
#include "trevanta/passes/typetable.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/revision.h"
#include "trevanta/run_names.h"
#include "trevanta/scan/scanner.h"

namespace trevanta {

class RelocationSink;

constexpr int kMaxSectionHeaders = 200;

struct Conversion {
  explicit Conversion(common::Console& out) : console(out) {}

  /// The full printed name of a working file.
  std::string fullName(std::string_view file) const {
    return names.powershellPath + std::string(file);
  }
  /// Where a working file is on this host: in `workFolder`, matched
  /// ignoring case.
  std::filesystem::path hostFile(std::string_view file) const;

  common::Console& console;
  RunNames names;
  // The working folder on this host, a subfolder of the archive's folder;
  // set once when the archive is expanded.
  std::filesystem::path workFolder;
  int32_t locatedOffset = 0;

  ScanRecord scan;
  ModuleCatalog qlist;  // filled when the run starts, read-only afterwards
  TypeTable types;      // elementary types at start, the project's own added

  // The Quantum structure, the heads, the DIO drops and their modules.
  common::FixedTable<QuantumBus, kMaxBus> qbus{"qbus"};
  common::FixedTable<NomHead, kMaxHead> NOMhead{"NOMhead"};
  common::FixedTable<std::string, kMaxSlot> slotLabel{"slotLabel"};  // "CPU", "NOM(k)"
  common::FixedTable<DioDrop, kMaxDioDrop> DIOdrop{"DIOdrop"};
  int32_t DIOdropCount = 0;
  common::FixedTable<Module, kMaxModule> module{"module"};
  int32_t moduleCount = 0;
  common::FixedTable<HeadRacks, kMaxHead> racks{"racks"};  // QDIO racks of each head

  // What the I/O configuration pass reads besides the Quantum structure.
  int32_t totalNum0x = 0;  // the CPU's address space sizes
  int32_t totalNum1x = 0;
  int32_t totalNum3x = 0;
  int32_t totalNum4x = 0;  // also the top register of the %MW map
  int32_t NOMcount = 0;    // NOM heads are 1 .. NOMcount
  // Lines the merge rewrites: entry 0 the line before the CPU's part item,
  // entry k the line before the k-th NOM part item, 0 after the last NOM.
  common::FixedTable<int32_t, 10> headItemLine{"headItemLine"};
  // The lines of the CPU's first and second parameter words.
  int32_t cpuParamLine1 = 0;
  int32_t cpuParamLine2 = 0;

  // The %MW register map: the owner of each register (0 = free) and the
  // owner names by owner number (entry 0 unused).
  common::FixedTable<int32_t, kMaxRegister> regUsed{"regUsed"};
  std::vector<std::string> regUsedName{std::string()};
  int32_t regUsedCount = 0;

  // The section header lines that the merge writes into the MAST task's
  // section list: configuration, input and output sections, entries 1..200,
  // each counter the number of lines stored.
  common::FixedTable<std::string, kMaxSectionHeaders> configSectionHeader{"configSectionHeader"};
  int32_t configSectionCount = 0;
  common::FixedTable<std::string, kMaxSectionHeaders> inputSectionHeader{"inputSectionHeader"};
  int32_t inputSectionCount = 0;
  common::FixedTable<std::string, kMaxSectionHeaders> outputSectionHeader{"outputSectionHeader"};
  int32_t outputSectionCount = 0;

  // Told of every topological reference that the merge rewrites, when set
  // by whoever runs the conversion.
  RelocationSink* relocations = nullptr;

  common::LineReader project;  // file 1: unitpro.xef during a pass
  common::OutFile notes;       // file 2: convertnotes.txt
  common::OutFile aux;         // file 3: one auxiliary file at a time
  common::OutFile modified;    // file 4: m_unitpro.xef
};

/// Writes `text` to the console when `echo` is 1, then always to `file`.
void PRINTBOTH(Conversion& run, std::string_view text, common::LineSink& file, int echo);

}  // namespace trevanta
