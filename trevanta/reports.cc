/*
 * Turns the finished plant model into two reports: a text file of the Quantum hardware and a
 * summary of the heads on console and notes. The hardware report walks down from bus to drop, rack
 * and slot, and an entry without a part number is passed over at bus, rack and slot level. The
 * head summary reuses printHeadHeading, so a head looks the same here as in the mapping phase.
 * Both reports only read the model, and the block starts they print are those the layout stored,
 * so they belong after it.
 */
#include "trevanta/reports.h"

#include <string>
#include <vector>

#include "common/textfile.h"
#include "trevanta/head_mapping.h"

namespace trevanta {
namespace {

std::string text(int64_t value) { return std::to_string(value); }

void writeBus(common::LineSink& file, const QuantumBus& bus, int32_t b) {
  const std::vector<std::string> lines = {
      " ",
      "  Bus(" + text(b) + ")",
      "    Bus Type = " + bus.busType,
      "    Head Slot Location = " + text(bus.headSlotLocation),
      "    Partnumber = " + bus.partNumber,
      "    Version = " + bus.version,
      "    Topoaddress = " + bus.topoAddress,
      "    Position = " + text(bus.position),
      "    InputWordCount = " + text(bus.inputWordCount),
      "    OutputWordCount = " + text(bus.outputWordCount),
      "    BlockInputWordCount = " + text(bus.blockInputWordCount),
      "    BlockOutputWordCount = " + text(bus.blockOutputWordCount),
      "    BlockHealthStart = " + text(bus.blockHealthStart),
      "    BlockInputStart = " + text(bus.blockInputStart),
      "    BlockOutputStart = " + text(bus.blockOutputStart),
  };
  for (const std::string& line : lines) file.line(line);
}

// The lines of one direction of a module's data ("Input" or "Output"); the
// PLC address lines only when the module has a reference offset.
void addData(std::vector<std::string>& lines, const std::string& kind, int32_t bytes,
             int32_t refOffset, int32_t isRegister, int64_t blockStart, int64_t blockCount,
             const std::string& plcStart, const std::string& plcStop) {
  // A module without bytes in this direction adds nothing, so an input-only module shows no output
  // lines at all.
  if (bytes < 1) return;
  const std::string indent = "           ";
  // `kind` is worked into the labels: "Input" gives "InputBytes", "BlockInputStart" and, further
  // down, "PLC Inputs Start at". Its spelling is therefore part of the report's text.
  lines.insert(lines.end(), {
                                indent + kind + "Bytes = " + text(bytes),
                                indent + kind + "RefOffset = " + text(refOffset),
                                indent + kind + "IsRegister = " + text(isRegister),
                                indent + "Block" + kind + "Start = %MW" + text(blockStart),
                                indent + "Block" + kind + "Count = " + text(blockCount),
                            });
  if (refOffset < 1) return;
  lines.push_back(indent + "PLC " + kind + "s Start at " + plcStart);
  lines.push_back(indent + "PLC " + kind + "s Stop at  " + plcStop);
}

void writeSlot(common::LineSink& file, const QuantumSlot& slot, int32_t s) {
  std::vector<std::string> lines = {
      "         Slot(" + text(s) + ")",
      "           Partnumber = " + slot.partNumber,
  };
  // The slot's inputNumber and outputNumber are passed as the byte counts, which decide whether a
  // direction is shown. Inputs are added first, so they stand before the outputs of the same slot.
  addData(lines, "Input", slot.inputNumber, slot.inputRefOffset, slot.inputIsRegister,
          slot.blockInputStart, slot.blockInputCount, slot.plcInputsStart, slot.plcInputsStop);
  addData(lines, "Output", slot.outputNumber, slot.outputRefOffset, slot.outputIsRegister,
          slot.blockOutputStart, slot.blockOutputCount, slot.plcOutputsStart, slot.plcOutputsStop);
  for (const std::string& line : lines) file.line(line);
}

// A drop's lines stand before each of its racks.
void writeRack(common::LineSink& file, const QuantumDrop& drop, int32_t d, int32_t r) {
  const QuantumRack& rack = drop.rack[r];
  // The word counts and starts belong to the whole drop, not to the rack named below them. For a
  // drop with two racks the same figures appear twice and must not be added up.
  const std::vector<std::string> lines = {
      " ",
      "    Drop(" + text(d) + ")",
      "       BlockInputWordCount = " + text(drop.blockInputWordCount),
      "       BlockInputStart = %MW" + text(drop.blockInputStart),
      "       BlockOutputWordCount = " + text(drop.blockOutputWordCount),
      "       BlockOutputStart = %MW" + text(drop.blockOutputStart),
      "       Rack(" + text(r) + ") = " + rack.partNumber,
  };
  for (const std::string& line : lines) file.line(line);
  // Slots keep their own numbers and gaps are not closed up: with only slots 2 and 5 filled, the
  // report shows Slot(2) and Slot(5).
  for (int32_t s = 1; s <= kMaxSlot; ++s) {
    if (!rack.slot[s].partNumber.empty()) writeSlot(file, rack.slot[s], s);
  }
}

void printHeadSummary(common::LineSink& out, const NomHead& head, int32_t h) {
  printHeadHeading(out, head, h, "  Summary: ");
  // Each block's start is shown only when the block has words.
  const struct {
    const char* count;
    const char* start;
    int64_t words;
    int64_t first;
  } blocks[] = {
      {").SpecificInBlockCount = ", ").SpecificInBlockStart = ", head.specificInBlockCount,
       head.specificInBlockStart},
      {").SpecificOutBlockCount = ", ").SpecificOutBlockStart = ", head.specificOutBlockCount,
       head.specificOutBlockStart},
      {").GlobalInBlockCount = ", ").GlobalInBlockStart = ", head.globalInBlockCount,
       head.globalInBlockStart},
      {").GlobalOutBlockCount = ", ").GlobalOutBlockStart = ", head.globalOutBlockCount,
       head.globalOutBlockStart},
      {").DioInBlockCount = ", ").DioInBlockStart = ", head.dioInBlockCount, head.dioInBlockStart},
      {").DioOutBlockCount = ", ").DioOutBlockStart = ", head.dioOutBlockCount,
       head.dioOutBlockStart},
  };
  const std::string name = "    NOMhead(" + text(h);
  // A block of 12 words starting at 500 gives two lines, the count 12 and the start 500; a block
  // of 0 words gives only its count line, so a start that means nothing is not printed.
  for (const auto& block : blocks) {
    out.line(name + block.count + text(block.words));
    if (block.words >= 1) out.line(name + block.start + text(block.first));
  }
}

}  // namespace

void writeHardwareSummary(const WorkFolder& folder, const Plant& plant) {
  common::OutFile file;
  common::openOrFail(file, folder.hostFile("qbus.txt"));
  file.line("Quantum Hardware...");
  for (int32_t b = 1; b <= kMaxBus; ++b) {
    const QuantumBus& bus = plant.buses[b];
    if (bus.partNumber.empty()) continue;
    writeBus(file, bus, b);
    for (int32_t d = 1; d <= kMaxDrop; ++d) {
      for (int32_t r = 1; r <= kMaxRack; ++r) {
        // The drop itself is not tested: it appears only through a rack that has a part number,
        // and a drop whose racks all lack one leaves no trace in the file.
        if (!bus.drop[d].rack[r].partNumber.empty()) writeRack(file, bus.drop[d], d, r);
      }
    }
  }
  file.close();
}

void printHeadSummaries(common::Console& console, common::LineSink& notes, const HeadTable& heads) {
  common::TeeSink out(console, notes);
  // The bound is inclusive, as in mapHeads, and the same part number test applies, so the summary
  // covers the same heads as the mapping.
  for (int32_t h = 0; h <= heads.nomCount; ++h) {
    if (!heads[h].partNumber.empty()) printHeadSummary(out, heads[h], h);
  }
}

}  // namespace trevanta
