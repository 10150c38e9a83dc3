/*
 * Finds one free run of %MW registers for the blocks of all heads and lays the blocks into it.
 * layOutHeadBlocks adds up the block counts stored in the heads, asks the register map for a run
 * that avoids the project's own Peer Cop registers, reports the result and then lets Layout place
 * head after head. A single cursor passes through the placing methods: each reservation starts at
 * it and moves it on, so the blocks follow one another without gaps. The order of the calls
 * therefore decides the addresses.
 */
#include "trevanta/registers/block_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/text.h"
#include "trevanta/registers/register_map.h"

namespace trevanta {
namespace {

// Each head gets this many health registers, even without any data block. layOutHeadBlocks adds
// the same constant, so the size searched for covers what placeHead reserves.
constexpr int32_t kHealthWords = 13;

std::string text(int64_t value) { return std::to_string(value); }

// The words of one direction (inputs or outputs) of a head's DIO drops.
struct Direction {
  bool input;
  const char* suffix;
};
constexpr Direction kInputs{true, "_DIO_INPUTS"};
constexpr Direction kOutputs{false, "_DIO_OUTPUTS"};

class Layout {
 public:
  Layout(Plant& plant, RegisterMap& registers) : plant_(plant), registers_(registers) {}

  void placeHead(int32_t h, int64_t& cursor) {
    NomHead& head = plant_.heads[h];
    // Position 4 and hvx6Drop 2 give _Hs4_Hn2.
    const std::string prefix = "_Hs" + text(head.position) + "_Hn" + text(head.hvx6Drop);
    // Comes before the DIO blocks because placeDrops copies this start into buses and drop
    // records.
    head.healthBlockStart = reserve("HVX6" + prefix + "_Health", cursor, kHealthWords);
    if (head.specificInBlockCount > 0) {
      head.specificInBlockStart = cursor;
      placeSpecific(head.specificIn, prefix, "_Specific_INPUTS", cursor);
    }
    if (head.globalInBlockCount > 0) {
      head.globalInBlockStart = cursor;
      for (int32_t n = 1; n <= kMaxNode; ++n) {
        // A node's own blockStart stays an offset within the global block. It fits the registers
        // reserved here because the nodes are placed in ascending order, as the second pass
        // counted them.
        const int64_t words = head.globalIn[n].words;
        if (words > 0)
          reserve("QDIO" + prefix + "_Node" + text(n) + "_Global_INPUTS", cursor, words);
      }
    }
    if (head.dioInBlockCount > 0) {
      head.dioInBlockStart = cursor;
      placeDrops(head, kInputs, cursor);
    }
    if (head.specificOutBlockCount > 0) {
      head.specificOutBlockStart = cursor;
      placeSpecific(head.specificOut, prefix, "_Specific_OUTPUTS", cursor);
    }
    if (head.globalOutBlockCount > 0) {
      head.globalOutBlockStart =
          reserve("QDIO" + prefix + "_Global_OUTPUTS", cursor, head.globalOutBlockCount);
    }
    if (head.dioOutBlockCount > 0) {
      head.dioOutBlockStart = cursor;
      placeDrops(head, kOutputs, cursor);
    }
  }

 private:
  // Reserves `count` registers at the cursor, moves it past them and
  // returns where they begin.
  int64_t reserve(const std::string& owner, int64_t& cursor, int64_t count) {
    const int64_t first = cursor;
    registers_.reserve(owner, first, count);
    cursor += count;
    return first;
  }

  void placeSpecific(common::FixedTable<PeerCopEntry, kMaxNode>& entries, const std::string& prefix,
                     const char* suffix, int64_t& cursor) {
    for (int32_t n = 1; n <= kMaxNode; ++n) {
      PeerCopEntry& entry = entries[n];
      // Skipped entries leave no hole, since the cursor moves only in reserve. For the others the
      // offset within the block gives way to a register number.
      if (entry.words <= 0 || entry.registerNumber <= 0) continue;
      entry.blockStart = reserve("QDIO" + prefix + "_Node" + text(n) + suffix, cursor, entry.words);
    }
  }

  // The DIO buses served from the head's slot get the block start; every
  // DIO drop record of the head, in record order, gets its piece, and the
  // matching drops and slots of those buses follow it.
  void placeDrops(const NomHead& head, const Direction& direction, int64_t& cursor) {
    std::vector<int32_t> buses;
    for (int32_t b = 1; b <= kMaxBus; ++b) {
      QuantumBus& bus = plant_.buses[b];
      if (bus.busType != "DIO bus" || bus.headSlotLocation != head.position) continue;
      buses.push_back(b);
      // The cursor has not moved yet, so all buses found here share the start of the head's whole
      // DIO block.
      if (direction.input) {
        bus.blockInputStart = cursor;
        bus.blockHealthStart = head.healthBlockStart;
      } else {
        bus.blockOutputStart = cursor;
      }
    }
    int32_t rowValue = 0;
    for (int32_t d = 1; d <= plant_.dioDrops.count(); ++d) {
      DioDrop& record = plant_.dioDrops[d];
      if (record.headSlotLocation != head.position) continue;
      if (direction.input) {
        record.healthBlockStart = head.healthBlockStart;
        record.hvx6Drop = head.hvx6Drop;
        record.dioInBlockStart = cursor;
      } else {
        record.dioOutBlockStart = cursor;
      }
      // Has to run before the reservation, which moves the cursor past this record's piece. The
      // drop number is looked up on every bus collected above.
      for (int32_t b : buses) placeDrop(plant_.buses[b].drop[record.dropNumber], direction, cursor);
      const int64_t words = direction.input ? record.inBlockCount : record.outBlockCount;
      reserve("QDIO_Hs" + text(record.headSlotLocation) + "_Hn" + text(record.hvx6Drop) + "_Rn" +
                  text(record.dropNumber) + direction.suffix,
              cursor, words);
      if (!direction.input) {
        // Successive records of a head get 11, 22, 34, 46 and so on: the first two steps are 11,
        // later ones 12. The sequence restarts for each head, and only the output direction sets
        // it.
        rowValue = rowValue == 0 ? 11 : (rowValue == 11 ? 22 : rowValue + 12);
        record.rowValue = rowValue;
      }
    }
  }

  // The slots' block starts so far hold the word offset of the module's data
  // inside its drop's data; they become absolute register numbers.
  static void placeDrop(QuantumDrop& drop, const Direction& direction, int64_t cursor) {
    (direction.input ? drop.blockInputStart : drop.blockOutputStart) = cursor;
    for (int32_t r = 1; r <= kMaxRack; ++r) {
      QuantumRack& rack = drop.rack[r];
      if (rack.partNumber.empty()) continue;
      for (int32_t s = 1; s <= kMaxSlot; ++s) {
        QuantumSlot& slot = rack.slot[s];
        // With offset 6 and the cursor at 500 the slot starts at 506. Because the cursor is added
        // to the stored value, a second call for the same drop and direction would shift it twice.
        if (direction.input && slot.blockInputCount >= 1) slot.blockInputStart += cursor;
        if (!direction.input && slot.blockOutputCount >= 1) slot.blockOutputStart += cursor;
      }
    }
  }

  Plant& plant_;
  RegisterMap& registers_;
};

// Registers first .. first + words - 1 of the map's range join `set`.
void addRange(RegisterSet& set, int64_t first, int64_t words) {
  // Clipped at both ends so that no index leaves the set: 3 words from register 10 mark 10, 11 and
  // 12. With 0 words, last falls below first and nothing is marked.
  const int64_t last = std::min<int64_t>(first + words - 1, kMaxRegister);
  for (int64_t r = std::max<int64_t>(first, 1); r <= last; ++r) set[static_cast<size_t>(r)] = true;
}

// The project's own Peer Cop registers of every head, which the per-head
// mapping reserves only after the layout (the global output's never), and
// which the Peer Cop sections copy to and from every cycle: no new block may
// lie on them. Each valid entry counts in full, whether or not its own
// reservation later succeeds.
RegisterSet peerCopRegisters(const HeadTable& heads) {
  // One element more than kMaxRegister lets a register number serve as the index; element 0 stays
  // false.
  RegisterSet set(kMaxRegister + 1, false);
  for (int32_t h = 0; h <= heads.nomCount; ++h) {
    const NomHead& head = heads[h];
    for (int32_t n = 1; n <= kMaxNode; ++n) {
      for (const PeerCopEntry* entry : {&head.specificIn[n], &head.specificOut[n]}) {
        if (isValid(*entry) && entry->reference == "%MW") {
          addRange(set, entry->registerNumber, entry->words);
        }
      }
      for (int32_t k = 1; k <= kMaxSubField; ++k) {
        const GlobalInputField& field = head.globalIn[n].subField[k];
        // Printing a row may have padded the reference, so leading blanks are dropped before
        // comparing. Unlike the entries above, which must be %MW, a valid sub-field counts unless
        // it is %M.
        if (isValid(field) && common::withoutLeadingBlanks(field.reference) != "%M") {
          addRange(set, field.registerNumber, field.words);
        }
      }
    }
    if (isValid(head.globalOut) && head.globalOut.reference == "%MW") {
      addRange(set, head.globalOut.registerNumber, head.globalOut.words);
    }
  }
  return set;
}

}  // namespace

void layOutHeadBlocks(Plant& plant, RegisterMap& registers, common::Console& console,
                      common::LineSink& notes) {
  int64_t inCount = 0;
  int64_t outCount = 0;
  for (int32_t h = 0; h <= plant.heads.nomCount; ++h) {
    const NomHead& head = plant.heads[h];
    inCount +=
        kHealthWords + head.specificInBlockCount + head.globalInBlockCount + head.dioInBlockCount;
    outCount += head.specificOutBlockCount + head.globalOutBlockCount + head.dioOutBlockCount;
  }
  const int64_t total = inCount + outCount;
  // Asks for two registers more than the blocks fill. A result below 1 means that no such run was
  // found; the report below is written in either case.
  const int64_t start = registers.findFreeRun(console, total + 2, topRegister(plant.addressSpaces),
                                              peerCopRegisters(plant.heads));

  const std::vector<std::string> report = {
      "   CPU + NOM Count = " + text(plant.heads.nomCount + 1),
      "       InBlockCount = " + text(inCount),
      "      OutBlockCount = " + text(outCount),
      "    TotalWordCount = " + text(total),
      "        INStartReg = %MW " + text(start) + " - %MW " + text(start + inCount - 1),
      outCount < 1 ? std::string("       OUTStartReg = 0    (No Output words to HVX6.)")
                   : "       OUTStartReg = %MW " + text(start + inCount) + " - %MW " +
                         text(start + inCount + outCount - 1),
  };
  console.line("");
  console.line("---- fixautoregs ---- ");
  for (const std::string& line : report) console.line(line);
  console.line("---- fixautoregs ---- ");
  console.line("");

  notes.line(" ");
  notes.line("---- fixautoregs ---- ");
  notes.line("    " + addressSpacesText(plant.addressSpaces));
  for (const std::string& line : report) notes.line(line);
  notes.line("---- fixautoregs ---- ");
  notes.line(" ");

  if (start < 1) {
    console.line("ERROR: Unable to find a block of " + text(total) + " unused %MW registers.");
    common::endRunAfterKey(console);
  }
  Layout layout(plant, registers);
  // One cursor serves all heads: the next head's health block starts right after the previous
  // head's last block.
  int64_t cursor = start;
  for (int32_t h = 0; h <= plant.heads.nomCount; ++h) layout.placeHead(h, cursor);
}

}  // namespace trevanta
