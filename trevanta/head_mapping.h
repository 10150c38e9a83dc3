// The per-head step: every Modbus Plus head is shown, its missing device
// addresses are asked for, its Peer Cop data are mapped onto the device's
// configuration entries and its Peer Cop sections, its variables and its
// configuration section are generated, its QDIO racks are configured with
// their sections and variables, and its partial restore file is written.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/console.h"
#include "common/line_sink.h"
#include "trevanta/cmdline.h"
#include "trevanta/generate/section_headers.h"
#include "trevanta/model/plant.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/work_files.h"

namespace trevanta {

/// What is generated for a QDIO rack once its record, listing and device
/// entries are done.
using RackGenerators = std::function<void(const NodeConfig&)>;

class HeadMapping {
 public:
  /// The step reads the options (the archive's name, which the generated
  /// sections name, and the located offset), asks the operator on
  /// `console`, writes to the notes and the working files of `folder`, and
  /// completes the heads, DIO drops and QDIO racks of `plant`, the register
  /// map and the section header lists.
  HeadMapping(const Options& options, const WorkFolder& folder, common::Console& console,
              common::LineSink& notes, Plant& plant, RegisterMap& registers,
              SectionHeaders& sections);

  /// Maps every head 0 .. nomCount that has a part number.
  void mapHeads();

  /// The mapping of head `h`.
  void mapHead(int32_t h);

  /// Configures every QDIO rack of head `h`: the drop records take over the
  /// head's addresses, each rack gets its record (numbered from 1), its
  /// listing, its device entries and then what `generate` writes for it;
  /// they are counted in the head's QDIO racks.
  void configureRacks(int32_t h, const RackGenerators& generate = {});

 private:
  void showHead(int32_t h);
  void emptyDataFiles();
  std::string askIp(const char* question,
                    const std::function<std::string(const std::string&)>& taken);
  void askAddresses(int32_t h);
  std::string takenAsM580Ip(int32_t h, const std::string& ip) const;
  std::string takenAsHvx6Ip(int32_t h, const std::string& ip) const;
  struct SpecificKind;
  static const SpecificKind kSpecificInputs;
  static const SpecificKind kSpecificOutputs;
  void mapSpecific(const NomHead& head, const common::FixedTable<PeerCopEntry, kMaxNode>& entries,
                   const SpecificKind& kind);
  void mapGlobalInputs(const NomHead& head);
  void mapGlobalOutput(const NomHead& head);
  void appendRackEntries(const char* file, int32_t node, int64_t start, int64_t count);
  void writeRackSources(const NodeConfig& rack);
  void writeRestoreFile(const NomHead& head);
  // One of the head's Peer Cop sections, appended to `file`.
  using PeerCopSectionWriter = void (*)(SectionHeaders&, std::string_view, common::LineSink&,
                                        const NomHead&);
  void appendPeerCopSection(const char* file, PeerCopSectionWriter write, const NomHead& head);
  // Appends what `write` writes to the working file `file`, open for just
  // this call.
  void appendTo(const char* file, const std::function<void(common::LineSink&)>& write);

  const Options& options_;
  const WorkFolder& folder_;
  common::Console& console_;
  common::LineSink& notes_;
  common::TeeSink consoleAndNotes_;
  Plant& plant_;
  RegisterMap& registers_;
  SectionHeaders& sections_;
};

/// What else answers on head `h`'s Modbus Plus network at `node`, which
/// the head's device would then share: "DIO drop " + node for a DIO drop
/// of the head, "Peer Cop node " + node for a node of its Peer Cop data;
/// empty when nothing does.
std::string nodeTakenOnNetwork(const Plant& plant, int32_t h, int32_t node);

/// The refusal of HVX6 node `node` of head `h`, which `taken` (from
/// nodeTakenOnNetwork) already has, without its ending.
std::string nodeTakenError(int32_t h, int32_t node, const std::string& taken);

/// Ends the run, after a key, with status 1 when an HVX6 node that the
/// command line gave a head of the project is taken on its network.
void checkGivenNodes(common::Console& console, const Plant& plant);

/// The opening lines of head `h`'s block: a blank line, `title` with the
/// head's part number, version, slot and network name, and the head's
/// addresses.
void printHeadHeading(common::LineSink& out, const NomHead& head, int32_t h,
                      std::string_view title);

/// The name of a head's partial restore file: "HVX6_" + the device address
/// with full stops (and folder separators, so the file always lands in the
/// working folder) turned into "_" + "_Partial_Restore.hvx6".
std::string restoreFileName(std::string_view hvx6Ip);

}  // namespace trevanta
