// Located I/O relocation. Variables and code of the project can address a
// module's I/O by its topological address ("%I\", "%IW\", "%Q\" or "%QW\"
// followed by bus, drop, rack, slot and channel). Once the DIO drops are
// served by the HVX6 devices these references become flat addresses taken
// from the module's reference offsets: inputs stay inputs (%I, %IW), outputs
// become memory (%M, %MW).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trevanta {

struct Conversion;

/// The input reference number of a topological reference tail (the text
/// from its first backslash on, for example \2.1\3.4.5): the first module
/// whose `topoaddress` + "." occurs in the tail gives the channel read from
/// the tail after the key's length + its `inputrefoffset` - 1. 0 when no
/// module matches.
int64_t FINDTOPOIN(const Conversion& run, std::string_view tail);

/// Like FINDTOPOIN with the module's `outputrefoffset`.
int64_t FINDTOPOOUT(const Conversion& run, std::string_view tail);

/// `line` with every resolvable "%I\" reference (any case) rewritten to
/// "%I" + number. A reference ends at the first character that is not a
/// digit, "." or "\"; the rest of the line stays. A reference that no
/// module resolves, or that gives a number below 1, stays as it is.
std::string REPLACEI(const Conversion& run, std::string_view line);
/// The same for "%IW\" references, rewritten to "%IW" + number.
std::string REPLACEIW(const Conversion& run, std::string_view line);
/// The same for "%Q\" references, rewritten to "%M" + output number.
std::string REPLACEQ(const Conversion& run, std::string_view line);
/// The same for "%QW\" references, rewritten to "%MW" + output number.
std::string REPLACEQW(const Conversion& run, std::string_view line);

/// The four rewrites in this order, each only when its marker occurs.
std::string relocateLine(const Conversion& run, std::string_view line);

}  // namespace trevanta
