#include "trevanta/merge/relocation.h"

#include "common/number.h"
#include "common/text.h"
#include "trevanta/conversion.h"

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
};

constexpr Rewrite kInputBits{"%I\\", 2, "", Direction::In};
constexpr Rewrite kInputWords{"%IW\\", 3, "", Direction::In};
constexpr Rewrite kOutputBits{"%Q\\", 1, "M", Direction::Out};
constexpr Rewrite kOutputWords{"%QW\\", 1, "MW", Direction::Out};

bool belongsToAddress(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '\\'; }

int64_t findTopo(const Conversion& run, std::string_view tail, Direction direction) {
  for (int32_t m = 1; m <= run.moduleCount; ++m) {
    const Module& module = run.module[m];
    const std::string key = module.topoaddress + ".";
    if (tail.find(key) == std::string_view::npos) continue;
    const int64_t channel = common::readNumber(tail.substr(key.size()));
    const int32_t offset =
        direction == Direction::In ? module.inputrefoffset : module.outputrefoffset;
    return channel + offset - 1;
  }
  return 0;
}

// Every marker is tried once, from the left. Starting the search over after
// a rewrite would find the same references: the tail of an earlier one ends
// before the "%" of the rewritten one, and the rewritten text holds no
// marker. So the line is copied in one walk.
std::string rewrite(const Conversion& run, std::string_view line, const Rewrite& kind) {
  std::string result;
  size_t copied = 0;
  size_t from = 0;
  for (size_t p = common::findIgnoringCase(line, kind.marker, from); p != std::string::npos;
       p = common::findIgnoringCase(line, kind.marker, from)) {
    const size_t tailStart = p + kind.marker.size() - 1;
    size_t end = tailStart;
    while (end < line.size() && belongsToAddress(line[end])) ++end;
    const int64_t number = findTopo(run, line.substr(tailStart, end - tailStart), kind.direction);
    if (number < 1) {
      from = p + kind.marker.size();  // left as it is
      continue;
    }
    result.append(line.substr(copied, p + kind.kept - copied));
    result.append(kind.inserted);
    result.append(std::to_string(number));
    copied = end;
    from = end;
  }
  result.append(line.substr(copied));
  return result;
}

}  // namespace

int64_t FINDTOPOIN(const Conversion& run, std::string_view tail) {
  return findTopo(run, tail, Direction::In);
}

int64_t FINDTOPOOUT(const Conversion& run, std::string_view tail) {
  return findTopo(run, tail, Direction::Out);
}

std::string REPLACEI(const Conversion& run, std::string_view line) {
  return rewrite(run, line, kInputBits);
}

std::string REPLACEIW(const Conversion& run, std::string_view line) {
  return rewrite(run, line, kInputWords);
}

std::string REPLACEQ(const Conversion& run, std::string_view line) {
  return rewrite(run, line, kOutputBits);
}

std::string REPLACEQW(const Conversion& run, std::string_view line) {
  return rewrite(run, line, kOutputWords);
}

std::string relocateLine(const Conversion& run, std::string_view original) {
  std::string line(original);
  auto has = [&](const Rewrite& kind) {
    return common::findIgnoringCase(line, kind.marker) != std::string::npos;
  };
  if (has(kInputBits)) line = REPLACEI(run, line);
  if (has(kInputWords)) line = REPLACEIW(run, line);
  if (has(kOutputBits)) line = REPLACEQ(run, line);
  if (has(kOutputWords)) line = REPLACEQW(run, line);
  return line;
}

}  // namespace trevanta
