#include "trevanta/registers/register_map.h"

#include <algorithm>

#include "common/number.h"
#include "common/text.h"

namespace trevanta {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The position of the next "%MW" (any case) at or after `from`, or npos.
size_t findMW(std::string_view text, size_t from) {
  return common::findIgnoringCase(text, "%MW", from);
}

}  // namespace

int32_t topRegister(const AddressSpaces& spaces) {
  return std::min(spaces.totalNum4x, kMaxRegister);
}

int32_t RegisterMap::newOwner(std::string_view name) {
  if (name != names_.back()) names_.emplace_back(name);
  nameOf_.push_back(static_cast<int32_t>(names_.size()) - 1);
  return ownerCount();
}

void RegisterMap::reserve(std::string_view name, int64_t first, int64_t count) {
  if (count >= 1) {
    // first + count - 1 <= 65535, asked so that nothing can overflow
    if (first < 1 || first > kMaxRegister || count > kMaxRegister - first + 1) return;
    for (int64_t r = first; r < first + count; ++r) {
      if (owner_[r] != 0) return;
    }
  }
  const int32_t owner = newOwner(name);
  for (int64_t r = first; r < first + count; ++r) owner_[r] = owner;
}

int64_t RegisterMap::reserveFree(std::string_view name, int64_t first, int64_t count) {
  if (count < 1) {
    reserve(name, first, count);
    return 0;
  }
  // The part of the range inside the map; no sum can overflow.
  const int64_t low = std::max<int64_t>(first, 1);
  const int64_t high = std::min<int64_t>(common::saturatingAdd(first, count - 1), kMaxRegister);
  int64_t free = 0;
  for (int64_t r = low; r <= high; ++r) {
    if (owner_[r] == 0) ++free;
  }
  if (free == 0) return 0;
  const int32_t owner = newOwner(name);
  for (int64_t r = low; r <= high; ++r) {
    if (owner_[r] == 0) owner_[r] = owner;
  }
  return free;
}

// A number that ends the text is ended by its end, as by any non-digit.
int32_t RegisterMap::reserveReferences(std::string_view text, std::string_view name,
                                       int32_t count) {
  int32_t last = 0;
  size_t search = 0;
  for (size_t at = findMW(text, search); at != std::string::npos; at = findMW(text, search)) {
    size_t end = at + 3;
    while (end < text.size() && isDigit(text[end])) ++end;
    last = common::readNumber(text.substr(at + 3, end - at - 3));
    search = end;
    // A table: its length's digits follow the colon ("%MW100:=" is none).
    if (end > at + 3 && end + 1 < text.size() && text[end] == ':' && isDigit(text[end + 1])) {
      int64_t words = 0;
      for (search = end + 1; search < text.size() && isDigit(text[search]); ++search) {
        words = std::min<int64_t>(words * 10 + (text[search] - '0'), kMaxRegister + 1);
      }
      reserveFree(name, last, std::max<int64_t>(words, count));
    } else {
      reserve(name, last, count);
    }
  }
  return last;
}

int64_t RegisterMap::findFreeRun(common::LineSink& console, int64_t count, int32_t top,
                                 const RegisterSet& alsoTaken) const {
  auto isTaken = [&](int64_t r) {
    return owner_[r] != 0 || (static_cast<size_t>(r) < alsoTaken.size() && alsoTaken[r]);
  };
  int64_t start = int64_t{top} - count + 1;
  while (start >= 1) {
    int64_t taken = 0;
    for (int64_t i = start; i < start + count; ++i) {
      if (isTaken(i)) {
        taken = i;
        break;
      }
    }
    if (taken == 0) break;
    console.line("  used = " + std::to_string(owner_[taken]));
    // Every run containing the taken register is ruled out, so the next candidate ends just below
    // it: with top 100 and count 10 the search starts at 91, and if 95 is taken it goes on at 85.
    start = taken - count;
  }
  const int64_t result = start >= 1 ? start : 0;
  console.line("---- findemptyblock(" + std::to_string(count) + ") = " + std::to_string(result));
  return result;
}

// A line a register, its number right-aligned in six places: the parts go
// to the file as they are, and the name of the register before is looked
// at where it stands.
void RegisterMap::writeList(common::LineSink& file, int32_t top) const {
  static const std::string kNoName;
  const std::string* lastName = &kNoName;
  int32_t lastRegister = 0;
  int32_t counter = 0;
  for (int32_t r = 1; r <= top; ++r) {
    const int32_t owner = owner_[r];
    if (owner == 0) continue;
    const std::string& name = ownerName(owner);
    const bool newOwner = name != *lastName;
    if (newOwner || r > lastRegister + 1) file.line(" ");
    counter = newOwner ? 1 : counter + 1;
    const common::DecimalText number(r);
    const common::DecimalText count(counter);
    file.lineOf({common::blanksPadding(number.view(), 6), number.view(), "  ", name, "  (",
                 count.view(), ")"});
    lastName = &name;
    lastRegister = r;
  }
}

}  // namespace trevanta
