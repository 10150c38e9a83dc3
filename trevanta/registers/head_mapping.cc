/*
 * Takes the plant's heads one after another, from showing the record to writing the restore file.
 * MAPHEAD sets the order: the data files are reset and missing addresses asked for, then each Peer
 * Cop direction gets its program section and its data entries, and variables, configuration and
 * Quantum racks follow. The steps share the Conversion: its plant supplies the heads, its register
 * map collects the old registers, and its working folder holds files that one step after another
 * reopens for appending. Block starts are read here, not computed, so the layout must have filled
 * them in before.
 */
#include "trevanta/registers/head_mapping.h"

#include <string>
#include <vector>

#include "common/devconf.h"
#include "common/number.h"
#include "common/text.h"
#include "trevanta/cmdline.h"
#include "trevanta/conversion.h"
#include "trevanta/generate/fixed_sources.h"
#include "trevanta/generate/qdio_ddts.h"
#include "trevanta/generate/qdio_restore.h"
#include "trevanta/generate/qdio_sections.h"
#include "trevanta/model/nodeconfig.h"
#include "trevanta/registers/register_map.h"

namespace trevanta {
namespace {

constexpr const char* kSpecificInFile = "HVX6_SI.hvx6";
constexpr const char* kSpecificOutFile = "HVX6_SO.hvx6";
constexpr const char* kGlobalInFile = "HVX6_GI.hvx6";
constexpr const char* kGlobalOutFile = "HVX6_GO.hvx6";

std::string text(int64_t value) { return std::to_string(value); }

// How a notes line of a Peer Cop entry ends: its BIN/BCD label for word
// references, a blank otherwise.
std::string ending(const std::string& reference, int32_t bcd) {
  return reference == "%IW" || reference == "%MW" ? " " + binBcdLabel(bcd) : std::string(" ");
}

// Runs before askAddresses, so an address that has yet to be typed in appears here as empty or,
// for the node, as 0.
void showHead(Conversion& run, int32_t h) {
  common::TeeSink out(run.console, run.files.notes);
  const NomHead& head = run.plant.heads[h];
  printHeadHeading(out, head, h, "  *Found ");
  // Each label starts with the bracket that closes the head index: head 2 with a count of 10 gives
  // "NOMhead(2).SpecificInBlockCount = 10" after the indent.
  const std::vector<std::pair<const char*, std::string>> fields = {
      {").SpecificInBlockCount = ", text(head.SpecificInBlockCount)},
      {").SpecificOutBlockCount = ", text(head.SpecificOutBlockCount)},
      {").GlobalInBlockCount = ", text(head.GlobalInBlockCount)},
      {").GlobalOutBlockCount = ", text(head.GlobalOutBlockCount)},
      {").DioInBlockCount = ", text(head.DioInBlockCount)},
      {").DioOutBlockCount = ", text(head.DioOutBlockCount)},
  };
  for (const auto& [label, value] : fields) {
    out.line("    NOMhead(" + text(h) + label + value);
  }
}

// Leaves each data file with a single blank line. The map functions open these files in Append
// mode and write no entries for absent data, so without this step the entries of the previous head
// would stay in them.
void emptyDataFiles(Conversion& run) {
  for (const char* file : {kSpecificInFile, kSpecificOutFile, kGlobalInFile, kGlobalOutFile}) {
    common::OutFile data;
    common::openOrFail(data, run.files.folder.hostFile(file));
    data.line("");
    data.close();
  }
}

std::string askIp(Conversion& run, const char* question) {
  for (;;) {
    const std::string answer = prompt(run.console, question);
    if (checkIpAddress(answer) == IpCheck::Valid) return answer;
    run.console.line("'" + answer + "' is not a valid IP address, try again.");
  }
}

// Asks only for what the record lacks: an empty IP string or a node of 0. The answers go into the
// plant's own record, where mapSpecific and mapGlobalInputs take the node for their owner names
// and writeRestoreFile takes the address for the file name, so this has to run before them.
void askAddresses(Conversion& run, NomHead& head) {
  if (head.HeadIP.empty()) {
    head.HeadIP = askIp(
        run, "    HEAD IP:  Enter future IP Address of M580 for this Head Replacement (x.x.x.x)");
  }
  if (head.HVX6_IP.empty()) {
    head.HVX6_IP =
        askIp(run, "    HVX6 IP:  Enter HVX6 IP Address for this Head Replacement (x.x.x.x)");
  }
  while (head.HVX6_Drop == 0) {
    const int32_t node = common::readNumber(prompt(
        run.console, "    HVX6 Node:  Enter HVX6 MB+ node for this Head Replacement (1-64)"));
    if (node >= 1 && node <= 64) {
      head.HVX6_Drop = node;
    } else {
      run.console.line("Error: You Entered '" + text(node) + "' but MB+ node must be 1-64.");
    }
  }
}

// One direction of specific data: device entries, reservations of the old
// registers, one console line across the nodes and a notes line per node.
struct SpecificKind {
  const char* file;
  const char* owner;        // " Specific INPUT from Node "
  const char* console;      // "    Specific Inputs from "
  const char* notes;        // "     Specific Input from Node "
  const char* preposition;  // "  into "
  const char* none;         // "   No Specific Inputs"
};

// Serves inputs and outputs alike; what differs between them comes in through `kind`. One pass
// over the nodes feeds the data file, the register map, the notes and the console line. A node
// without a valid entry is left out and does not shift the numbers of later nodes.
void mapSpecific(Conversion& run, NomHead& head,
                 common::FixedTable<PeerCopEntry, kMaxNode>& entries, const SpecificKind& kind) {
  common::OutFile data;
  common::openOrFail(data, run.files.folder.hostFile(kind.file), common::OutFile::Mode::Append);
  std::string consoleLine;
  for (int32_t n = 1; n <= kMaxNode; ++n) {
    const PeerCopEntry& entry = entries[n];
    if (!isValid(entry)) continue;
    // Node n owns the entry numbers 3n-3 to 3n-1, which hold 0, the block start and the word
    // count: node 1 uses 0 to 2, node 5 uses 12 to 14.
    common::writeEntry(data, 3 * n - 3, 0);
    common::writeEntry(data, 3 * n - 2, entry.BlockStart);
    common::writeEntry(data, 3 * n - 1, entry.Words);
    // Only %MW data occupy registers of the map. The reservation is refused silently when one of
    // the registers already has an owner, and that earlier owner then stays.
    if (entry.Reference == "%MW") {
      run.registers.reserve("HVX6_" + text(head.HVX6_Drop) + kind.owner + text(n), entry.Register,
                            entry.Words);
    }
    // An empty string means that no valid node has come yet: the first one brings the title, later
    // ones a comma. If it is still empty after the loop, the "none" text is printed instead.
    consoleLine += (consoleLine.empty() ? std::string(kind.console) : std::string(",")) +
                   common::spacePadded(n, 2);
    run.files.notes.line(kind.notes + common::spacePadded(n, 2) + kind.preposition +
                         entry.Reference + common::spacePadded(entry.Register, 7) + " count " +
                         common::spacePadded(entry.Words, 2) + "   " +
                         ending(entry.Reference, entry.BinBcd));
  }
  data.close();
  if (consoleLine.empty()) {
    common::TeeSink(run.console, run.files.notes).line(kind.none);
  } else {
    run.console.line(consoleLine);
  }
}

// Unlike specific data, the data of one node can be split into several fields. The device entries
// describe the node's block as a whole, while reservations and notes lines go field by field to
// the old destinations.
void mapGlobalInputs(Conversion& run, NomHead& head) {
  common::OutFile data;
  common::openOrFail(data, run.files.folder.hostFile(kGlobalInFile), common::OutFile::Mode::Append);
  std::string consoleLine;
  for (int32_t n = 1; n <= kMaxNode; ++n) {
    GlobalInputNode& node = head.GlobalIn[n];
    if (node.Words < 1) continue;
    // Nodes lie 32 entry numbers apart and use four of them from 32n-29 on: 3 to 6 for node 1, 35
    // to 38 for node 2. The node's BlockStart is an offset within the head's global input block,
    // hence the addition: a head start of 1000 and an offset of 8 give 1008.
    common::writeEntry(data, 32 * n - 29, 0);
    common::writeEntry(data, 32 * n - 28, head.GlobalInBlockStart + node.BlockStart);
    common::writeEntry(data, 32 * n - 27, 1);
    common::writeEntry(data, 32 * n - 26, node.Words);
    bool nodeShown = false;
    for (int32_t k = 1; k <= kMaxSubField; ++k) {
      const GlobalInputField& field = node.SubField[k];
      if (!isValid(field)) continue;
      // %M addresses bits, not words, so such a field takes nothing from the %MW map.
      if (common::withoutLeadingBlanks(field.Reference) != "%M") {
        run.registers.reserve("HVX6_" + text(head.HVX6_Drop) + " GLOBAL INPUT from Node " + text(n),
                              field.Register, field.Words);
      }
      if (!nodeShown) {
        consoleLine +=
            (consoleLine.empty() ? std::string("      Global Inputs from ") : std::string(",")) +
            common::spacePadded(n, 2);
        nodeShown = true;
      }
      run.files.notes.line("     Global Input from Node " + common::spacePadded(n, 2) + "  into " +
                           field.Reference + common::spacePadded(field.Register, 7) + " count " +
                           common::spacePadded(field.Words, 2) + "  at offset " +
                           common::spacePadded(field.Index, 2) + "   " +
                           ending(field.Reference, field.BinBcd));
    }
  }
  data.close();
  if (consoleLine.empty()) {
    common::TeeSink(run.console, run.files.notes).line("   No Global Inputs");
  } else {
    run.console.line(consoleLine);
  }
}

// A head has one global output, so the entry numbers are fixed at 0 to 2. Without a valid entry
// the function returns before opening the file, which then keeps just the blank line from
// emptyDataFiles.
void mapGlobalOutput(Conversion& run, NomHead& head) {
  const PeerCopEntry& out = head.GlobalOut;
  if (!isValid(out)) {
    common::TeeSink(run.console, run.files.notes).line("   No Global Output");
    return;
  }
  common::OutFile data;
  common::openOrFail(data, run.files.folder.hostFile(kGlobalOutFile),
                     common::OutFile::Mode::Append);
  common::writeEntry(data, 0, 0);
  common::writeEntry(data, 1, head.GlobalOutBlockStart);
  common::writeEntry(data, 2, out.Words);
  data.close();
  run.files.notes.line(
      "     Global Output from " + out.Reference + common::spacePadded(out.Register, 7) +
      " count " + common::spacePadded(out.Words, 2) + "   " + ending(out.Reference, out.BinBcd));
  run.console.line("   Global Output are Sent");
}

// Appends what `write` writes to a working source file, open as file 3 for
// just this call.
template <typename Write>
void appendSource(Conversion& run, const char* file, Write write) {
  // The file is closed again before returning because later steps reopen the same files; their
  // text therefore stands in the order of the calls.
  common::OutFile source;
  common::openOrFail(source, run.files.folder.hostFile(file), common::OutFile::Mode::Append);
  write(source);
  source.close();
}

// One of the head's section operations, appended to `file`.
void appendSection(Conversion& run, const char* file,
                   void (*section)(Conversion&, common::LineSink&, int32_t), int32_t h) {
  appendSource(run, file, [&](common::LineSink& out) { section(run, out, h); });
}

// A rack's control block, variables and input and output sections.
void generateRack(Conversion& run, const NodeConfig& rack) {
  appendSource(run, kConfigSectionsFile, [&](common::LineSink& out) { SECTION_CONFIG(out, rack); });
  appendSource(run, kVariablesFile, [&](common::LineSink& out) { PUSH_VARIABLES(out, rack); });
  appendSource(run, kInputSectionsFile,
               [&](common::LineSink& out) { SECTION_INPUT(run, out, rack); });
  appendSource(run, kOutputSectionsFile,
               [&](common::LineSink& out) { SECTION_OUTPUT(run, out, rack); });
}

// The name is derived from the device address, so askAddresses must have run. Two heads with the
// same address would get the same file name.
void writeRestoreFile(Conversion& run, int32_t h) {
  const std::string name = restoreFileName(run.plant.heads[h].HVX6_IP);
  run.console.line("  Build the HVX6_partial_Restore..." + run.files.folder.fullName(name));
  common::OutFile restore;
  common::openOrFail(restore, run.files.folder.hostFile(name));
  GENERATERESTOREHEAD(run, restore, h);
  restore.close();
}

constexpr SpecificKind kSpecificInputs{kSpecificInFile,
                                       " Specific INPUT from Node ",
                                       "    Specific Inputs from ",
                                       "     Specific Input from Node ",
                                       "  into ",
                                       "   No Specific Inputs"};
constexpr SpecificKind kSpecificOutputs{kSpecificOutFile,
                                        " Specific OUTPUT to Node ",
                                        "   Specific Outputs from ",
                                        "     Specific Output to Node ",
                                        "  from ",
                                        "   No Specific Outputs"};

}  // namespace

// Serves both the first showing of a head and the later summary. The part number follows `title`
// directly, so the title has to bring its own trailing blank.
void printHeadHeading(common::LineSink& out, const NomHead& head, int32_t h,
                      std::string_view title) {
  out.line(" ");
  out.line(std::string(title) + head.partnumber + " v" + head.version + " in Local Rack Slot " +
           text(head.position) + "    '" + head.Name + "'");
  const std::pair<const char*, std::string> fields[] = {
      {").HeadIP = ", head.HeadIP},
      {").head_index = ", text(head.head_index)},
      {").HVX6_IP = ", head.HVX6_IP},
      {").HVX6_Drop = ", text(head.HVX6_Drop)},
      {").MaintainInputs = ", text(head.MaintainInputs)},
      {").HealthBlockStart = ", text(head.HealthBlockStart)},
  };
  for (const auto& [label, value] : fields) {
    out.line("    NOMhead(" + text(h) + label + value);
  }
}

std::string restoreFileName(std::string_view hvx6Ip) {
  std::string address = common::UNDERSCOREIP(hvx6Ip);
  // askAddresses checks only addresses that are typed in; one already in the record arrives here
  // as it stands.
  for (char& c : address) {
    if (c == '/' || c == '\\') c = '_';
  }
  return "HVX6_" + address + "_Partial_Restore.hvx6";
}

void MAPHEAD(Conversion& run, int32_t h) {
  NomHead& head = run.plant.heads[h];
  showHead(run, h);
  emptyDataFiles(run);
  askAddresses(run, head);
  run.console.line("     ------ Peer Cop -----------");
  appendSection(run, kInputSectionsFile, SECTION_SPECIFC_INPUT, h);
  mapSpecific(run, head, head.SpecificIn, kSpecificInputs);
  appendSection(run, kOutputSectionsFile, SECTION_SPECIFC_OUTPUT, h);
  mapSpecific(run, head, head.SpecificOut, kSpecificOutputs);
  appendSection(run, kInputSectionsFile, SECTION_GLOBAL_INPUT, h);
  mapGlobalInputs(run, head);
  appendSection(run, kOutputSectionsFile, SECTION_GLOBAL_OUTPUT, h);
  mapGlobalOutput(run, head);
  appendSource(run, kVariablesFile,
               [&](common::LineSink& out) { PUSH_NOMHEAD_VARIABLES(run, out, h); });
  // This section, the rack blocks from generateRack and the tail are appended to the same file, so
  // the order of the calls puts the racks between the head's part and the tail.
  appendSection(run, kConfigSectionsFile, SECTION_CONFIG_HEAD, h);
  if (run.plant.dioDrops.count() >= 1) {
    common::TeeSink(run.console, run.files.notes).line("     ------ Quantum DIO -----------");
    QDIORACKS(run, h, [&](const NodeConfig& rack) { generateRack(run, rack); });
  }
  appendSource(run, kConfigSectionsFile,
               [&](common::LineSink& out) { SECTION_CONFIG_TAIL(run, out); });
  writeRestoreFile(run, h);
}

void mapHeads(Conversion& run) {
  // nomCount serves as the highest index, so the bound is inclusive and head 0 is looked at even
  // when nomCount is 0.
  for (int32_t h = 0; h <= run.plant.heads.nomCount; ++h) {
    if (!run.plant.heads[h].partnumber.empty()) MAPHEAD(run, h);
  }
}

}  // namespace trevanta
