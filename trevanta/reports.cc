#include "trevanta/reports.h"

#include <string>
#include <utility>
#include <vector>

#include "common/textfile.h"
#include "trevanta/conversion.h"

namespace trevanta {
namespace {

std::string text(int32_t value) { return std::to_string(value); }

void writeBus(Conversion& run, int32_t b) {
  const QuantumBus& bus = run.qbus[b];
  const std::vector<std::string> lines = {
      " ",
      "  Bus(" + text(b) + ")",
      "    Bus Type = " + bus.busType,
      "    Head Slot Location = " + text(bus.headSlotLocation),
      "    Partnumber = " + bus.partNumber,
      "    Version = " + bus.version,
      "    Topoaddress = " + bus.topoAddress,
      "    Position = " + text(bus.position),
      "    InputWordCount = " + text(bus.InputWordCount),
      "    OutputWordCount = " + text(bus.OutputWordCount),
      "    BlockInputWordCount = " + text(bus.BlockInputWordCount),
      "    BlockOutputWordCount = " + text(bus.BlockOutputWordCount),
      "    BlockHealthStart = " + text(bus.BlockHealthStart),
      "    BlockInputStart = " + text(bus.BlockInputStart),
      "    BlockOutputStart = " + text(bus.BlockOutputStart),
  };
  for (const std::string& line : lines) PRINTBOTH(run, line, run.aux, 0);
}

void writeSlot(Conversion& run, const QuantumSlot& slot, int32_t s) {
  std::vector<std::string> lines = {
      "         Slot(" + text(s) + ")",
      "           Partnumber = " + slot.partNumber,
  };
  if (slot.inputNumber >= 1) {
    lines.insert(lines.end(), {
                                  "           InputBytes = " + text(slot.inputNumber),
                                  "           InputRefOffset = " + text(slot.inputRefOffset),
                                  "           InputIsRegister = " + text(slot.inputIsRegister),
                                  "           BlockInputStart = %MW" + text(slot.BlockInputStart),
                                  "           BlockInputCount = " + text(slot.BlockInputCount),
                              });
    if (slot.inputRefOffset >= 1) {
      lines.push_back("           PLC Inputs Start at " + slot.PlcInputsStart);
      lines.push_back("           PLC Inputs Stop at  " + slot.PlcInputsStop);
    }
  }
  if (slot.outputNumber >= 1) {
    lines.insert(lines.end(), {
                                  "           OutputBytes = " + text(slot.outputNumber),
                                  "           OutputRefOffset = " + text(slot.outputRefOffset),
                                  "           OutputIsRegister = " + text(slot.outputIsRegister),
                                  "           BlockOutputStart = %MW" + text(slot.BlockOutputStart),
                                  "           BlockOutputCount = " + text(slot.BlockOutputCount),
                              });
    if (slot.outputRefOffset >= 1) {
      lines.push_back("           PLC Outputs Start at " + slot.PlcOutputsStart);
      lines.push_back("           PLC Outputs Stop at  " + slot.PlcOutputsStop);
    }
  }
  for (const std::string& line : lines) PRINTBOTH(run, line, run.aux, 0);
}

// A drop's lines stand before each of its racks.
void writeRack(Conversion& run, const QuantumDrop& drop, int32_t d, int32_t r) {
  const QuantumRack& rack = drop.rack[r];
  const std::vector<std::string> lines = {
      " ",
      "    Drop(" + text(d) + ")",
      "       BlockInputWordCount = " + text(drop.BlockInputWordCount),
      "       BlockInputStart = %MW" + text(drop.BlockInputStart),
      "       BlockOutputWordCount = " + text(drop.BlockOutputWordCount),
      "       BlockOutputStart = %MW" + text(drop.BlockOutputStart),
      "       Rack(" + text(r) + ") = " + rack.partNumber,
  };
  for (const std::string& line : lines) PRINTBOTH(run, line, run.aux, 0);
  for (int32_t s = 1; s <= kMaxSlot; ++s) {
    if (!rack.slot[s].partNumber.empty()) writeSlot(run, rack.slot[s], s);
  }
}

void printHeadSummary(Conversion& run, int32_t h) {
  const NomHead& head = run.NOMhead[h];
  PRINTBOTH(run, " ", run.notes, 1);
  PRINTBOTH(run,
            "  Summary: " + head.partnumber + " v" + head.version + " in Local Rack Slot " +
                text(head.position) + "    '" + head.Name + "'",
            run.notes, 1);
  std::vector<std::pair<const char*, std::string>> fields = {
      {").HeadIP = ", head.HeadIP},
      {").head_index = ", text(head.head_index)},
      {").HVX6_IP = ", head.HVX6_IP},
      {").HVX6_Drop = ", text(head.HVX6_Drop)},
      {").MaintainInputs = ", text(head.MaintainInputs)},
      {").HealthBlockStart = ", text(head.HealthBlockStart)},
  };
  // Each block's start is shown only when the block has words.
  const struct {
    const char* count;
    const char* start;
    int32_t words;
    int32_t first;
  } blocks[] = {
      {").SpecificInBlockCount = ", ").SpecificInBlockStart = ", head.SpecificInBlockCount,
       head.SpecificInBlockStart},
      {").SpecificOutBlockCount = ", ").SpecificOutBlockStart = ", head.SpecificOutBlockCount,
       head.SpecificOutBlockStart},
      {").GlobalInBlockCount = ", ").GlobalInBlockStart = ", head.GlobalInBlockCount,
       head.GlobalInBlockStart},
      {").GlobalOutBlockCount = ", ").GlobalOutBlockStart = ", head.GlobalOutBlockCount,
       head.GlobalOutBlockStart},
      {").DioInBlockCount = ", ").DioInBlockStart = ", head.DioInBlockCount, head.DioInBlockStart},
      {").DioOutBlockCount = ", ").DioOutBlockStart = ", head.DioOutBlockCount,
       head.DioOutBlockStart},
  };
  for (const auto& block : blocks) {
    fields.emplace_back(block.count, text(block.words));
    if (block.words >= 1) fields.emplace_back(block.start, text(block.first));
  }
  for (const auto& [label, value] : fields) {
    PRINTBOTH(run, "    NOMhead(" + text(h) + label + value, run.notes, 1);
  }
}

}  // namespace

void writeHardwareSummary(Conversion& run) {
  common::openOrFail(run.aux, run.hostFile("qbus.txt"));
  PRINTBOTH(run, "Quantum Hardware...", run.aux, 0);
  for (int32_t b = 1; b <= kMaxBus; ++b) {
    const QuantumBus& bus = run.qbus[b];
    if (bus.partNumber.empty()) continue;
    writeBus(run, b);
    for (int32_t d = 1; d <= kMaxDrop; ++d) {
      for (int32_t r = 1; r <= kMaxRack; ++r) {
        if (!bus.drop[d].rack[r].partNumber.empty()) writeRack(run, bus.drop[d], d, r);
      }
    }
  }
  run.aux.close();
}

void printHeadSummaries(Conversion& run) {
  for (int32_t h = 0; h <= run.NOMcount; ++h) {
    if (!run.NOMhead[h].partnumber.empty()) printHeadSummary(run, h);
  }
}

}  // namespace trevanta
