// The built-in catalog of the Quantum I/O and option modules, and the
// lookups that complete a module of the project from it. The project stores
// part numbers without blanks, the catalog with blanks: comparisons are made
// on the catalog text with its blanks removed against the unchanged project
// text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/fixed_table.h"
#include "trevanta/model/qdio_types.h"

namespace trevanta {

/// Highest catalog index.
constexpr int kMaxCatalog = 255;

/// One catalog row. The flag words: 8 DPM, 32 simple format, 128 coil.
struct CatalogEntry {
  std::string partNumber;  // printed form, with blanks: "140 ACI 030 00"
  std::string description;
  std::string family;
  int32_t moduleID = 0;  // the project's module type identifier; 0 = none
  int32_t inByteCount = 0;
  int32_t inFlags = 0;
  int32_t outByteCount = 0;
  int32_t outFlags = 0;
};

/// The catalog: entry 0 stays empty, the built-in rows are 1 to 82 and
/// `count` is one more than the last row filled (83). It is filled when
/// made and only read afterwards.
struct ModuleCatalog {
  ModuleCatalog();

  /// Appends a row at index `count`; beyond index 255 the run ends with the
  /// fatal report.
  void add(const CatalogEntry& row);

  common::FixedTable<CatalogEntry, kMaxCatalog> entry{"qlist"};
  int32_t count = 1;
};

/// The part number of entry `index` with every blank removed.
std::string compressedPartNumber(const ModuleCatalog& qlist, int32_t index);

/// The first index from 0 whose compressed part number equals `partNumber`
/// byte for byte; -1 when none does. The empty text finds entry 0.
int32_t findByPartNumber(const ModuleCatalog& qlist, std::string_view partNumber);

/// The first index from 0 whose `moduleID` equals `moduleID`; -1 when none
/// does. 0 finds entry 0.
int32_t findByModuleId(const ModuleCatalog& qlist, int32_t moduleID);

/// Completes the module `target` from catalog entry `index`: an empty
/// family, a part number other than the entry's, a zero identifier (with the
/// format flags), zero byte counts, and always the description.
void completeFromCatalog(const ModuleCatalog& qlist, int32_t index, QuantumSlot& target);

}  // namespace trevanta
