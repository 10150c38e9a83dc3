// The number reading rule used wherever a number is read from text: the
// decimal number at the start of the text (after leading blanks; sign,
// fraction and exponent allowed), rounded to the nearest integer with halves
// going to the even neighbour. Text that does not begin with a number reads
// as 0; a value beyond the 32-bit range is clamped to it.
#pragma once

#include <cstdint>
#include <string_view>

namespace common {

int32_t readNumber(std::string_view text);

/// Sum and product of two 64-bit values; a result beyond the 64-bit range
/// stays at the end of the range on its side. Exact wherever the exact
/// result fits, for values that multiply without bound (sizes of types
/// nested in types).
int64_t saturatingAdd(int64_t a, int64_t b);
int64_t saturatingMultiply(int64_t a, int64_t b);

}  // namespace common
