// Located I/O relocation. Variables and code of the project can address a
// module's I/O by its topological address ("%I\", "%IW\", "%Q\" or "%QW\"
// followed by bus, drop, rack, slot and channel). Once the DIO drops are
// served by the HVX6 devices these references become flat addresses taken
// from the module's reference offsets: inputs stay inputs (%I, %IW), outputs
// become memory (%M, %MW).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "trevanta/model/plant.h"

namespace trevanta {

/// The kinds of reference the merge rewrites.
enum class RewriteKind { Input, InputWord, Output, OutputWord, StatusWord };
constexpr int kRewriteKinds = 5;

/// One reference that the merge rewrote: a topological reference to its
/// flat address, or a Modbus Plus status word to its %MW word.
struct Relocation {
  int64_t lineNumber = 0;   // the project's line, counted from 1
  std::string_view line;    // that line as the project holds it
  std::string_view before;  // the reference as written: %IW\2.5\1.3.2
  std::string_view after;   // its flat address: %IW101
  RewriteKind kind = RewriteKind::InputWord;
  std::string_view place{};  // the program section or variable it stands in, else the element
  std::string_view group{};  // the section, "Variables" for the data block, else the element
};

/// A topological reference in the modified project that no rewrite could
/// resolve, so that it stands as written.
struct UnresolvedReference {
  int64_t lineNumber = 0;
  std::string_view reference;
  std::string_view why;
  std::string_view place;
};

/// Takes the rewrites one at a time, in the order of the project's lines,
/// each once it is in the modified project; and so the references left as
/// written.
class RelocationSink {
 public:
  virtual ~RelocationSink() = default;
  virtual void relocated(const Relocation& relocation) = 0;
  virtual void leftAsWritten(const UnresolvedReference& /*reference*/) {}
  /// Whether relocated() reads the line of a relocation: when not, the
  /// line is not kept for it and stands empty.
  virtual bool readsLines() const { return true; }
};

/// Called with each reference that a rewrite meets: `after` is its
/// replacement, or empty when the reference stays as written, and then
/// `why` says why.
using RelocationObserver = std::function<void(RewriteKind kind, std::string_view before,
                                              std::string_view after, std::string_view why)>;

/// The modules by topological address, for finding the first module (in
/// index order) whose address followed by "." occurs in a reference tail
/// without trying every module. Built from the module table as it stands.
class TopoIndex {
 public:
  explicit TopoIndex(const ModuleTable& modules);

  /// The index of the first module whose `topoAddress` + "." occurs in
  /// `tail`, or 0 when none does.
  int32_t firstModule(std::string_view tail) const;

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, int32_t, Hash, std::equal_to<>> first_;
  std::vector<size_t> lengths_;  // the lengths of the addresses, each once
};

/// The input reference number of a topological reference tail (the text
/// from its first backslash on, for example \2.1\3.4.5): the first module
/// whose `topoAddress` + "." occurs in the tail gives the channel read from
/// the tail after the key's length + its `inputRefOffset` - 1. 0 when no
/// module matches, and when the module that matches has an
/// `inputRefOffset` below 1 (it has no input references, as the drop
/// adapter).
int64_t topoInputNumber(const ModuleTable& modules, std::string_view tail);

/// Like topoInputNumber with the module's `outputRefOffset`.
int64_t topoOutputNumber(const ModuleTable& modules, std::string_view tail);

/// `line` with every resolvable "%I\" reference (any case) rewritten to
/// "%I" + number. A reference ends at the first character that is not a
/// digit, "." or "\"; the rest of the line stays. A reference that no
/// module resolves, or that gives a number below 1, stays as it is.
std::string relocateInputBits(const ModuleTable& modules, std::string_view line);
/// The same for "%IW\" references, rewritten to "%IW" + number.
std::string relocateInputWords(const ModuleTable& modules, std::string_view line);
/// The same for "%Q\" references, rewritten to "%M" + output number.
std::string relocateOutputBits(const ModuleTable& modules, std::string_view line);
/// The same for "%QW\" references, rewritten to "%MW" + output number.
std::string relocateOutputWords(const ModuleTable& modules, std::string_view line);

/// The four rewrites in this order, each only when its marker occurs.
std::string relocateLine(const ModuleTable& modules, std::string_view line);
/// The same with the index of the run's modules built once; `observer`,
/// when given, is told of every reference replaced or left as written, and
/// `rewritesByModule`, when given (an entry for every module record, from
/// 0), counts each replaced reference at the entry of its module.
std::string relocateLine(const ModuleTable& modules, const TopoIndex& topo, std::string_view line,
                         const RelocationObserver* observer = nullptr,
                         std::vector<int64_t>* rewritesByModule = nullptr);

}  // namespace trevanta
