#include "trevanta/passes/io_config_pass.h"

#include <string>

#include "common/number.h"
#include "common/text.h"
#include "trevanta/conversion.h"
#include "trevanta/model/quantumcards.h"

namespace trevanta {
namespace {

// Where the pass stands: reading, or just after a bus, drop, rack or
// module line; done after the closing "/IOConf" line.
enum PassState : int32_t { kDone = 0, kReading = 1, kBus = 2, kDrop = 3, kRack = 4, kModule = 5 };

// The values of the last lines of each kind. Nothing is cleared between
// modules: a module that lacks a line inherits the values of the one before.
struct IoPass {
  int32_t state = kReading;
  int32_t lineNumber = 0;

  // partItem
  std::string family;
  std::string partNumber;
  std::string vendorName;
  std::string version;
  // equipInfo
  std::string topoAddress;
  int32_t position = 0;
  // moduleInfo
  int32_t interruptModule = 0;
  int32_t fHoldLast = 0;
  int32_t inputRefOffset = 0;
  int32_t outputRefOffset = 0;
  int32_t inputIsRegister = 0;
  int32_t outputIsRegister = 0;
  int32_t conversionModeInput = 0;
  int32_t conversionModeOutput = 0;
  int32_t quantumTask = 0;
  int32_t inputFormatDPM = 0;
  int32_t inputFormatSimple = 0;
  int32_t outputFormatDPM = 0;
  int32_t outputFormatSimple = 0;
  int32_t inputNumber = 0;
  int32_t outputNumber = 0;
  int32_t moduleID = 0;
  // modData and its parameter word lines
  int32_t lengthOfModParamWords = 0;
  int32_t parameterCount = 0;
  common::FixedTable<int32_t, kMaxParamWords> parameterValue{"parameterValue"};
  // dropQuantum
  int32_t dropNumber = 0;
  int32_t dropType = 0;
  int32_t paramRWforDIO = 0;
  int32_t holdUpTime = 0;
  int32_t headSlotLocation = 0;
  int32_t startAddressStatus = 0;

  int32_t bus = 0;
  int32_t drop = 0;
  int32_t rack = 0;
  int32_t slot = 0;
};

std::string text(const Conversion& run, std::string_view name) {
  return GETLINEELEMENT(run.scan, name, run.scan.valcount);
}

int32_t number(const Conversion& run, std::string_view name) {
  return common::readNumber(text(run, name));
}

// `prefix` and the number zero-padded to six digits.
std::string address(const char* prefix, int64_t value) {
  std::string digits = std::to_string(value);
  return prefix + common::ZEROPAD(digits, 6);
}

void readPartItem(Conversion& run, IoPass& pass) {
  pass.family = text(run, "family");
  pass.partNumber = text(run, "partNumber");
  pass.vendorName = text(run, "vendorName");
  pass.version = text(run, "version");
  if (pass.family == "Quantum") run.lines.headItemLine[0] = pass.lineNumber - 1;
  if (pass.partNumber == kNomPartNumber) {
    ++run.plant.heads.nomCount;
    run.lines.headItemLine[run.plant.heads.nomCount] = pass.lineNumber - 1;
    run.lines.headItemLine[run.plant.heads.nomCount + 1] = 0;
  }
}

void readModuleInfo(Conversion& run, IoPass& pass) {
  pass.interruptModule = number(run, "interruptModule");
  pass.fHoldLast = number(run, "fHoldLast");
  pass.inputRefOffset = number(run, "inputRefOffset");
  pass.outputRefOffset = number(run, "outputRefOffset");
  pass.inputIsRegister = number(run, "inputIsRegister");
  pass.outputIsRegister = number(run, "outputIsRegister");
  pass.conversionModeInput = number(run, "conversionModeInput");
  pass.conversionModeOutput = number(run, "conversionModeOutput");
  pass.quantumTask = number(run, "quantumTask");
  pass.inputFormatDPM = number(run, "inputFormatDPM");
  pass.inputFormatSimple = number(run, "inputFormatSimple");
  pass.outputFormatDPM = number(run, "outputFormatDPM");
  pass.outputFormatSimple = number(run, "outputFormatSimple");
  pass.inputNumber = number(run, "inputNumber");
  pass.outputNumber = number(run, "outputNumber");
  pass.moduleID = number(run, "moduleID");
}

void readParameterWord(Conversion& run, IoPass& pass) {
  ++pass.parameterCount;
  pass.parameterValue[pass.parameterCount] = number(run, "parameterValue");
  const QuantumBus& bus = run.plant.buses[pass.bus];
  if (bus.busType != kLocalBus || bus.headSlotLocation != pass.position) return;
  if (pass.parameterCount == 1) run.lines.cpuParamLine1 = pass.lineNumber;
  if (pass.parameterCount == 2) run.lines.cpuParamLine2 = pass.lineNumber;
}

void printAddressSpaces(Conversion& run) {
  const std::string spaces = addressSpacesText(run.plant.addressSpaces);
  run.console.line("    " + spaces);
  run.files.notes.line(spaces);
}

void readDrop(Conversion& run, IoPass& pass) {
  if (pass.state == kBus) {
    QuantumBus& bus = run.plant.buses[pass.bus];
    bus.partNumber = pass.partNumber;
    bus.version = pass.version;
    bus.topoAddress = pass.topoAddress;
    bus.position = pass.position;
    bus.InputWordCount = 0;
    bus.OutputWordCount = 0;
  }
  pass.state = kDrop;
  pass.dropNumber = number(run, "dropNumber");
  pass.drop = pass.dropNumber;
  pass.dropType = number(run, "dropType");
  pass.paramRWforDIO = number(run, "paramRWforDIO");
  pass.holdUpTime = number(run, "holdUpTime");
  pass.headSlotLocation = number(run, "headSlotLocation");
  pass.startAddressStatus = number(run, "startAddressStatus");
}

void readRack(Conversion& run, IoPass& pass) {
  QuantumDrop& drop = run.plant.buses[pass.bus].drop[pass.drop];
  if (pass.state == kDrop) {
    drop.family = pass.family;
    drop.partNumber = pass.partNumber;
    drop.version = pass.version;
    drop.topoAddress = pass.topoAddress;
    drop.position = pass.position;
  }
  pass.state = kRack;
  drop.dropType = pass.dropType;
  drop.paramRWforDIO = pass.paramRWforDIO;
  drop.holdUpTime = pass.holdUpTime;
  drop.headSlotLocation = pass.headSlotLocation;
  drop.startAddressStatus = pass.startAddressStatus;
}

void readModuleStart(Conversion& run, IoPass& pass) {
  if (pass.state == kRack) {
    pass.rack = pass.position;
    QuantumRack& rack = run.plant.buses[pass.bus].drop[pass.drop].rack[pass.rack];
    rack.partNumber = pass.partNumber;
    rack.family = pass.family;
  }
  pass.state = kModule;
}

// The module is complete: its slot record, its catalog completion, the
// totals, its address texts and the reservation of register outputs.
void completeModule(Conversion& run, IoPass& pass) {
  pass.slot = pass.position;
  QuantumBus& bus = run.plant.buses[pass.bus];
  QuantumDrop& drop = bus.drop[pass.drop];
  QuantumSlot& slot = drop.rack[pass.rack].slot[pass.slot];

  slot.family = pass.family;
  slot.partNumber = pass.partNumber;
  slot.vendorName = pass.vendorName;
  slot.version = pass.version;
  slot.topoAddress = pass.topoAddress;
  slot.position = pass.position;
  slot.interruptModule = pass.interruptModule;
  slot.fHoldLast = pass.fHoldLast;
  slot.inputRefOffset = pass.inputRefOffset;
  slot.outputRefOffset = pass.outputRefOffset;
  slot.inputIsRegister = pass.inputIsRegister;
  slot.outputIsRegister = pass.outputIsRegister;
  slot.conversionModeInput = pass.conversionModeInput;
  slot.conversionModeOutput = pass.conversionModeOutput;
  slot.quantumTask = pass.quantumTask;
  slot.inputFormatDPM = pass.inputFormatDPM;
  slot.inputFormatSimple = pass.inputFormatSimple;
  slot.outputFormatDPM = pass.outputFormatDPM;
  slot.outputFormatSimple = pass.outputFormatSimple;
  slot.inputNumber = pass.inputNumber;
  slot.outputNumber = pass.outputNumber;
  slot.moduleID = pass.moduleID;
  slot.lengthOfModParamWords = pass.lengthOfModParamWords;
  for (int32_t k = 1; k <= pass.lengthOfModParamWords; ++k) {
    slot.parameterWords[k] = pass.parameterValue[k];
  }

  const int32_t index = pass.moduleID >= 1 ? FINDMODULEENTRY(run.qlist, pass.moduleID)
                                           : FINDMODULEPARTNUMBER(run.qlist, pass.partNumber);
  slot.qlistentry = index;
  if (index >= 1) FILLMODULEQUANTUM(run, pass.bus, pass.drop, pass.rack, pass.slot, index);

  const int32_t in = slot.inputNumber;
  const int32_t out = slot.outputNumber;
  if (slot.inputRefOffset >= 1) bus.InputWordCount += in;
  bus.BlockInputWordCount += wordsOf(in);
  drop.BlockInputWordCount += wordsOf(in);
  if (slot.outputRefOffset >= 1) bus.OutputWordCount += out;
  bus.BlockOutputWordCount += wordsOf(out);
  drop.BlockOutputWordCount += wordsOf(out);

  if (slot.inputIsRegister == 1) {
    slot.PlcInputsStart = address("%I", slot.inputRefOffset);
    slot.PlcInputsStop = address("%I", int64_t{in} * 8 + slot.inputRefOffset - 1);
  } else {
    slot.PlcInputsStart = address("%IW", slot.inputRefOffset);
    slot.PlcInputsStop = address("%IW", int64_t{wordsOf(in)} + slot.inputRefOffset - 1);
  }
  if (slot.outputIsRegister == 1) {
    slot.PlcOutputsStart = address("%M", slot.outputRefOffset);
    slot.PlcOutputsStop = address("%M", int64_t{out} * 8 + slot.outputRefOffset - 1);
  } else {
    slot.PlcOutputsStart = address("%MW", slot.outputRefOffset);
    slot.PlcOutputsStop = address("%MW", int64_t{wordsOf(out)} + slot.outputRefOffset - 1);
    run.registers.reserve(bus.busType + "_Drop" + std::to_string(pass.drop) + "_Rack" +
                              std::to_string(pass.rack) + "_Slot" + std::to_string(pass.slot) +
                              " " + pass.partNumber,
                          slot.outputRefOffset, wordsOf(out));
  }
}

void handleLine(Conversion& run, IoPass& pass) {
  const std::string& name = run.scan.openname;
  if (name == "/IOConf") pass.state = kDone;
  if (pass.state < kReading) return;

  if (name == "partItem") {
    readPartItem(run, pass);
  } else if (name == "equipInfo") {
    pass.topoAddress = text(run, "topoAddress");
    pass.position = number(run, "position");
  } else if (name == "moduleInfo") {
    readModuleInfo(run, pass);
  } else if (name == "modData") {
    pass.lengthOfModParamWords = number(run, "lengthOfModParamWords");
    pass.parameterCount = 0;
  } else if (name == "parameterWords") {
    readParameterWord(run, pass);
  } else if (name == "section1") {
    run.plant.addressSpaces.totalNum0x = number(run, "totalNum0x");
    run.plant.addressSpaces.totalNum1x = number(run, "totalNum1x");
    run.plant.addressSpaces.totalNum3x = number(run, "totalNum3x");
  } else if (name == "section2") {
    run.plant.addressSpaces.totalNum4x = number(run, "totalNum4x");
    printAddressSpaces(run);
  } else if (name == "busQuantum") {
    pass.bus = number(run, "busNumber");
    QuantumBus& bus = run.plant.buses[pass.bus];
    bus.busType = text(run, "busType");
    bus.headSlotLocation = number(run, "headSlotLocation");
    pass.state = kBus;
  } else if (name == "dropQuantum") {
    readDrop(run, pass);
  } else if (name == "rackQuantum") {
    readRack(run, pass);
  } else if (name == "moduleQuantum") {
    readModuleStart(run, pass);
  } else if (name == "/moduleQuantum") {
    completeModule(run, pass);
  }
}

}  // namespace

void ioConfigurationPass(Conversion& run) {
  IoPass pass;
  std::string line;
  // Nothing after the closing "/IOConf" line changes the pass: the rest of
  // the file is not read.
  while (pass.state != kDone && run.files.project.next(line)) {
    ++pass.lineNumber;
    EXTRACTLINE(run.scan, line);
    handleLine(run, pass);
  }
  run.files.project.close();
  run.console.line("------------------  Done with first pass --------------------");
}

}  // namespace trevanta
