// The plant as the project configures it: the Quantum buses with their
// drops, racks and modules, the Modbus Plus heads, the DIO drops and the
// modules in their racks, the QDIO racks of each head and the CPU's address
// spaces. The first pass fills the buses, the extraction the heads, drops
// and modules; the later steps add what they plan for them.
#pragma once

#include <cstdint>
#include <string>

#include "common/fixed_table.h"
#include "trevanta/model/qdio_types.h"

namespace trevanta {

/// The sizes of the CPU's address spaces, as its configuration gives them.
struct AddressSpaces {
  int32_t totalNum0x = 0;
  int32_t totalNum1x = 0;
  int32_t totalNum3x = 0;
  int32_t totalNum4x = 0;  // %MW registers: also the top of the register map
};

/// "CPU address spaces:  0x = 1-" ... the four sizes.
std::string addressSpacesText(const AddressSpaces& spaces);

/// The Modbus Plus heads: head 0 is the CPU's own port, heads 1 ..
/// `nomCount` the NOM modules in the order of the project. A project may
/// have more NOM modules than the table holds: a loop over the heads then
/// ends the run with the fatal report.
struct HeadTable : common::FixedTable<NomHead, kMaxHead> {
  HeadTable() : FixedTable("NOMhead") {}

  /// The first head 0 .. nomCount whose slot `position` is `slot` (a rack's
  /// `headSlotLocation`); head 0 when none is.
  int32_t findBySlot(int32_t slot) const;

  int32_t nomCount = 0;
};

/// The DIO drop records and the module records of their racks, numbered
/// from 1 in the order of extraction.
using DioDropTable = common::CountedTable<DioDrop, kMaxDioDrop>;
using ModuleTable = common::CountedTable<Module, kMaxModule>;

/// The rack lookup's answer when the head has no rack at that node.
constexpr int32_t kNoRack = 9999;

struct Plant {
  /// The first rack 1 .. count of head `head` whose record names the head's
  /// slot and Modbus Plus node `node`; kNoRack when there is none.
  int32_t findRack(int32_t head, int32_t node) const;

  common::FixedTable<QuantumBus, kMaxBus> buses{"qbus"};
  HeadTable heads;
  common::FixedTable<std::string, kMaxSlot> slotLabels{"slotLabel"};  // "CPU", "NOM(k)"
  DioDropTable dioDrops{"DIOdrop"};
  ModuleTable modules{"module"};
  common::FixedTable<HeadRacks, kMaxHead> racks{"racks"};  // QDIO racks of each head
  AddressSpaces addressSpaces;
};

/// The rack of a module's topological address "\bus.drop\rack.slot": the
/// digits after its last backslash; 0 when it has none.
int64_t rackOf(const Module& module);

/// The label of head `h` as the notes and the review give it: its slot's
/// label in the local rack, else "CPU" for head 0 and "NOM(h)".
std::string headLabel(const Plant& plant, int32_t h);

/// The first module record after module record `m` of the same DIO drop
/// record and slot position (slot s of rack 2 after slot s of rack 1): it
/// takes m's slot of the drop's node configuration, so that m gets no
/// device entry and no section code. 0 when there is none.
int32_t moduleTakingSlot(const ModuleTable& modules, int32_t m);

/// Where a module of a DIO drop stands, by the drop number of its DIO drop
/// record: "DIO drop 5 rack 1 slot 3".
std::string modulePlace(const Plant& plant, const Module& module);

/// What a module that its device does not serve loses, in its own
/// directions: "its inputs are never written", "the program's outputs never
/// reach it", or both.
std::string lostDirections(const Module& module);

}  // namespace trevanta
