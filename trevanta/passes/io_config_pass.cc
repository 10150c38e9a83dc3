/*
 * Walks the project line by line as a small state machine. Part, position and parameter lines are
 * buffered in pass.module, and the next structural line shows whose they were: the state left by
 * the previous one tells whether they belong to the bus, the drop or the rack. A module is written
 * only at its closing line, when its data is whole, and then gets its catalog completion, totals
 * and addresses. The order of lines therefore matters throughout, and pass.bus, pass.drop and
 * pass.rack must already select the right record.
 */
#include "trevanta/passes/io_config_pass.h"

#include <string>
#include <utility>

#include "common/number.h"
#include "common/text.h"
#include "trevanta/model/module_catalog.h"
#include "trevanta/scan/scanner.h"

namespace trevanta {
namespace {

// Where the pass stands: reading, or just after a bus, drop, rack or
// module line; done after the closing "/IOConf" line.
enum PassState : int32_t { kDone = 0, kReading = 1, kBus = 2, kDrop = 3, kRack = 4, kModule = 5 };

// What the pass reads with and writes to, the line scanned last, and the
// values of the last lines of each kind. Nothing is cleared between
// modules: a module that lacks a line inherits the values of the one before.
struct IoPass {
  const ModuleCatalog& catalog;
  Plant& plant;
  ProjectLines& lines;
  RegisterMap& registers;
  common::Console& console;
  common::LineSink& notes;
  ScanRecord scan{};

  PassState state = kReading;
  int32_t lineNumber = 0;

  // The module that the last partItem, equipInfo, moduleInfo and modData
  // lines describe; a bus, drop or rack takes its part item and position
  // from the same lines.
  QuantumSlot module{};
  // The parameter word lines of the last modData.
  int32_t parameterCount = 0;
  common::FixedTable<int32_t, kMaxParamWords> parameterValue{"parameterValue"};
  // dropQuantum
  int32_t dropNumber = 0;
  // These values wait here from the dropQuantum line until a rackQuantum line copies them into the
  // drop's record.
  int32_t dropType = 0;
  int32_t paramRWforDIO = 0;
  int32_t holdUpTime = 0;
  int32_t headSlotLocation = 0;
  int32_t startAddressStatus = 0;

  // Indexes of the current record in the plant. Bus and drop come from numbers in their own lines,
  // while rack and slot come from the position in an equipInfo line.
  int32_t bus = 0;
  int32_t drop = 0;
  int32_t rack = 0;
  int32_t slot = 0;
};

std::string text(const IoPass& pass, std::string_view name) {
  return attributeValue(pass.scan, name, pass.scan.valCount);
}

int32_t number(const IoPass& pass, std::string_view name) {
  return common::readNumber(text(pass, name));
}

// `prefix` and the number zero-padded to six digits.
std::string address(const char* prefix, int64_t value) {
  std::string digits = std::to_string(value);
  return prefix + common::zeroPad(digits, 6);
}

void readPartItem(IoPass& pass) {
  pass.module.family = text(pass, "family");
  pass.module.partNumber = text(pass, "partNumber");
  pass.module.vendorName = text(pass, "vendorName");
  pass.module.version = text(pass, "version");
  // Each further Quantum part item overwrites entry 0, so the last one stands. lineNumber already
  // counts this line, so the stored value names the line before it.
  if (pass.module.family == "Quantum") pass.lines.headItemLine[0] = pass.lineNumber - 1;
  if (pass.module.partNumber == kNomPartNumber) {
    // The count goes up first, so the first match takes entry 1. After two matches entries 1 and 2
    // are set and entry 3 is 0.
    ++pass.plant.heads.nomCount;
    pass.lines.headItemLine[pass.plant.heads.nomCount] = pass.lineNumber - 1;
    pass.lines.headItemLine[pass.plant.heads.nomCount + 1] = 0;
  }
}

void readModuleInfo(IoPass& pass) {
  pass.module.interruptModule = number(pass, "interruptModule");
  pass.module.fHoldLast = number(pass, "fHoldLast");
  pass.module.inputRefOffset = number(pass, "inputRefOffset");
  pass.module.outputRefOffset = number(pass, "outputRefOffset");
  pass.module.inputIsRegister = number(pass, "inputIsRegister");
  pass.module.outputIsRegister = number(pass, "outputIsRegister");
  pass.module.conversionModeInput = number(pass, "conversionModeInput");
  pass.module.conversionModeOutput = number(pass, "conversionModeOutput");
  pass.module.quantumTask = number(pass, "quantumTask");
  pass.module.inputFormatDPM = number(pass, "inputFormatDPM");
  pass.module.inputFormatSimple = number(pass, "inputFormatSimple");
  pass.module.outputFormatDPM = number(pass, "outputFormatDPM");
  pass.module.outputFormatSimple = number(pass, "outputFormatSimple");
  pass.module.inputNumber = number(pass, "inputNumber");
  pass.module.outputNumber = number(pass, "outputNumber");
  pass.module.moduleID = number(pass, "moduleID");
}

void readParameterWord(IoPass& pass) {
  ++pass.parameterCount;
  pass.parameterValue[pass.parameterCount] = number(pass, "parameterValue");
  // A module on the local bus whose position equals the bus's head slot is the CPU. The test uses
  // the buffered position, so equipInfo has to come before the parameterWords lines.
  const QuantumBus& bus = pass.plant.buses[pass.bus];
  if (bus.busType != kLocalBus || bus.headSlotLocation != pass.module.position) return;
  if (pass.parameterCount == 1) pass.lines.cpuParamLine1 = pass.lineNumber;
  if (pass.parameterCount == 2) pass.lines.cpuParamLine2 = pass.lineNumber;
}

void printAddressSpaces(IoPass& pass) {
  const std::string spaces = addressSpacesText(pass.plant.addressSpaces);
  pass.console.line("    " + spaces);
  pass.notes.line(spaces);
}

void readDrop(IoPass& pass) {
  // In this state the buffered part and position still describe the bus. At a later drop of the
  // same bus they describe the last module, so the bus must not be touched again.
  if (pass.state == kBus) {
    QuantumBus& bus = pass.plant.buses[pass.bus];
    bus.partNumber = pass.module.partNumber;
    bus.version = pass.module.version;
    bus.topoAddress = pass.module.topoAddress;
    bus.position = pass.module.position;
    bus.inputWordCount = 0;
    bus.outputWordCount = 0;
  }
  pass.state = kDrop;
  pass.dropNumber = number(pass, "dropNumber");
  pass.drop = pass.dropNumber;
  pass.dropType = number(pass, "dropType");
  pass.paramRWforDIO = number(pass, "paramRWforDIO");
  pass.holdUpTime = number(pass, "holdUpTime");
  pass.headSlotLocation = number(pass, "headSlotLocation");
  pass.startAddressStatus = number(pass, "startAddressStatus");
}

void readRack(IoPass& pass) {
  QuantumDrop& drop = pass.plant.buses[pass.bus].drop[pass.drop];
  // Part lines between dropQuantum and the first rackQuantum describe the drop. At a second rack
  // the state is no longer kDrop and the buffer holds a module.
  if (pass.state == kDrop) {
    drop.family = pass.module.family;
    drop.partNumber = pass.module.partNumber;
    drop.version = pass.module.version;
    drop.topoAddress = pass.module.topoAddress;
    drop.position = pass.module.position;
  }
  pass.state = kRack;
  drop.dropType = pass.dropType;
  drop.paramRWforDIO = pass.paramRWforDIO;
  drop.holdUpTime = pass.holdUpTime;
  drop.headSlotLocation = pass.headSlotLocation;
  drop.startAddressStatus = pass.startAddressStatus;
}

void readModuleStart(IoPass& pass) {
  if (pass.state == kRack) {
    // The rack number is the position buffered when the rack's first module opens. From the second
    // module on, the buffer holds the previous module's position, so pass.rack keeps its value.
    pass.rack = pass.module.position;
    QuantumRack& rack = pass.plant.buses[pass.bus].drop[pass.drop].rack[pass.rack];
    rack.partNumber = pass.module.partNumber;
    rack.family = pass.module.family;
  }
  pass.state = kModule;
}

// The module is complete: its slot record, its catalog completion, the
// totals, its address texts and the reservation of register outputs.
void completeModule(IoPass& pass) {
  pass.slot = pass.module.position;
  QuantumBus& bus = pass.plant.buses[pass.bus];
  QuantumDrop& drop = bus.drop[pass.drop];
  QuantumSlot& slot = drop.rack[pass.rack].slot[pass.slot];

  // The slot takes the module as the lines gave it. A description that the
  // catalog gave an earlier module in the same slot stays until the catalog
  // gives one again.
  std::string description = std::move(slot.description);
  slot = pass.module;
  slot.description = std::move(description);
  // The declared length bounds the copy, not the number of parameterWords lines seen. If modData
  // declares 3 and 2 lines follow, entry 3 still holds an earlier value.
  for (int32_t k = 1; k <= pass.module.lengthOfModParamWords; ++k) {
    slot.parameterWords[k] = pass.parameterValue[k];
  }

  // A moduleID of 1 or more decides the lookup; otherwise the part number does. An index below 1
  // skips the completion, and the slot keeps what the project lines gave.
  const int32_t index = pass.module.moduleID >= 1
                            ? findByModuleId(pass.catalog, pass.module.moduleID)
                            : findByPartNumber(pass.catalog, pass.module.partNumber);
  slot.catalogIndex = index;
  if (index >= 1) completeFromCatalog(pass.catalog, index, slot);

  // Read from the slot after the catalog step, not from pass.module, so the totals and addresses
  // below follow the completed record.
  const int32_t in = slot.inputNumber;
  const int32_t out = slot.outputNumber;
  // The bus word count adds the raw number and needs a reference offset of at least 1, while the
  // block counts add the result of wordsOf with or without an offset.
  if (slot.inputRefOffset >= 1) bus.inputWordCount += in;
  bus.blockInputWordCount += wordsOf(in);
  drop.blockInputWordCount += wordsOf(in);
  if (slot.outputRefOffset >= 1) bus.outputWordCount += out;
  bus.blockOutputWordCount += wordsOf(out);
  drop.blockOutputWordCount += wordsOf(out);

  // A flag of 1 selects bit addresses, 8 for each unit of inputNumber. Offset 101 with number 2
  // gives %I000101 to %I000116, because 2 * 8 + 101 - 1 is 116.
  if (slot.inputIsRegister == 1) {
    slot.plcInputsStart = address("%I", slot.inputRefOffset);
    slot.plcInputsStop = address("%I", int64_t{in} * 8 + slot.inputRefOffset - 1);
  } else {
    slot.plcInputsStart = address("%IW", slot.inputRefOffset);
    slot.plcInputsStop = address("%IW", int64_t{wordsOf(in)} + slot.inputRefOffset - 1);
  }
  if (slot.outputIsRegister == 1) {
    slot.plcOutputsStart = address("%M", slot.outputRefOffset);
    slot.plcOutputsStop = address("%M", int64_t{out} * 8 + slot.outputRefOffset - 1);
  } else {
    slot.plcOutputsStart = address("%MW", slot.outputRefOffset);
    slot.plcOutputsStop = address("%MW", int64_t{wordsOf(out)} + slot.outputRefOffset - 1);
    // Only word outputs take registers in the map; the %M branch reserves nothing. On a DIO bus,
    // drop 2, rack 1 and slot 5 give an owner that begins with DIO bus_Drop2_Rack1_Slot5.
    pass.registers.reserve(bus.busType + "_Drop" + std::to_string(pass.drop) + "_Rack" +
                               std::to_string(pass.rack) + "_Slot" + std::to_string(pass.slot) +
                               " " + pass.module.partNumber,
                           slot.outputRefOffset, wordsOf(out));
  }
}

void handleLine(IoPass& pass) {
  const std::string& name = pass.scan.openName;
  // The state starts at kReading, so lines are dispatched from the top of the project, not from an
  // opening tag.
  if (name == "/IOConf") pass.state = kDone;
  if (pass.state < kReading) return;

  if (name == "partItem") {
    readPartItem(pass);
  } else if (name == "equipInfo") {
    pass.module.topoAddress = text(pass, "topoAddress");
    pass.module.position = number(pass, "position");
  } else if (name == "moduleInfo") {
    readModuleInfo(pass);
  } else if (name == "modData") {
    // Restarting the count makes the next parameterWords line entry 1 again, so modData has to
    // precede those lines.
    pass.module.lengthOfModParamWords = number(pass, "lengthOfModParamWords");
    pass.parameterCount = 0;
  } else if (name == "parameterWords") {
    readParameterWord(pass);
  } else if (name == "section1") {
    pass.plant.addressSpaces.totalNum0x = number(pass, "totalNum0x");
    pass.plant.addressSpaces.totalNum1x = number(pass, "totalNum1x");
    pass.plant.addressSpaces.totalNum3x = number(pass, "totalNum3x");
  } else if (name == "section2") {
    pass.plant.addressSpaces.totalNum4x = number(pass, "totalNum4x");
    // Printed here because section2 brings the last of the four totals; section1 has to come
    // before it.
    printAddressSpaces(pass);
  } else if (name == "busQuantum") {
    pass.bus = number(pass, "busNumber");
    QuantumBus& bus = pass.plant.buses[pass.bus];
    bus.busType = text(pass, "busType");
    bus.headSlotLocation = number(pass, "headSlotLocation");
    pass.state = kBus;
  } else if (name == "dropQuantum") {
    readDrop(pass);
  } else if (name == "rackQuantum") {
    readRack(pass);
  } else if (name == "moduleQuantum") {
    readModuleStart(pass);
  } else if (name == "/moduleQuantum") {
    completeModule(pass);
  }
}

}  // namespace

void readIoConfiguration(common::LineReader& project, common::Console& console,
                         common::LineSink& notes, const ModuleCatalog& catalog, Plant& plant,
                         ProjectLines& lines, RegisterMap& registers) {
  IoPass pass{.catalog = catalog,
              .plant = plant,
              .lines = lines,
              .registers = registers,
              .console = console,
              .notes = notes};
  std::string line;
  // Nothing after the closing "/IOConf" line changes the pass: the rest of
  // the file is not read.
  while (pass.state != kDone && project.next(line)) {
    ++pass.lineNumber;
    scanLine(pass.scan, line);
    handleLine(pass);
  }
  project.close();
  console.line("------------------  Done with first pass --------------------");
}

}  // namespace trevanta
