// Record types of the Quantum structure, of the Modbus Plus heads, of the
// Quantum DIO drops and of the modules in their racks. Every table is a
// common::FixedTable: an index beyond its bound ends the run with the fatal
// report. Word counts and block positions are sums of numbers from the
// project, and flag words are products of them: they are 64-bit, so that
// they are exact for any project values; the layout and the register map
// then decide what fits.
#pragma once

#include <cstdint>
#include <string>

#include "common/fixed_table.h"
#include "trevanta/model/peercop_types.h"

namespace trevanta {

/// Highest head number: head 0 is the CPU's own Modbus Plus port, heads 1
/// to 6 are NOM modules in the CPU's rack.
constexpr int kMaxHead = 6;

/// Bounds of the Quantum structure: buses, drops per bus, racks per drop,
/// slots per rack, parameter words per module.
constexpr int kMaxBus = 10;
constexpr int kMaxDrop = 64;
constexpr int kMaxRack = 2;
constexpr int kMaxSlot = 16;
constexpr int kMaxParamWords = 55;

/// Highest DIO drop record and highest module record.
constexpr int kMaxDioDrop = 255;
constexpr int kMaxModule = 1000;

/// The part number the project gives every Modbus Plus option module, and
/// the one it gives every Quantum DIO drop adapter.
inline constexpr const char* kNomPartNumber = "140NOM2XX00";
inline constexpr const char* kCraPartNumber = "140CRA21XX0";

/// Bus types the converter acts on.
inline constexpr const char* kLocalBus = "Local Quantum Bus";
inline constexpr const char* kDioBus = "DIO bus";

/// The words that `bytes` bytes of module data take: (bytes + 1) / 2,
/// rounded toward zero.
inline int32_t wordsOf(int32_t bytes) { return static_cast<int32_t>((int64_t{bytes} + 1) / 2); }

/// One module in a rack (a slot whose `partNumber` is empty is empty).
struct QuantumSlot {
  std::string family;
  std::string partNumber;
  std::string vendorName;
  std::string version;
  std::string topoAddress;
  int32_t position = 0;
  int32_t interruptModule = 0;
  int32_t fHoldLast = 0;
  int32_t inputRefOffset = 0;
  int32_t outputRefOffset = 0;
  int32_t inputIsRegister = 0;   // 1: the inputs are bits
  int32_t outputIsRegister = 0;  // 1: the outputs are bits
  int32_t conversionModeInput = 0;
  int32_t conversionModeOutput = 0;
  int32_t quantumTask = 0;
  int32_t lengthOfModParamWords = 0;
  common::FixedTable<int32_t, kMaxParamWords> parameterWords{"parameterWords"};
  int32_t inputFormatDPM = 0;
  int32_t inputFormatSimple = 0;
  int32_t outputFormatDPM = 0;
  int32_t outputFormatSimple = 0;
  int32_t inputNumber = 0;   // input bytes
  int32_t outputNumber = 0;  // output bytes
  int32_t moduleID = 0;
  std::string description;
  std::string plcInputsStart;
  std::string plcInputsStop;
  std::string plcOutputsStart;
  std::string plcOutputsStop;
  int32_t catalogIndex = 0;  // catalog row found, -1 when none
  int64_t line = 0;          // the project's line that names its part number
  // Word position of the module's data inside its drop's blocks; the block
  // layout later turns them into absolute %MW numbers.
  int64_t blockInputStart = 0;
  int64_t blockOutputStart = 0;
  int32_t blockInputCount = 0;
  int32_t blockOutputCount = 0;
};

/// One rack of a drop, indexed by its `position` (a rack whose `partNumber`
/// is empty does not exist).
struct QuantumRack {
  std::string partNumber;
  std::string family;
  common::FixedTable<QuantumSlot, kMaxSlot> slot{"slot"};
};

/// One drop of a bus, indexed by its `dropNumber`.
struct QuantumDrop {
  int32_t dropType = 0;
  int32_t paramRWforDIO = 0;
  int32_t holdUpTime = 0;
  int32_t headSlotLocation = 0;
  int32_t startAddressStatus = 0;
  std::string partNumber;
  std::string family;
  std::string version;
  std::string topoAddress;
  int32_t position = 0;
  int64_t blockInputWordCount = 0;
  int64_t blockOutputWordCount = 0;
  int64_t blockInputStart = 0;
  int64_t blockOutputStart = 0;
  common::FixedTable<QuantumRack, kMaxRack> rack{"rack"};
};

/// One bus of the I/O configuration, indexed by its `busNumber`.
struct QuantumBus {
  std::string busType;
  int32_t headSlotLocation = 0;  // slot of the serving head in the local rack
  std::string partNumber;
  std::string version;
  std::string topoAddress;
  int32_t position = 0;
  int64_t inputWordCount = 0;
  int64_t outputWordCount = 0;
  int64_t blockInputWordCount = 0;
  int64_t blockOutputWordCount = 0;
  int64_t blockInputStart = 0;
  int64_t blockOutputStart = 0;
  int64_t blockHealthStart = 0;
  common::SparseTable<QuantumDrop, kMaxDrop> drop{"drop"};  // the drops the project has
};

/// Where an address of a head came from: the command line gave it, or the
/// operator typed it at a prompt; none while the head has no address.
enum class AddressSource { None, CommandLine, Prompt };

/// One Modbus Plus head and the HVX6 device that replaces it. A head exists
/// when its `family` is not empty.
struct NomHead {
  std::string family;
  std::string partNumber;
  std::string vendorName;
  std::string version;
  std::string topoAddress;
  int32_t position = 0;   // slot of the head module in the local rack
  std::string hvx6Ip;     // the replacing device's IP address
  int32_t hvx6Drop = 0;   // the replacing device's Modbus Plus node
  std::string headIp;     // the M580 CPU's IP address
  int32_t headIndex = 0;  // the M580 CPU's Modbus/TCP index
  AddressSource hvx6IpSource = AddressSource::None;
  AddressSource hvx6DropSource = AddressSource::None;
  AddressSource headIpSource = AddressSource::None;
  int64_t healthBlockStart = 0;
  // The Peer Cop configuration of the head's Modbus Plus network.
  std::string name;
  std::string comment;
  common::FixedTable<PeerCopEntry, kMaxNode> specificIn{"SpecificIn"};
  common::FixedTable<PeerCopEntry, kMaxNode> specificOut{"SpecificOut"};
  common::FixedTable<GlobalInputNode, kMaxNode> globalIn{"GlobalIn"};
  PeerCopEntry globalOut;
  int32_t timeValue = 0;
  int32_t inputFallBackMode = 0;
  // Words of each kind of data and where the layout puts them.
  int64_t specificInBlockCount = 0;
  int64_t specificOutBlockCount = 0;
  int64_t specificInBlockStart = 0;
  int64_t specificOutBlockStart = 0;
  int64_t globalInBlockCount = 0;
  int64_t globalOutBlockCount = 0;
  int64_t globalInBlockStart = 0;
  int64_t globalOutBlockStart = 0;
  int64_t dioInBlockCount = 0;   // DIO input words of the head's drops
  int64_t dioOutBlockCount = 0;  // DIO output words of the head's drops
  int64_t dioInBlockStart = 0;
  int64_t dioOutBlockStart = 0;
  int32_t maintainInputs = 0;
};

/// One Quantum DIO drop served by a head (rack 1 of a drop on a DIO bus).
struct DioDrop {
  int32_t dropNumber = 0;  // also the drop's Modbus Plus node
  int32_t dropType = 0;
  int32_t paramRWforDIO = 0;
  int32_t holdUpTime = 0;
  int32_t headSlotLocation = 0;
  int32_t startAddressStatus = 0;
  std::string family;
  std::string partNumber;
  std::string hvx6Ip;
  int32_t hvx6Drop = 0;
  std::string headIp;
  int32_t headIndex = 0;
  int64_t healthBlockStart = 0;
  int64_t dioInBlockStart = 0;
  int64_t dioOutBlockStart = 0;
  int32_t rowValue = 0;
  int64_t inBlockCount = 0;
  int64_t outBlockCount = 0;
};

/// One module in the racks of the DIO drops.
struct Module {
  std::string family;
  std::string partNumber;
  std::string fullPartNumber;  // never filled
  std::string description;
  int32_t catalogIndex = 0;
  std::string vendorName;
  std::string version;
  std::string topoAddress;
  int32_t position = 0;
  int32_t interruptModule = 0;  // never filled
  int32_t fHoldLast = 0;        // never filled
  int32_t inputRefOffset = 0;
  int32_t outputRefOffset = 0;
  int32_t inputIsRegister = 0;
  int32_t outputIsRegister = 0;
  int32_t conversionModeInput = 0;   // never filled
  int32_t conversionModeOutput = 0;  // never filled
  int32_t quantumTask = 0;
  int32_t lengthOfModParamWords = 0;
  common::FixedTable<int32_t, kMaxParamWords> parameterWords{"parameterwords"};
  int32_t dioDropNumber = 0;
  int32_t dioDropRecord = 0;  // the DIO drop record of its drop; 0 for none
  int64_t line = 0;           // the project's line that names its part number
  int32_t inputFormatDPM = 0;
  int32_t inputFormatSimple = 0;
  int32_t outputFormatDPM = 0;
  int32_t outputFormatSimple = 0;
  int32_t inputNumber = 0;
  int32_t outputNumber = 0;
  int32_t moduleID = 0;
  int32_t dioInBlockCount = 0;
  int32_t dioOutBlockCount = 0;
  int64_t dioInBlockStart = 0;   // position inside the drop's input block
  int64_t dioOutBlockStart = 0;  // position inside the drop's output block
};

}  // namespace trevanta

namespace trevanta {

/// Bounds of the QDIO rack records: racks of one head, configuration words
/// of one module.
constexpr int kMaxNodeConfig = 150;
constexpr int kMaxConfigWords = 51;
constexpr int kMaxRackSlot = 16;

/// One slot of a QDIO rack as the HVX6 device sees it.
struct QdioSlot {
  std::string partNumber;
  std::string description;
  int32_t moduleID = 0;
  int32_t inByteCount = 0;
  int32_t outByteCount = 0;
  int64_t inFlags = 0;   // 8 DPM, 16 interrupt, 32 simple, 64 BCD, 128 coil
  int64_t outFlags = 0;  // 8 DPM, 16 hold, 32 simple, 64 BCD, 128 coil
  int32_t inStart = 0;
  int32_t outStart = 0;
  int32_t configCount = 0;
  common::FixedTable<int32_t, kMaxConfigWords> configInt{"ConfigINT"};
  int32_t inBpStart = 0;
  int32_t outBpStart = 0;
  int64_t dioInBlockStart = 0;  // word position inside the rack's blocks
  int32_t dioInBlockCount = 0;
  int64_t dioOutBlockStart = 0;
  int32_t dioOutBlockCount = 0;
};

/// The configuration of one QDIO rack for the HVX6 device that polls it.
struct NodeConfig {
  std::string hvx6Ip;
  int32_t hvx6Drop = 0;
  std::string outboundRoute;
  std::string headIp;
  int32_t headIndex = 0;
  int32_t headSlotLocation = 0;
  int32_t targetDrop = 0;  // the rack's drop number, also its Modbus Plus node
  int32_t holdup = 0;
  int32_t maintainInputs = 0;
  int64_t healthBlockStart = 0;
  int64_t dioInBlockStart = 0;
  int64_t dioOutBlockStart = 0;
  int64_t dioInBlockCount = 0;
  int64_t dioOutBlockCount = 0;
  int32_t rowValue = 0;
  common::FixedTable<QdioSlot, kMaxRackSlot> slot{"Slot"};
};

/// Whether the rack's configuration block describes a slot: one whose
/// module has a module identifier (after the catalog's completion) and
/// input or output bytes. The device serves no other slot, so no section
/// code copies its data.
inline bool isConfiguredSlot(int32_t moduleID, int32_t inBytes, int32_t outBytes) {
  return moduleID > 0 && (inBytes > 0 || outBytes > 0);
}

/// A module of a DIO drop with data that the device is not configured for:
/// input or output bytes but no module identifier, as the catalog's
/// generic entries have.
inline bool isUnconfiguredModule(const Module& module) {
  return (module.inputNumber > 0 || module.outputNumber > 0) &&
         !isConfiguredSlot(module.moduleID, module.inputNumber, module.outputNumber);
}

/// The QDIO racks of one head, numbered from 1 in the order of its DIO
/// drops: racks 1 .. count() are configured. Every head keeps its own, so a
/// rack can be found again later whichever head serves it.
class HeadRacks : public common::SparseTable<NodeConfig, kMaxNodeConfig> {
 public:
  HeadRacks() : SparseTable("nodeconfig") {}

  /// Counts the next rack and returns its record.
  NodeConfig& add() {
    ++count_;
    return (*this)[count_];
  }
  int32_t count() const { return count_; }

 private:
  int32_t count_ = 0;
};

}  // namespace trevanta
