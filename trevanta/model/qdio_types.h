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
  std::string PlcInputsStart;
  std::string PlcInputsStop;
  std::string PlcOutputsStart;
  std::string PlcOutputsStop;
  int32_t qlistentry = 0;  // catalog row found, -1 when none
  // Word position of the module's data inside its drop's blocks; the block
  // layout later turns them into absolute %MW numbers.
  int64_t BlockInputStart = 0;
  int64_t BlockOutputStart = 0;
  int32_t BlockInputCount = 0;
  int32_t BlockOutputCount = 0;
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
  int64_t BlockInputWordCount = 0;
  int64_t BlockOutputWordCount = 0;
  int64_t BlockInputStart = 0;
  int64_t BlockOutputStart = 0;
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
  int64_t InputWordCount = 0;
  int64_t OutputWordCount = 0;
  int64_t BlockInputWordCount = 0;
  int64_t BlockOutputWordCount = 0;
  int64_t BlockInputStart = 0;
  int64_t BlockOutputStart = 0;
  int64_t BlockHealthStart = 0;
  common::SparseTable<QuantumDrop, kMaxDrop> drop{"drop"};  // the drops the project has
};

/// One Modbus Plus head and the HVX6 device that replaces it. A head exists
/// when its `family` is not empty.
struct NomHead {
  std::string family;
  std::string partnumber;
  std::string vendorname;
  std::string version;
  std::string topoaddress;
  int32_t position = 0;    // slot of the head module in the local rack
  std::string HVX6_IP;     // the replacing device's IP address
  int32_t HVX6_Drop = 0;   // the replacing device's Modbus Plus node
  std::string HeadIP;      // the M580 CPU's IP address
  int32_t head_index = 0;  // the M580 CPU's Modbus/TCP index
  int64_t HealthBlockStart = 0;
  // The Peer Cop configuration of the head's Modbus Plus network.
  std::string Name;
  std::string Comment;
  common::FixedTable<PeerCopEntry, kMaxNode> SpecificIn{"SpecificIn"};
  common::FixedTable<PeerCopEntry, kMaxNode> SpecificOut{"SpecificOut"};
  common::FixedTable<GlobalInputNode, kMaxNode> GlobalIn{"GlobalIn"};
  PeerCopEntry GlobalOut;
  int32_t TimeValue = 0;
  int32_t InputFallBackMode = 0;
  // Words of each kind of data and where the layout puts them.
  int64_t SpecificInBlockCount = 0;
  int64_t SpecificOutBlockCount = 0;
  int64_t SpecificInBlockStart = 0;
  int64_t SpecificOutBlockStart = 0;
  int64_t GlobalInBlockCount = 0;
  int64_t GlobalOutBlockCount = 0;
  int64_t GlobalInBlockStart = 0;
  int64_t GlobalOutBlockStart = 0;
  int64_t DioInBlockCount = 0;   // DIO input words of the head's drops
  int64_t DioOutBlockCount = 0;  // DIO output words of the head's drops
  int64_t DioInBlockStart = 0;
  int64_t DioOutBlockStart = 0;
  int32_t MaintainInputs = 0;
};

/// One Quantum DIO drop served by a head (rack 1 of a drop on a DIO bus).
struct DioDrop {
  int32_t dropnumber = 0;  // also the drop's Modbus Plus node
  int32_t droptype = 0;
  int32_t paramRWforDIO = 0;
  int32_t HoldupTime = 0;
  int32_t HeadSlotLocation = 0;
  int32_t StartAddressStatus = 0;
  std::string Family;
  std::string PartNumber;
  std::string HVX6_IP;
  int32_t HVX6_Drop = 0;
  std::string Head_IP;
  int32_t Head_Index = 0;
  int64_t HealthBlockStart = 0;
  int64_t DioInBlockStart = 0;
  int64_t DioOutBlockStart = 0;
  int32_t rowvalue = 0;
  int64_t InBlockCount = 0;
  int64_t OutBlockCount = 0;
};

/// One module in the racks of the DIO drops.
struct Module {
  std::string family;
  std::string partnumber;
  std::string fullpartnumber;  // never filled
  std::string description;
  int32_t qlistentry = 0;
  std::string vendorname;
  std::string version;
  std::string topoaddress;
  int32_t position = 0;
  int32_t interruptmodule = 0;  // never filled
  int32_t fholdlast = 0;        // never filled
  int32_t inputrefoffset = 0;
  int32_t outputrefoffset = 0;
  int32_t inputisregister = 0;
  int32_t outputisregister = 0;
  int32_t conversionmodeinput = 0;   // never filled
  int32_t conversionmodeoutput = 0;  // never filled
  int32_t quantumtask = 0;
  int32_t lengthofmodparamwords = 0;
  common::FixedTable<int32_t, kMaxParamWords> parameterwords{"parameterwords"};
  int32_t DIOdropnum = 0;
  int32_t dioDropRecord = 0;  // the DIO drop record of its drop; 0 for none
  int32_t inputFormatDPM = 0;
  int32_t inputFormatSimple = 0;
  int32_t outputFormatDPM = 0;
  int32_t outputFormatSimple = 0;
  int32_t inputNumber = 0;
  int32_t outputNumber = 0;
  int32_t moduleID = 0;
  int32_t DioInBlockCount = 0;
  int32_t DioOutBlockCount = 0;
  int64_t DioInBlockStart = 0;   // position inside the drop's input block
  int64_t DioOutBlockStart = 0;  // position inside the drop's output block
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
  std::string PartNumber;
  std::string Description;
  int32_t ModuleID = 0;
  int32_t InByteCount = 0;
  int32_t OutByteCount = 0;
  int64_t InFlags = 0;   // 8 DPM, 16 interrupt, 32 simple, 64 BCD, 128 coil
  int64_t OutFlags = 0;  // 8 DPM, 16 hold, 32 simple, 64 BCD, 128 coil
  int32_t InStart = 0;
  int32_t OutStart = 0;
  int32_t ConfigCount = 0;
  common::FixedTable<int32_t, kMaxConfigWords> ConfigINT{"ConfigINT"};
  int32_t InBpStart = 0;
  int32_t OutBpStart = 0;
  int64_t DioInBlockStart = 0;  // word position inside the rack's blocks
  int32_t DioInBlockCount = 0;
  int64_t DioOutBlockStart = 0;
  int32_t DioOutBlockCount = 0;
};

/// The configuration of one QDIO rack for the HVX6 device that polls it.
struct NodeConfig {
  std::string HVX6_IP;
  int32_t HVX6_Drop = 0;
  std::string OutboundRoute;
  std::string Head_IP;
  int32_t Head_Index = 0;
  int32_t headslotlocation = 0;
  int32_t TargetDrop = 0;  // the rack's drop number, also its Modbus Plus node
  int32_t Holdup = 0;
  int32_t MaintainInputs = 0;
  int64_t HealthBlockStart = 0;
  int64_t DioInBlockStart = 0;
  int64_t DioOutBlockStart = 0;
  int64_t DioInBlockCount = 0;
  int64_t DioOutBlockCount = 0;
  int32_t rowvalue = 0;
  common::FixedTable<QdioSlot, kMaxRackSlot> Slot{"Slot"};
};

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
