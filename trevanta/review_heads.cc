/*
 * Turns the plant's racks, Peer Cop entries and health block into rows of the review report.
 * gatherHeadFacts works on one head at a time and needs the report's module rows filled first,
 * since each drop looks up its adapter there. markedWords and headOfOwner run against the finished
 * head reports, taking labels and slots from them. Nothing here changes the plant; results go into
 * the report passed in or are returned.
 */
#include "trevanta/review_heads.h"

#include <string_view>

#include "common/text.h"
#include "trevanta/generate/qdio_ddts.h"

namespace trevanta {
namespace {

using std::to_string;

// The bit of node `node` in the health block's bitmap at word `bitmap`.
std::string healthBit(int64_t healthFirst, int32_t bitmap, int64_t node) {
  // Nodes count from 1, bits from 0, sixteen nodes to a word: with healthFirst 1000 and bitmap 2,
  // node 16 gives %MW1002.15 and node 17 gives %MW1003.0.
  return "%MW" + to_string(healthFirst + bitmap + (node - 1) / 16) + "." +
         to_string((node - 1) % 16);
}

void addRole(std::string& roles, std::string_view role) {
  if (!roles.empty()) roles += ", ";
  roles += role;
}

bool isWordReference(std::string_view reference) {
  return common::withoutLeadingBlanks(reference) == "%MW";
}

}  // namespace

void gatherHeadFacts(const Plant& plant, int32_t h, int32_t locatedOffset, HeadReport& report) {
  const NomHead& head = plant.heads[h];
  const HeadRacks& racks = plant.racks[h];
  report.maintainInputs = head.maintainInputs;
  for (int32_t k = 1; k <= racks.count(); ++k) {
    const NodeConfig& rack = racks[k];
    DropReport drop;
    drop.drop = rack.targetDrop;
    drop.holdUpTime = rack.holdup;
    drop.holdUpSent = kRackHoldUp;
    drop.statusFirst = rack.dioInBlockStart + locatedOffset;
    drop.controlBlock = rackPrefix(rack) + "_Control";
    for (const ModuleRow& module : report.modules) {
      // Without a matching row, or with one that has no earlier input address, the drop is still
      // reported, its adapter fields left at their defaults.
      if (module.drop == rack.targetDrop && module.rack == 1 &&
          module.partNumber == kCraPartNumber && !module.inputs.before.empty()) {
        drop.adapter = module.inputs.before;
        drop.adapterNow = module.inputs.after;
      }
    }
    report.drops.push_back(std::move(drop));
  }
  // A start of 0 or less means the head has no health block: the drops above stay, while the
  // watchdog word and node list remain untouched.
  if (head.healthBlockStart <= 0) return;
  const int64_t health = head.healthBlockStart + locatedOffset;
  report.watchdogWord = health + kHealthWatchdogWord;
  for (int32_t n = 1; n <= kMaxNode; ++n) {
    HealthNode node;
    node.node = n;
    for (int32_t k = 1; k <= racks.count(); ++k) {
      // The drop number serves as the node number here, so a node can be a DIO drop and a Peer Cop
      // partner at once; its roles are then joined by commas.
      if (racks[k].targetDrop != n) continue;
      addRole(node.belongsTo, "DIO drop " + to_string(n));
      node.specificOutput = healthBit(health, kHealthSpecificOutputWord, n);
      node.specificInput = healthBit(health, kHealthSpecificInputWord, n);
    }
    if (isValid(head.specificIn[n])) {
      addRole(node.belongsTo, "Peer Cop specific input");
      node.specificInput = healthBit(health, kHealthSpecificInputWord, n);
    }
    if (isValid(head.specificOut[n])) {
      addRole(node.belongsTo, "Peer Cop specific output");
      node.specificOutput = healthBit(health, kHealthSpecificOutputWord, n);
    }
    if (head.globalIn[n].words >= 1) {
      addRole(node.belongsTo, "Peer Cop global input");
      node.globalInput = healthBit(health, kHealthGlobalInputWord, n);
    }
    if (!node.belongsTo.empty()) report.healthNodes.push_back(std::move(node));
  }
}

std::vector<MarkedWords> markedWords(const Plant& plant, const std::vector<HeadReport>& heads,
                                     int64_t topRegister,
                                     const std::vector<std::string>& topRegisterReaders) {
  std::vector<MarkedWords> marked;
  size_t reported = 0;
  for (int32_t h = 0; h <= plant.heads.nomCount && reported < heads.size(); ++h) {
    const NomHead& head = plant.heads[h];
    // Heads without a part number have no report, so `reported` advances only past the others:
    // with part numbers at 0 and 2 alone, plant head 2 takes its label from heads[1].
    if (head.partNumber.empty()) continue;
    const std::string peerCop = heads[reported++].label + " Peer Cop ";
    auto mark = [&](const auto& entry, const std::string& what) {
      // Entries that refer to another memory area are skipped, as their numbers are not %MW words.
      if (isValid(entry) && isWordReference(entry.reference)) {
        marked.push_back({entry.registerNumber, entry.words, WordUse::PeerCop, peerCop + what});
      }
    };
    for (int32_t n = 1; n <= kMaxNode; ++n) {
      mark(head.specificIn[n], "Specific input, node " + to_string(n));
      for (int32_t k = 1; k <= kMaxSubField; ++k) {
        mark(head.globalIn[n].subField[k], "Global input, node " + to_string(n));
      }
      mark(head.specificOut[n], "Specific output, node " + to_string(n));
    }
    mark(head.globalOut, "Global output");
  }
  if (!topRegisterReaders.empty()) {
    std::string readers;
    for (const std::string& word : topRegisterReaders) addRole(readers, word);
    marked.push_back({topRegister, 1, WordUse::StatusTarget, readers});
  }
  return marked;
}

std::string headOfOwner(std::string_view owner, const std::vector<HeadReport>& heads) {
  const size_t at = owner.find("_Hs");
  if (at == std::string_view::npos) return {};
  // Skips the three characters of "_Hs" and reads up to the next underscore or the end: "A_Hs12_B"
  // gives "12". The whole text is compared, so slot 1 does not match it.
  std::string_view digits = owner.substr(at + 3);
  digits = digits.substr(0, digits.find('_'));
  for (const HeadReport& head : heads) {
    if (to_string(head.slot) == digits) return head.label;
  }
  return {};
}

}  // namespace trevanta
