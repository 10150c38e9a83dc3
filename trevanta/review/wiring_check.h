// The wiring of a converted project's I/O, checked end to end: every
// topological reference that the merge rewrote must reach the device
// through a generated section (an input address written by a generated
// input section, an output address read by a generated output section),
// must land on an address of the module it names, and every section that
// the MAST task lists must be in the project.
//
// The check works on plain data: the facts read from the conversion's
// outputs (the generated sections, the MAST task's list and the sections in
// the converted project, the modules' addresses in the original project's
// I/O configuration), and the rewrites, taken one at a time as a sink so
// that a project of any size is checked without holding them. In a run the
// generated sections are read from their source files and the modules'
// addresses from the original project before the merge, and the MAST
// task's list and the sections from the converted project's lines as the
// merge writes them (WrittenProject).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "trevanta/merge/relocation.h"
#include "trevanta/scan/scanner.h"

namespace trevanta {

/// The spaces of flat references: %I, %IW, %M and %MW.
enum class FlatSpace : uint8_t { InputBit, InputWord, MemoryBit, MemoryWord };

struct FlatAddress {
  FlatSpace space = FlatSpace::InputBit;
  int64_t number = 0;
  friend bool operator==(const FlatAddress&, const FlatAddress&) = default;
};

struct FlatAddressHash {
  size_t operator()(const FlatAddress& address) const;
};

using FlatAddressSet = std::unordered_set<FlatAddress, FlatAddressHash>;

/// The flat address that `text` is as a whole ("%IW101", any case), or
/// nothing.
std::optional<FlatAddress> parseFlatAddress(std::string_view text);

/// "%I", "%IW", "%M" or "%MW" and the number.
std::string flatText(const FlatAddress& address);

/// The run of flat addresses that one direction of a module of a DIO drop
/// takes: `count` addresses of `space` from `first` on.
struct ModuleAddresses {
  std::string topoAddress;  // \2.5\1.3
  FlatSpace space = FlatSpace::InputBit;
  int64_t first = 0;
  int64_t count = 0;
};

/// What the check compares the rewrites with.
struct WiringFacts {
  FlatAddressSet inputsWritten;              // by the generated input sections
  FlatAddressSet outputsRead;                // by the generated output sections
  std::vector<std::string> mastSections;     // the MAST task's section list
  std::unordered_set<std::string> sections;  // the project's MAST sections
  std::vector<ModuleAddresses> modules;      // of the DIO drops
};

enum class WiringFault {
  MissingSection,   // the MAST task lists a section the project does not hold
  InputNotWritten,  // no generated input section writes the new address
  OutputNotRead,    // no generated output section reads the new address
  OtherModule,      // the new address is not one of the named module's
};

struct WiringFinding {
  WiringFault fault = WiringFault::MissingSection;
  std::string text;
  std::string subject;  // the missing section's name, or the reference as written
  std::string address;  // the address the reference became
  int64_t line = 0;     // the first line of such a rewrite
  int64_t times = 0;    // how many such rewrites there are
  std::string place;    // the section or variable of that line
  std::string why;      // the end of `text`: "which ..."
  std::string module;   // the module the reference names: \2.5\1.3
};

/// Checks the rewrites it is told against `facts`. The rewrites of one
/// reference to one address that are at fault make one finding of each
/// fault, which names the first line and counts them; only those are kept.
class WiringCheck final : public RelocationSink {
 public:
  explicit WiringCheck(WiringFacts facts);
  /// The same with facts still being read: the first rewrite, or
  /// takeSections(), waits for them.
  explicit WiringCheck(std::future<WiringFacts> facts);

  void relocated(const Relocation& relocation) override;
  bool readsLines() const override { return false; }

  /// The MAST task's list and the project's MAST sections of `written`
  /// take the place of those of the facts the check was made with.
  void takeSections(WiringFacts&& written);

  /// The sections missing, in the order of the MAST task's list, then the
  /// faults of the rewrites, in the order they were first met.
  std::vector<WiringFinding> findings() const;

 private:
  struct Fault {
    WiringFault fault;
    std::string before;
    std::string after;
    std::string why;  // the end of the finding's text
    std::string place;
    int64_t firstLine = 0;
    int64_t lines = 0;  // how many rewrites of this reference to this address
  };
  // The faults of a rewrite: the index of its first fault and how many
  // there are, none for a sound one.
  struct Judged {
    size_t first = 0;
    size_t count = 0;
  };

  void index();
  void ready();
  void judge(const Relocation& relocation, std::vector<Fault>& faults) const;
  // The module whose addresses of the space hold `address`, empty when none.
  std::string ownerOf(const FlatAddress& address) const;

  // The runs of addresses of each space, by their first address, each with
  // the highest end of the runs up to it: the owners of an address are
  // found without trying every module.
  struct Span {
    int64_t first = 0;
    int64_t end = 0;  // after the last address
    int64_t reach = 0;
    size_t module = 0;  // into facts_.modules
  };

  std::future<WiringFacts> pending_;
  WiringFacts facts_;
  std::unordered_map<std::string, std::vector<size_t>> modulesByAddress_;  // into facts_.modules
  std::array<std::vector<Span>, 4> spans_;                                 // by FlatSpace
  std::vector<Fault> faults_;
  std::unordered_map<std::string, Judged> judged_;  // rewrites met: before "\n" after
  std::string key_;                                 // the key of the rewrite being judged
};

/// Reads lines of a converted project, or of the generated sources, one at
/// a time into `facts`: with `sections`, the MAST task's section list and
/// the project's MAST sections; with `assignments`, what the generated
/// sections write and read. Only the lines that begin, after their
/// indentation, with the elements concerned are scanned.
class ProjectSectionsReader {
 public:
  ProjectSectionsReader(WiringFacts& facts, bool sections, bool assignments);
  void readLine(std::string_view line);

 private:
  enum class Generated { None, Input, Output };
  WiringFacts& facts_;
  const bool sections_;
  const bool assignments_;
  std::unique_ptr<ScanRecord> scan_;
  bool inMast_ = false;
  Generated section_ = Generated::None;
};

/// The generated sections of a converted project and its MAST task's
/// section list, added to `facts`. The generated sections are known by
/// their names: a head or rack prefix ("HVX6_Hs", "QDIO_Hs") and an input
/// ("_SI_Assign", "_GI_Assign", "_Input_Assign") or output ("_SO_Assign",
/// "_GO_Assign", "_Output_Assign") ending. False when the file cannot be
/// opened.
bool readConvertedProject(const std::filesystem::path& project, WiringFacts& facts);

/// What the generated sections of the source files `sources` write and
/// read, added to `facts`. False when a file cannot be opened.
bool readGeneratedSections(const std::vector<std::filesystem::path>& sources, WiringFacts& facts);

/// The addresses of the modules of the DIO drops in a project's I/O
/// configuration (the original project), added to `facts`: a direction with
/// a reference offset and a byte count of 1 or more takes 8 bits a byte
/// when its data are bits, else a word for every two bytes (rounded up).
/// The reading ends with the I/O configuration ("/IOConf"). False when the
/// file cannot be opened.
bool readModuleAddresses(const std::filesystem::path& project, WiringFacts& facts);

}  // namespace trevanta
