// What the review report tells of each head beyond its blocks: its DIO
// drops as their racks are served now, its Peer Cop inputs on loss of
// communication and the bits of its health block; and the words of the
// register space that the register list does not tell apart by their use:
// the project's Peer Cop words and the word that the status words of nodes
// without a rack now read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "trevanta/model/plant.h"
#include "trevanta/review/report.h"

namespace trevanta {

/// Fills the drops, the Peer Cop inputs' behaviour, the health block's
/// nodes and its watchdog word of `report`, the report of head `h`, whose
/// module rows are gathered already; declared addresses are the register
/// numbers plus `locatedOffset`.
void gatherHeadFacts(const Plant& plant, int32_t h, int32_t locatedOffset, HeadReport& report);

/// Words of the register space that the map draws by a use of their own,
/// whoever the register list gives them to.
struct MarkedWords {
  int64_t first = 0;
  int64_t count = 0;
  WordUse use = WordUse::PeerCop;
  std::string owner;  // what they hold
};

/// The %MW Peer Cop words of every head, labelled as in `heads` (the
/// reports of the plant's heads with a part number, in order), and the top
/// register when `topRegisterReaders` (status words) now read it.
std::vector<MarkedWords> markedWords(const Plant& plant, const std::vector<HeadReport>& heads,
                                     int64_t topRegister,
                                     const std::vector<std::string>& topRegisterReaders);

/// The label of the head whose generated block `owner` names (its slot
/// after "_Hs"), from `heads`; empty when none is.
std::string headOfOwner(std::string_view owner, const std::vector<HeadReport>& heads);

}  // namespace trevanta
