#include "trevanta/extraction.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "trevanta/scan/scanner.h"

namespace trevanta {
namespace {

using std::to_string;

// A rack's first two input words are its checksum and status, which the
// rack's control block reads: the input positions of its modules follow
// them, and a DIO drop's input block holds them also when the drop has no
// input module.
constexpr int64_t kRackStatusWords = 2;

// One side of a rack's data: which slot fields give its addresses and take
// its block positions, and which drop field takes its word count.
struct BlockSide {
  std::string QuantumSlot::*address;
  const char* wordPrefix;
  int32_t QuantumSlot::*bytes;
  int64_t QuantumSlot::*blockStart;
  int32_t QuantumSlot::*blockCount;
  int64_t QuantumDrop::*wordCount;
  int64_t firstPosition;
};

const BlockSide kInputSide{&QuantumSlot::plcInputsStart,
                           "%IW",
                           &QuantumSlot::inputNumber,
                           &QuantumSlot::blockInputStart,
                           &QuantumSlot::blockInputCount,
                           &QuantumDrop::blockInputWordCount,
                           kRackStatusWords};
const BlockSide kOutputSide{&QuantumSlot::plcOutputsStart,
                            "%MW",
                            &QuantumSlot::outputNumber,
                            &QuantumSlot::blockOutputStart,
                            &QuantumSlot::blockOutputCount,
                            &QuantumDrop::blockOutputWordCount,
                            0};

// Where the placement of one side of a drop stands: the next free word, the
// last bit of the last bit module, and whether the module placed last was a
// bit module that left its last word half used (an odd number of bytes,
// begun on a word boundary). It carries from rack 1 into rack 2.
struct SideCursor {
  int64_t counter = 0;
  int64_t lastBit = 0;
  bool halfUsed = false;
};

// Gives the placed modules of the order list their positions on one side.
// A 1-byte bit module that starts right after the previous bit module, not
// on a word boundary, fills the high half of the word that module left half
// used; every other module starts on the next free word.
void placeSide(QuantumDrop& drop, QuantumRack& rack, const std::vector<int32_t>& order,
               const BlockSide& side, SideCursor& at) {
  for (int32_t u : order) {
    QuantumSlot& slot = rack.slot[u];
    const std::string& address = slot.*side.address;
    const int64_t start = lastNumber(address);
    const int32_t n = slot.*side.bytes;
    if (start < 1) continue;
    const bool bitModule = !address.starts_with(side.wordPrefix);
    const bool onWordBoundary = (start - 1) % 16 == 0;
    if (bitModule && !onWordBoundary && start == at.lastBit + 1 && n == 1 && at.halfUsed) {
      --at.counter;
    }
    slot.*side.blockStart = at.counter;
    slot.*side.blockCount = wordsOf(n);
    at.counter += wordsOf(n);
    if (bitModule) at.lastBit = int64_t{n} * 8 + start - 1;
    at.halfUsed = bitModule && n % 2 == 1 && onWordBoundary;
    drop.*side.wordCount = at.counter;
  }
}

// The slots of one rack in placing order: bit inputs, bit outputs, word
// inputs, word outputs, each by address (ties to the lower slot); the drop
// adapter and modules without an address in any round are left out.
std::vector<int32_t> placingOrder(const QuantumRack& rack) {
  std::array<bool, kMaxSlot + 1> done{};
  std::vector<int32_t> order;
  for (int32_t s = 1; s <= kMaxSlot; ++s) {
    if (rack.slot[s].partNumber == kCraPartNumber) done[s] = true;
  }
  struct Round {
    const char* limit;
    std::string QuantumSlot::*address;
  };
  const Round rounds[] = {{"%I999999", &QuantumSlot::plcInputsStart},
                          {"%M999999", &QuantumSlot::plcOutputsStart},
                          {"%IW999999", &QuantumSlot::plcInputsStart},
                          {"%MW999999", &QuantumSlot::plcOutputsStart}};
  for (const Round& round : rounds) {
    for (;;) {
      int32_t best = 0;
      for (int32_t s = 1; s <= kMaxSlot; ++s) {
        const QuantumSlot& slot = rack.slot[s];
        const std::string& address = slot.*round.address;
        if (done[s] || slot.partNumber.empty() || address.empty()) continue;
        if (!(address < round.limit)) continue;
        if (best == 0 || address < rack.slot[best].*round.address) best = s;
      }
      if (best == 0) break;
      done[best] = true;
      order.push_back(best);
    }
  }
  return order;
}

std::string inQuotes(const std::string& text) { return "'" + text + "'"; }

// What the extraction writes to.
struct Extraction {
  Plant& plant;
  common::Console& console;
  common::LineSink& notes;
};

// The DIO block counts of head h: the sums of the word counts of the drops
// it serves, those with a rack 1 (which get a DIO drop record) whose own
// head slot is the head's, on every DIO bus. The placing has run for every
// drop, so the counts are final; they are what the layout places drop by
// drop.
void countHeadDio(Extraction& step, int32_t h) {
  NomHead& head = step.plant.heads[h];
  int64_t in = 0;
  int64_t out = 0;
  for (int32_t i = 1; i <= kMaxBus; ++i) {
    const QuantumBus& bus = step.plant.buses[i];
    if (bus.busType != kDioBus || bus.partNumber.empty()) continue;
    for (int32_t d = 1; d <= kMaxDrop; ++d) {
      const QuantumDrop& drop = bus.drop[d];
      if (drop.rack[1].partNumber.empty() || drop.headSlotLocation != head.position) continue;
      in += drop.blockInputWordCount;
      out += drop.blockOutputWordCount;
    }
  }
  head.dioInBlockCount = in;
  head.dioOutBlockCount = out;
}

void listHead(Extraction& step, int32_t h, int32_t s) {
  const NomHead& head = step.plant.heads[h];
  const std::string k = to_string(h);
  common::LineSink& notes = step.notes;
  notes.line("-------------- " + step.plant.slotLabels[head.position] + " --------------");
  notes.line("            NOMhead(" + k + ").family = " + inQuotes(head.family));
  notes.line("        NOMhead(" + k + ").partnumber = " + inQuotes(head.partNumber));
  notes.line("        NOMhead(" + k + ").vendorname = " + inQuotes(head.vendorName));
  notes.line("           NOMhead(" + k + ").version = " + inQuotes(head.version));
  notes.line("       NOMhead(" + k + ").topoaddress = " + inQuotes(head.topoAddress));
  notes.line("          NOMhead(" + k + ").position =  " + to_string(head.position));
  notes.line("   NOMhead(" + k + ").DioInBlockCount =  " + to_string(head.dioInBlockCount));
  notes.line("  NOMhead(" + k + ").DioOutBlockCount =  " + to_string(head.dioOutBlockCount));
  notes.line("");
  step.console.line("-------------- Found: " + step.plant.slotLabels[s] + "  in Slot " +
                    to_string(s) + " --------------");
}

void takeHead(Extraction& step, int32_t h, int32_t s, const QuantumSlot& slot, std::string label) {
  NomHead& head = step.plant.heads[h];
  head.family = slot.family;
  head.partNumber = slot.partNumber;
  head.vendorName = slot.vendorName;
  head.version = slot.version;
  head.topoAddress = slot.topoAddress;
  head.position = slot.position;
  step.plant.slotLabels[s] = std::move(label);
  countHeadDio(step, h);
  listHead(step, h, s);
}

bool isCpu(const QuantumSlot& slot) { return slot.family == "Quantum"; }

// The CPU and the NOM modules of the local bus become heads 0 and 1, 2, ...
void extractHeads(Extraction& step, const QuantumBus& bus, int32_t& nomFound) {
  for (int32_t d = 1; d <= kMaxDrop; ++d) {
    const QuantumRack& rack = bus.drop[d].rack[1];
    if (rack.partNumber.empty()) continue;
    for (int32_t s = 1; s <= kMaxSlot; ++s) {
      const QuantumSlot& slot = rack.slot[s];
      if (slot.partNumber.empty()) continue;
      if (isCpu(slot)) {
        takeHead(step, 0, s, slot, "CPU");
      } else if (slot.family == "Communication" && slot.partNumber == kNomPartNumber) {
        ++nomFound;
        takeHead(step, nomFound, s, slot, "NOM(" + to_string(nomFound) + ")");
      }
    }
  }
}

// Appends the DIO drop record of drop d and returns its index.
int32_t addDioDrop(Extraction& step, int32_t d, const QuantumDrop& drop) {
  DioDrop& dio = step.plant.dioDrops.add();
  const int32_t index = step.plant.dioDrops.count();
  dio.dropNumber = d;
  dio.dropType = drop.dropType;
  dio.paramRWforDIO = drop.paramRWforDIO;
  dio.holdUpTime = drop.holdUpTime;
  dio.headSlotLocation = drop.headSlotLocation;
  dio.startAddressStatus = drop.startAddressStatus;
  dio.family = drop.family;
  dio.partNumber = drop.partNumber;
  dio.healthBlockStart = 0;
  dio.inBlockCount = drop.blockInputWordCount;
  dio.outBlockCount = drop.blockOutputWordCount;

  common::LineSink& notes = step.notes;
  notes.line("-------------- DIO Drop(" + to_string(index) + ") --------------");
  notes.line("           dropnumber = " + to_string(dio.dropNumber));
  notes.line("             droptype = " + to_string(dio.dropType));
  notes.line("        paramRWforDIO = " + to_string(dio.paramRWforDIO));
  notes.line("           HoldupTime = " + to_string(dio.holdUpTime));
  notes.line("     HeadSlotLocation = " + to_string(dio.headSlotLocation) + "  " +
             step.plant.slotLabels[dio.headSlotLocation]);
  notes.line("   StartAddressStatus = " + to_string(dio.startAddressStatus));
  notes.line("               Family = " + inQuotes(dio.family));
  notes.line("           PartNumber = " + inQuotes(dio.partNumber));
  notes.line("         InBlockCount = " + to_string(dio.inBlockCount));
  notes.line("        OutBlockCount = " + to_string(dio.outBlockCount));
  notes.line("");
  return index;
}

void addModule(Extraction& step, int32_t d, int32_t dioDrop, const QuantumSlot& slot) {
  Module& m = step.plant.modules.add();
  const int32_t index = step.plant.modules.count();
  m.family = slot.family;
  m.partNumber = slot.partNumber;
  m.description = slot.description;
  m.catalogIndex = slot.catalogIndex;
  m.line = slot.line;
  m.vendorName = slot.vendorName;
  m.version = slot.version;
  m.topoAddress = slot.topoAddress;
  m.position = slot.position;
  m.inputRefOffset = slot.inputRefOffset;
  m.outputRefOffset = slot.outputRefOffset;
  m.inputIsRegister = slot.inputIsRegister;
  m.outputIsRegister = slot.outputIsRegister;
  m.quantumTask = slot.quantumTask;
  m.lengthOfModParamWords = slot.lengthOfModParamWords;
  for (int32_t j = 1; j <= slot.lengthOfModParamWords; ++j) {
    m.parameterWords[j] = slot.parameterWords[j];
  }
  m.dioDropNumber = d;
  m.dioDropRecord = dioDrop;
  m.inputFormatDPM = slot.inputFormatDPM;
  m.inputFormatSimple = slot.inputFormatSimple;
  m.outputFormatDPM = slot.outputFormatDPM;
  m.outputFormatSimple = slot.outputFormatSimple;
  m.inputNumber = slot.inputNumber;
  m.outputNumber = slot.outputNumber;
  m.moduleID = slot.moduleID;
  m.dioInBlockCount = wordsOf(slot.inputNumber);
  m.dioOutBlockCount = wordsOf(slot.outputNumber);
  m.dioInBlockStart = slot.blockInputStart;
  m.dioOutBlockStart = slot.blockOutputStart;
  listModule(m, index, step.notes);
}

// Every rack 1 of a drop becomes a DIO drop record; every module of its
// racks (the adapter's slot included) a module record, which remembers the
// record of its drop (none for a drop without rack 1).
void extractDioDrops(Extraction& step, const QuantumBus& bus) {
  for (int32_t d = 1; d <= kMaxDrop; ++d) {
    const QuantumDrop& drop = bus.drop[d];
    int32_t record = 0;
    for (int32_t r = 1; r <= kMaxRack; ++r) {
      const QuantumRack& rack = drop.rack[r];
      if (rack.partNumber.empty()) continue;
      if (r == 1) record = addDioDrop(step, d, drop);
      for (int32_t s = 1; s <= kMaxSlot; ++s) {
        if (!rack.slot[s].partNumber.empty()) addModule(step, d, record, rack.slot[s]);
      }
    }
  }
}

}  // namespace

void placeModulesInDrop(QuantumDrop& theDrop) {
  SideCursor inputs{kInputSide.firstPosition};
  SideCursor outputs{kOutputSide.firstPosition};
  for (int32_t r = 1; r <= kMaxRack; ++r) {
    QuantumRack& rack = theDrop.rack[r];
    if (rack.partNumber.empty()) continue;
    const std::vector<int32_t> order = placingOrder(rack);
    placeSide(theDrop, rack, order, kInputSide, inputs);
    placeSide(theDrop, rack, order, kOutputSide, outputs);
  }
}

void listModule(const Module& rec, int32_t m, common::LineSink& file) {
  const std::string head = "    module(" + to_string(m) + ").";
  auto text = [&](const char* name, const std::string& value) {
    file.line(head + name + " = " + inQuotes(value));
  };
  auto number = [&](const char* name, int64_t value) {
    file.line(head + name + " = " + to_string(value));
  };
  text("family", rec.family);
  text("partnumber", rec.partNumber);
  text("fullpartnumber", rec.fullPartNumber);
  text("description", rec.description);
  number("moduleID", rec.moduleID);
  number("qlistentry", rec.catalogIndex);
  text("vendorname", rec.vendorName);
  text("version", rec.version);
  text("topoaddress", rec.topoAddress);
  number("position", rec.position);
  number("interruptmodule", rec.interruptModule);
  number("fholdlast", rec.fHoldLast);
  number("inputrefoffset", rec.inputRefOffset);
  number("outputrefoffset", rec.outputRefOffset);
  number("inputisregister", rec.inputIsRegister);
  number("outputisregister", rec.outputIsRegister);
  number("conversionmodeinput", rec.conversionModeInput);
  number("conversionmodeoutput", rec.conversionModeOutput);
  number("quantumtask", rec.quantumTask);
  number("lengthofmodparamwords", rec.lengthOfModParamWords);
  for (int32_t j = 1; j <= rec.lengthOfModParamWords; ++j) {
    file.line(head + "parameterwords(" + to_string(j) + ") = " + to_string(rec.parameterWords[j]));
  }
  number("DIOdropnum", rec.dioDropNumber);
  number("inputFormatDPM", rec.inputFormatDPM);
  number("inputFormatSimple", rec.inputFormatSimple);
  number("outputFormatDPM", rec.outputFormatDPM);
  number("outputFormatSimple", rec.outputFormatSimple);
  number("inputNumber", rec.inputNumber);
  number("outputNumber", rec.outputNumber);
  number("DioInBlockStart", rec.dioInBlockStart);
  number("DioOutBlockStart", rec.dioOutBlockStart);
  file.line("");
}

bool localRackHoldsCpu(const Plant& plant) {
  for (int32_t b = 1; b <= kMaxBus; ++b) {
    const QuantumBus& bus = plant.buses[b];
    if (bus.partNumber.empty() || bus.busType != kLocalBus) continue;
    for (int32_t d = 1; d <= kMaxDrop; ++d) {
      const QuantumRack& rack = bus.drop[d].rack[1];
      if (rack.partNumber.empty()) continue;
      for (int32_t s = 1; s <= kMaxSlot; ++s) {
        if (!rack.slot[s].partNumber.empty() && isCpu(rack.slot[s])) return true;
      }
    }
  }
  return false;
}

void extractHeadsAndDrops(common::Console& console, common::LineSink& notes, Plant& plant) {
  for (int32_t b = 1; b <= kMaxBus; ++b) {
    const QuantumBus& bus = plant.buses[b];  // read only: no drop is made here
    if (bus.partNumber.empty()) continue;
    for (int32_t d = 1; d <= kMaxDrop; ++d) {
      const QuantumDrop& drop = bus.drop[d];
      if (drop.rack[1].partNumber.empty() && drop.rack[2].partNumber.empty()) continue;
      QuantumDrop& placed = plant.buses[b].drop[d];
      placeModulesInDrop(placed);
      if (bus.busType == kDioBus && !drop.rack[1].partNumber.empty()) {
        placed.blockInputWordCount = std::max(placed.blockInputWordCount, kRackStatusWords);
      }
    }
  }
  Extraction step{.plant = plant, .console = console, .notes = notes};
  int32_t nomFound = 0;
  for (int32_t b = 1; b <= kMaxBus; ++b) {
    const QuantumBus& bus = plant.buses[b];
    if (bus.partNumber.empty()) continue;
    console.line("   qbusnumber = " + to_string(b) + "   bustype  = " + inQuotes(bus.busType));
    if (bus.busType == kLocalBus) extractHeads(step, bus, nomFound);
    if (bus.busType == kDioBus) extractDioDrops(step, bus);
  }
  console.line(" ------------------- Done with extraction from first pass -----------------");
}

}  // namespace trevanta
