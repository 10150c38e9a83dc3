/*
 * Turns the plant's head records into device entries, generated sections and a partial restore
 * file per mapped head. For each head, mapHead empties the four device data files, fills in
 * missing addresses, appends the entries of Peer Cop nodes and DIO racks, and last has the restore
 * file built from those files. The XML source files are appended to but not emptied here, so they
 * gather the output of successive heads. The plant, the register map and the section lists are
 * shared by reference with the caller. The order in mapHead matters, because later steps read
 * addresses and files that earlier ones leave.
 */
#include "trevanta/head_mapping.h"

#include <string>
#include <utility>
#include <vector>

#include "common/devconf.h"
#include "common/number.h"
#include "common/text.h"
#include "common/textfile.h"
#include "trevanta/generate/qdio_ddts.h"
#include "trevanta/generate/qdio_restore.h"
#include "trevanta/generate/qdio_sections.h"
#include "trevanta/generate/source_files.h"
#include "trevanta/model/node_config.h"

namespace trevanta {
namespace {

std::string text(int64_t value) { return std::to_string(value); }

// How a notes line of a Peer Cop entry ends: its BIN/BCD label for word
// references, a blank otherwise.
std::string ending(const std::string& reference, int32_t bcd) {
  // The bcd value counts for these two word references alone; with another reference it is
  // ignored.
  return reference == "%IW" || reference == "%MW" ? " " + binBcdLabel(bcd) : std::string(" ");
}

}  // namespace

// One direction of specific data: device entries, reservations of the old
// registers, one console line across the nodes and a notes line per node.
struct HeadMapping::SpecificKind {
  // Receives three entries per valid node from mapSpecific; configureRacks later appends the
  // entries of the DIO racks to the same file.
  const char* file;
  // Stands between the two node numbers in the name of a register's owner: device node 10 and peer
  // node 5 give "HVX6_10 Specific INPUT from Node 5".
  const char* owner;        // " Specific INPUT from Node "
  const char* console;      // "    Specific Inputs from "
  const char* notes;        // "     Specific Input from Node "
  const char* preposition;  // "  into "
  const char* none;         // "   No Specific Inputs"
};

const HeadMapping::SpecificKind HeadMapping::kSpecificInputs{kSpecificInFile,
                                                             " Specific INPUT from Node ",
                                                             "    Specific Inputs from ",
                                                             "     Specific Input from Node ",
                                                             "  into ",
                                                             "   No Specific Inputs"};
const HeadMapping::SpecificKind HeadMapping::kSpecificOutputs{kSpecificOutFile,
                                                              " Specific OUTPUT to Node ",
                                                              "   Specific Outputs from ",
                                                              "     Specific Output to Node ",
                                                              "  from ",
                                                              "   No Specific Outputs"};

// Apart from the tee sink, the members are references, so the objects passed in must outlive this
// one. The tee sink sends one line to both the console and the notes.
HeadMapping::HeadMapping(const Options& options, const WorkFolder& folder, common::Console& console,
                         common::LineSink& notes, Plant& plant, RegisterMap& registers,
                         SectionHeaders& sections)
    : options_(options),
      folder_(folder),
      console_(console),
      notes_(notes),
      consoleAndNotes_(console, notes),
      plant_(plant),
      registers_(registers),
      sections_(sections) {}

void HeadMapping::mapHeads() {
  // nomCount is the last index, so a value of 2 looks at heads 0, 1 and 2. A record without a part
  // number is a gap and is passed over.
  for (int32_t h = 0; h <= plant_.heads.nomCount; ++h) {
    if (!plant_.heads[h].partNumber.empty()) mapHead(h);
  }
}

void HeadMapping::mapHead(int32_t h) {
  // A reference rather than a copy: askAddresses changes the plant's own record through the index,
  // and the steps after it read the new addresses through this name.
  NomHead& head = plant_.heads[h];
  showHead(h);
  emptyDataFiles();
  // Comes before the mapping because the owner names of reserved registers contain hvx6Drop, and
  // the name of the restore file is made from hvx6Ip.
  askAddresses(h);
  console_.line("     ------ Peer Cop -----------");
  appendPeerCopSection(kInputSectionsFile, writeSpecificInputSection, head);
  mapSpecific(head, head.specificIn, kSpecificInputs);
  appendPeerCopSection(kOutputSectionsFile, writeSpecificOutputSection, head);
  mapSpecific(head, head.specificOut, kSpecificOutputs);
  appendPeerCopSection(kInputSectionsFile, writeGlobalInputSection, head);
  mapGlobalInputs(head);
  appendPeerCopSection(kOutputSectionsFile, writeGlobalOutputSection, head);
  mapGlobalOutput(head);
  appendTo(kVariablesFile,
           [&](common::LineSink& out) { writeHeadVariables(out, head, options_.locatedOffset); });
  // Opens the head's configuration section, which stays open in the file while the racks append
  // their control blocks to it. Closing it before configureRacks would leave those blocks outside
  // the section.
  appendTo(kConfigSectionsFile,
           [&](common::LineSink& out) { openHeadConfigSection(sections_, out, head); });
  if (plant_.dioDrops.count() >= 1) {
    consoleAndNotes_.line("     ------ Quantum DIO -----------");
    configureRacks(h, [&](const NodeConfig& rack) { writeRackSources(rack); });
  }
  appendTo(kConfigSectionsFile,
           [&](common::LineSink& out) { closeHeadConfigSection(options_.archive, out); });
  // Last, because the data files it names are complete only after configureRacks has appended the
  // entries of the racks.
  writeRestoreFile(head);
}

// Picks the drops of this head out of the list for the whole plant and adds a rack record for
// each. A second call for the same head would add its racks and their entries again.
void HeadMapping::configureRacks(int32_t h, const RackGenerators& generate) {
  const NomHead& head = plant_.heads[h];
  HeadRacks& racks = plant_.racks[h];
  for (int32_t k = 1; k <= plant_.dioDrops.count(); ++k) {
    DioDrop& drop = plant_.dioDrops[k];
    // A drop belongs to the head whose slot position it names; k runs over the drops of all heads.
    if (drop.headSlotLocation != head.position) continue;
    // The drop takes over the head's addresses before fillNodeConfig runs, since that call is
    // given just the plant, the new record and the drop's index.
    drop.headIp = head.headIp;
    drop.healthBlockStart = head.healthBlockStart;
    drop.hvx6Ip = head.hvx6Ip;
    drop.hvx6Drop = head.hvx6Drop;
    consoleAndNotes_.line("    Found QDIO Rack at DIOdrop(" + text(k) + ") node " +
                          text(drop.dropNumber));
    NodeConfig& rack = racks.add();
    fillNodeConfig(plant_, rack, k);
    // The rack's number is its place among this head's racks, not k: if drops 1 and 3 belong to
    // the head, they become racks 1 and 2.
    listNodeConfig(notes_, rack, racks.count());
    appendRackEntries(kSpecificInFile, rack.targetDrop, rack.dioInBlockStart, rack.dioInBlockCount);
    appendRackEntries(kSpecificOutFile, rack.targetDrop, rack.dioOutBlockStart,
                      rack.dioOutBlockCount);
    // An empty function is the default argument and would throw when called, so a caller can
    // configure the racks without generating sources.
    if (generate) generate(rack);
  }
}

// Runs before askAddresses, so an address that is still missing appears here as an empty value or
// node 0.
void HeadMapping::showHead(int32_t h) {
  const NomHead& head = plant_.heads[h];
  printHeadHeading(consoleAndNotes_, head, h, "  *Found ");
  // Each label starts with the closing bracket of the index, so head 1 with 12 words gives "
  // NOMhead(1).DioInBlockCount = 12".
  const std::vector<std::pair<const char*, std::string>> fields = {
      {").SpecificInBlockCount = ", text(head.specificInBlockCount)},
      {").SpecificOutBlockCount = ", text(head.specificOutBlockCount)},
      {").GlobalInBlockCount = ", text(head.globalInBlockCount)},
      {").GlobalOutBlockCount = ", text(head.globalOutBlockCount)},
      {").DioInBlockCount = ", text(head.dioInBlockCount)},
      {").DioOutBlockCount = ", text(head.dioOutBlockCount)},
  };
  for (const auto& [label, value] : fields) {
    consoleAndNotes_.line("    NOMhead(" + text(h) + label + value);
  }
}

// Starts the four files over with one blank line for each head. The mapping methods open them in
// append mode, so without this step a head's restore file would also take in the entries of the
// head before it.
void HeadMapping::emptyDataFiles() {
  for (const char* file : {kSpecificInFile, kSpecificOutFile, kGlobalInFile, kGlobalOutFile}) {
    common::OutFile data;
    common::openOrFail(data, folder_.hostFile(file));
    data.line("");
    data.close();
  }
}

// Asks until the answer is an IP address that `taken` finds free (an
// empty text); `taken` gives the refusal otherwise.
std::string HeadMapping::askIp(const char* question,
                               const std::function<std::string(const std::string&)>& taken) {
  // Leaves the loop only with an accepted address; there is no limit on the attempts.
  for (;;) {
    const std::string answer = prompt(console_, question);
    if (!isIpAddress(answer)) {
      console_.line("'" + answer + "' is not a valid IP address, try again.");
      continue;
    }
    // The format is checked first, so the callback gets nothing but valid addresses, and its text
    // becomes the message shown to the operator.
    const std::string refusal = taken(answer);
    if (refusal.empty()) return answer;
    console_.line(refusal + ", try again.");
  }
}

// Why head h's M580 cannot have `ip`: another device of the project has it.
std::string HeadMapping::takenAsM580Ip(int32_t h, const std::string& ip) const {
  // Compares with the HVX6 addresses alone, the head's own included. Two heads may therefore have
  // the same M580 address without a refusal.
  for (int32_t k = 0; k <= plant_.heads.nomCount; ++k) {
    const NomHead& other = plant_.heads[k];
    if (!other.partNumber.empty() && other.hvx6Ip == ip) {
      return "ERROR: M580 IP " + ip + " of head " + text(h) + " is also the HVX6 IP of head " +
             text(k);
    }
  }
  return {};
}

// Why head h's device cannot have `ip`: another head's device or an M580
// (the head's own included) has it.
std::string HeadMapping::takenAsHvx6Ip(int32_t h, const std::string& ip) const {
  const std::string refusal = "ERROR: HVX6 IP " + ip + " of head " + text(h) + " is also the ";
  // The device addresses of the other heads come first, so that clash is the one reported when
  // both exist. Heads still waiting for their address hold an empty text, which cannot equal a
  // valid answer.
  for (int32_t k = 0; k <= plant_.heads.nomCount; ++k) {
    const NomHead& other = plant_.heads[k];
    if (k != h && !other.partNumber.empty() && other.hvx6Ip == ip) {
      return refusal + "HVX6 IP of head " + text(k);
    }
  }
  for (int32_t k = 0; k <= plant_.heads.nomCount; ++k) {
    const NomHead& other = plant_.heads[k];
    if (!other.partNumber.empty() && other.headIp == ip) {
      return refusal + "M580 IP of head " + text(k);
    }
  }
  return {};
}

// Asks only for what is still missing and marks just those values as coming from the prompt;
// values already present keep their source and are not checked here.
void HeadMapping::askAddresses(int32_t h) {
  NomHead& head = plant_.heads[h];
  if (head.headIp.empty()) {
    head.headIp =
        askIp("    HEAD IP:  Enter future IP Address of M580 for this Head Replacement (x.x.x.x)",
              [&](const std::string& ip) { return takenAsM580Ip(h, ip); });
    head.headIpSource = AddressSource::Prompt;
  }
  if (head.hvx6Ip.empty()) {
    head.hvx6Ip = askIp("    HVX6 IP:  Enter HVX6 IP Address for this Head Replacement (x.x.x.x)",
                        [&](const std::string& ip) { return takenAsHvx6Ip(h, ip); });
    head.hvx6IpSource = AddressSource::Prompt;
  }
  // Zero means that no node is known yet. A refused answer leaves it at zero, which is what keeps
  // the loop asking.
  while (head.hvx6Drop == 0) {
    const int32_t node = common::readNumber(
        prompt(console_, "    HVX6 Node:  Enter HVX6 MB+ node for this Head Replacement (1-64)"));
    if (node < 1 || node > 64) {
      console_.line("Error: You Entered '" + text(node) + "' but MB+ node must be 1-64.");
      continue;
    }
    const std::string taken = nodeTakenOnNetwork(plant_, h, node);
    if (taken.empty()) {
      head.hvx6Drop = node;
      head.hvx6DropSource = AddressSource::Prompt;
    } else {
      console_.line(nodeTakenError(h, node, taken) + ", try again.");
    }
  }
}

// Handles one direction, with the table's index as the peer's node number. For each valid entry it
// writes the device entries, reserves registers where needed and adds a notes line.
void HeadMapping::mapSpecific(const NomHead& head,
                              const common::FixedTable<PeerCopEntry, kMaxNode>& entries,
                              const SpecificKind& kind) {
  common::OutFile data;
  common::openOrFail(data, folder_.hostFile(kind.file), common::OutFile::Mode::Append);
  std::string consoleLine;
  for (int32_t n = 1; n <= kMaxNode; ++n) {
    const PeerCopEntry& entry = entries[n];
    if (!isValid(entry)) continue;
    // Node n owns the three entries from 3n-3 on: for node 5, entry 12 is 0, entry 13 the block's
    // start and entry 14 its word count.
    common::writeEntry(data, 3 * n - 3, 0);
    common::writeEntry(data, 3 * n - 2, entry.blockStart);
    common::writeEntry(data, 3 * n - 1, entry.words);
    // Reservations concern %MW registers, so a reference such as %IW gets its device entries but
    // reserves nothing.
    if (entry.reference == "%MW") {
      registers_.reserve("HVX6_" + text(head.hvx6Drop) + kind.owner + text(n), entry.registerNumber,
                         entry.words);
    }
    // The first node brings the heading and later ones a comma. An empty line after the loop thus
    // also tells that no valid entry was found.
    consoleLine += (consoleLine.empty() ? std::string(kind.console) : std::string(",")) +
                   common::spacePadded(n, 2);
    notes_.line(kind.notes + common::spacePadded(n, 2) + kind.preposition + entry.reference +
                common::spacePadded(entry.registerNumber, 7) + " count " +
                common::spacePadded(entry.words, 2) + "   " +
                ending(entry.reference, entry.binBcd));
  }
  data.close();
  // The notes already have a line per node, so the summary goes to the console alone; the message
  // that there are none goes to both.
  if (consoleLine.empty()) {
    consoleAndNotes_.line(kind.none);
  } else {
    console_.line(consoleLine);
  }
}

// Writes one block per node that sends global data, then goes through the node's sub-fields for
// reservations and notes. Several sub-fields may share the one block.
void HeadMapping::mapGlobalInputs(const NomHead& head) {
  common::OutFile data;
  common::openOrFail(data, folder_.hostFile(kGlobalInFile), common::OutFile::Mode::Append);
  std::string consoleLine;
  for (int32_t n = 1; n <= kMaxNode; ++n) {
    const GlobalInputNode& node = head.globalIn[n];
    if (node.words < 1) continue;
    // Nodes lie 32 entries apart and use four of them: node 1 writes entries 3 to 6, node 2
    // entries 35 to 38.
    common::writeEntry(data, 32 * n - 29, 0);
    // The node's start is relative to the head's global input block, unlike the start in a
    // specific entry: a block at 1000 and a node start of 10 give 1010.
    common::writeEntry(data, 32 * n - 28, head.globalInBlockStart + node.blockStart);
    common::writeEntry(data, 32 * n - 27, 1);
    common::writeEntry(data, 32 * n - 26, node.words);
    bool nodeShown = false;
    for (int32_t k = 1; k <= kMaxSubField; ++k) {
      const GlobalInputField& field = node.subField[k];
      if (!isValid(field)) continue;
      // Fields in %M take no register reservation. Leading blanks are dropped first, because the
      // comparison is exact.
      if (common::withoutLeadingBlanks(field.reference) != "%M") {
        registers_.reserve("HVX6_" + text(head.hvx6Drop) + " GLOBAL INPUT from Node " + text(n),
                           field.registerNumber, field.words);
      }
      // A node with several valid fields is named once in the console line, while each field has
      // its own notes line.
      if (!nodeShown) {
        consoleLine +=
            (consoleLine.empty() ? std::string("      Global Inputs from ") : std::string(",")) +
            common::spacePadded(n, 2);
        nodeShown = true;
      }
      notes_.line("     Global Input from Node " + common::spacePadded(n, 2) + "  into " +
                  field.reference + common::spacePadded(field.registerNumber, 7) + " count " +
                  common::spacePadded(field.words, 2) + "  at offset " +
                  common::spacePadded(field.index, 2) + "   " +
                  ending(field.reference, field.binBcd));
    }
  }
  data.close();
  if (consoleLine.empty()) {
    consoleAndNotes_.line("   No Global Inputs");
  } else {
    console_.line(consoleLine);
  }
}

void HeadMapping::mapGlobalOutput(const NomHead& head) {
  const PeerCopEntry& out = head.globalOut;
  // Without a valid output the method returns before opening the file, which then keeps just the
  // blank line from emptyDataFiles.
  if (!isValid(out)) {
    consoleAndNotes_.line("   No Global Output");
    return;
  }
  common::OutFile data;
  common::openOrFail(data, folder_.hostFile(kGlobalOutFile), common::OutFile::Mode::Append);
  common::writeEntry(data, 0, 0);
  common::writeEntry(data, 1, head.globalOutBlockStart);
  common::writeEntry(data, 2, out.words);
  data.close();
  notes_.line("     Global Output from " + out.reference +
              common::spacePadded(out.registerNumber, 7) + " count " +
              common::spacePadded(out.words, 2) + "   " + ending(out.reference, out.binBcd));
  console_.line("   Global Output are Sent");
}

// The three entries of a rack's node in a specific input or output file,
// when its block was placed.
void HeadMapping::appendRackEntries(const char* file, int32_t node, int64_t start, int64_t count) {
  // A start or count below 1 means there is no block in this direction, and the node gets no
  // entries in that file.
  if (start < 1 || count < 1) return;
  common::OutFile data;
  common::openOrFail(data, folder_.hostFile(file), common::OutFile::Mode::Append);
  // The same numbering as in mapSpecific, as racks and Peer Cop nodes share these files: node 10
  // writes entries 27, 28 and 29.
  common::writeEntry(data, 3 * node - 3, 0);
  common::writeEntry(data, 3 * node - 2, start);
  common::writeEntry(data, 3 * node - 1, count);
  data.close();
}

// A rack's control block, variables and input and output sections; its
// data go through the mailbox of the head whose slot its record names.
void HeadMapping::writeRackSources(const NodeConfig& rack) {
  const std::string_view source = options_.archive;
  // The generator is handed the rack alone, so the head is found again through the slot stored in
  // the rack's record.
  const NomHead& servingHead = plant_.heads[plant_.heads.findBySlot(rack.headSlotLocation)];
  appendTo(kConfigSectionsFile, [&](common::LineSink& out) { writeRackControlBlock(out, rack); });
  appendTo(kVariablesFile, [&](common::LineSink& out) { writeRackVariables(out, rack); });
  appendTo(kInputSectionsFile, [&](common::LineSink& out) {
    writeRackInputSection(sections_, source, out, rack, servingHead);
  });
  appendTo(kOutputSectionsFile, [&](common::LineSink& out) {
    writeRackOutputSection(sections_, source, out, rack, servingHead);
  });
}

void HeadMapping::writeRestoreFile(const NomHead& head) {
  const std::string name = restoreFileName(head.hvx6Ip);
  console_.line("  Build the HVX6_partial_Restore..." + folder_.fullName(name));
  common::OutFile restore;
  common::openOrFail(restore, folder_.hostFile(name));
  writePartialRestore(restore, head,
                      DeviceDataFiles{.specificIn = folder_.file(kSpecificInFile),
                                      .specificOut = folder_.file(kSpecificOutFile),
                                      .globalIn = folder_.file(kGlobalInFile),
                                      .globalOut = folder_.file(kGlobalOutFile)});
  restore.close();
}

void HeadMapping::appendPeerCopSection(const char* file, PeerCopSectionWriter write,
                                       const NomHead& head) {
  appendTo(file, [&](common::LineSink& out) { write(sections_, options_.archive, out, head); });
}

// The file is closed again before returning, so that a later step can append to the same file, as
// the rack sources do with the configuration sections.
void HeadMapping::appendTo(const char* file, const std::function<void(common::LineSink&)>& write) {
  common::OutFile out;
  common::openOrFail(out, folder_.hostFile(file), common::OutFile::Mode::Append);
  write(out);
  out.close();
}

std::string nodeTakenOnNetwork(const Plant& plant, int32_t h, int32_t node) {
  const NomHead& head = plant.heads[h];
  // Drops are looked at first, so a node that is both a DIO drop and a Peer Cop node is reported
  // as the drop.
  for (int32_t k = 1; k <= plant.dioDrops.count(); ++k) {
    const DioDrop& drop = plant.dioDrops[k];
    if (drop.headSlotLocation == head.position && drop.dropNumber == node) {
      return "DIO drop " + text(node);
    }
  }
  // Keeps the node within the Peer Cop tables before it is used as their index; node 0, for one,
  // ends here with an empty answer.
  if (node < 1 || node > kMaxNode) return {};
  if (isValid(head.specificIn[node]) || isValid(head.specificOut[node]) ||
      head.globalIn[node].words >= 1) {
    return "Peer Cop node " + text(node);
  }
  return {};
}

std::string nodeTakenError(int32_t h, int32_t node, const std::string& taken) {
  return "ERROR: HVX6 node " + text(node) + " of head " + text(h) + " is also " + taken +
         " on its network";
}

void checkGivenNodes(common::Console& console, const Plant& plant) {
  for (int32_t h = 0; h <= plant.heads.nomCount; ++h) {
    const NomHead& head = plant.heads[h];
    // Heads with node 0 are left to askAddresses, which makes the same check on each answer.
    if (head.partNumber.empty() || head.hvx6Drop == 0) continue;
    const std::string taken = nodeTakenOnNetwork(plant, h, head.hvx6Drop);
    if (taken.empty()) continue;
    console.line(nodeTakenError(h, head.hvx6Drop, taken) + ".");
    common::endRunAfterKey(console);
  }
}

void printHeadHeading(common::LineSink& out, const NomHead& head, int32_t h,
                      std::string_view title) {
  out.line(" ");
  out.line(std::string(title) + head.partNumber + " v" + head.version + " in Local Rack Slot " +
           text(head.position) + "    '" + head.name + "'");
  const std::pair<const char*, std::string> fields[] = {
      {").HeadIP = ", head.headIp},
      {").head_index = ", text(head.headIndex)},
      {").HVX6_IP = ", head.hvx6Ip},
      {").HVX6_Drop = ", text(head.hvx6Drop)},
      {").MaintainInputs = ", text(head.maintainInputs)},
      {").HealthBlockStart = ", text(head.healthBlockStart)},
  };
  for (const auto& [label, value] : fields) {
    out.line("    NOMhead(" + text(h) + label + value);
  }
}

std::string restoreFileName(std::string_view hvx6Ip) {
  std::string address = common::underscoredIp(hvx6Ip);
  // Addresses typed at the prompt have passed isIpAddress, but one set before this step was not
  // checked here and could still contain a separator.
  for (char& c : address) {
    if (c == '/' || c == '\\') c = '_';
  }
  return "HVX6_" + address + "_Partial_Restore.hvx6";
}

}  // namespace trevanta
