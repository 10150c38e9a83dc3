#include "trevanta/merge/relocation.h"

#include <algorithm>

#include "common/number.h"
#include "common/text.h"

namespace trevanta {
namespace {

enum class Direction { In, Out };

// One kind of reference: its marker, how much of the marker stays in front
// of the number, what goes between, and which reference offset counts.
struct Rewrite {
  std::string_view marker;  // ends with the backslash that starts the tail
  size_t kept;
  std::string_view inserted;
  Direction direction;
  RewriteKind kind;
};

constexpr Rewrite kInputBits{"%I\\", 2, "", Direction::In, RewriteKind::Input};
constexpr Rewrite kInputWords{"%IW\\", 3, "", Direction::In, RewriteKind::InputWord};
constexpr Rewrite kOutputBits{"%Q\\", 1, "M", Direction::Out, RewriteKind::Output};
constexpr Rewrite kOutputWords{"%QW\\", 1, "MW", Direction::Out, RewriteKind::OutputWord};

bool belongsToAddress(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '\\'; }

// The flat number of a reference tail and the module that gives it, or 0
// and why there is none.
struct Resolution {
  int64_t number = 0;
  std::string_view why;
  int32_t module = 0;
};

Resolution resolveTopo(const ModuleTable& modules, const TopoIndex& topo, std::string_view tail,
                       Direction direction) {
  const int32_t m = topo.firstModule(tail);
  if (m == 0) return {0, "no module of the DIO drops has this topological address"};
  const Module& module = modules[m];
  const int32_t offset =
      direction == Direction::In ? module.inputRefOffset : module.outputRefOffset;
  // A module without references in this direction (the drop adapter, an
  // unmapped module) has no address to give: channel - 1 would be an address
  // of some other module.
  if (offset < 1) {
    return {0, direction == Direction::In ? "its module has no input references"
                                          : "its module has no output references"};
  }
  const int64_t channel = common::readNumber(tail.substr(module.topoAddress.size() + 1));
  const int64_t number = channel + offset - 1;
  if (number < 1) return {0, "its channel gives an address below 1"};
  return {number, {}, m};
}

int64_t findTopo(const ModuleTable& modules, const TopoIndex& topo, std::string_view tail,
                 Direction direction) {
  return resolveTopo(modules, topo, tail, direction).number;
}

// Every marker is tried once, from the left. Starting the search over after
// a rewrite would find the same references: the tail of an earlier one ends
// before the "%" of the rewritten one, and the rewritten text holds no
// marker. So the line is copied in one walk.
std::string rewrite(const ModuleTable& modules, const TopoIndex& topo, std::string_view line,
                    const Rewrite& kind, const RelocationObserver* observer = nullptr,
                    std::vector<int64_t>* rewritesByModule = nullptr) {
  std::string result;
  size_t copied = 0;
  size_t from = 0;
  for (size_t p = common::findIgnoringCase(line, kind.marker, from); p != std::string::npos;
       p = common::findIgnoringCase(line, kind.marker, from)) {
    const size_t tailStart = p + kind.marker.size() - 1;
    size_t end = tailStart;
    while (end < line.size() && belongsToAddress(line[end])) ++end;
    const Resolution resolved =
        resolveTopo(modules, topo, line.substr(tailStart, end - tailStart), kind.direction);
    const int64_t number = resolved.number;
    if (number < 1) {
      if (observer != nullptr) (*observer)(kind.kind, line.substr(p, end - p), {}, resolved.why);
      from = p + kind.marker.size();  // left as it is
      continue;
    }
    if (rewritesByModule != nullptr) ++(*rewritesByModule)[static_cast<size_t>(resolved.module)];
    result.append(line.substr(copied, p + kind.kept - copied));
    const size_t replacement = result.size() - kind.kept;  // at the "%"
    result.append(kind.inserted);
    result.append(std::to_string(number));
    if (observer != nullptr) {
      (*observer)(kind.kind, line.substr(p, end - p), std::string_view(result).substr(replacement),
                  {});
    }
    copied = end;
    from = end;
  }
  result.append(line.substr(copied));
  return result;
}

}  // namespace

TopoIndex::TopoIndex(const ModuleTable& modules) {
  for (int32_t m = 1; m <= modules.count(); ++m) {
    const std::string& address = modules[m].topoAddress;
    if (first_.try_emplace(address, m).second &&
        std::find(lengths_.begin(), lengths_.end(), address.size()) == lengths_.end()) {
      lengths_.push_back(address.size());
    }
  }
}

// A key is an address followed by "."; so every full stop of the tail ends
// the candidates of each address length before it.
int32_t TopoIndex::firstModule(std::string_view tail) const {
  int32_t found = 0;
  for (size_t dot = tail.find('.'); dot != std::string_view::npos; dot = tail.find('.', dot + 1)) {
    for (size_t length : lengths_) {
      if (length > dot) continue;
      const auto it = first_.find(tail.substr(dot - length, length));
      if (it != first_.end() && (found == 0 || it->second < found)) found = it->second;
    }
  }
  return found;
}

int64_t topoInputNumber(const ModuleTable& modules, std::string_view tail) {
  return findTopo(modules, TopoIndex(modules), tail, Direction::In);
}

int64_t topoOutputNumber(const ModuleTable& modules, std::string_view tail) {
  return findTopo(modules, TopoIndex(modules), tail, Direction::Out);
}

std::string relocateInputBits(const ModuleTable& modules, std::string_view line) {
  return rewrite(modules, TopoIndex(modules), line, kInputBits);
}

std::string relocateInputWords(const ModuleTable& modules, std::string_view line) {
  return rewrite(modules, TopoIndex(modules), line, kInputWords);
}

std::string relocateOutputBits(const ModuleTable& modules, std::string_view line) {
  return rewrite(modules, TopoIndex(modules), line, kOutputBits);
}

std::string relocateOutputWords(const ModuleTable& modules, std::string_view line) {
  return rewrite(modules, TopoIndex(modules), line, kOutputWords);
}

std::string relocateLine(const ModuleTable& modules, std::string_view line) {
  return relocateLine(modules, TopoIndex(modules), line);
}

std::string relocateLine(const ModuleTable& modules, const TopoIndex& topo,
                         std::string_view original, const RelocationObserver* observer,
                         std::vector<int64_t>* rewritesByModule) {
  std::string line(original);
  auto apply = [&](const Rewrite& kind) {
    if (common::findIgnoringCase(line, kind.marker) != std::string::npos) {
      line = rewrite(modules, topo, line, kind, observer, rewritesByModule);
    }
  };
  apply(kInputBits);
  apply(kInputWords);
  apply(kOutputBits);
  apply(kOutputWords);
  return line;
}

}  // namespace trevanta
