// The project merge: writes the modified project "m_unitpro.xef" from
// "unitpro.xef" in one pass over its lines. The NOM modules, the DIO bus and
// the Modbus Plus networks are dropped, two CPU parameter words and the CPU
// module line are changed, the generated data types, function blocks,
// variables, section descriptions and sections are put in where the project
// format expects them, the program sections are renumbered, Modbus Plus node
// status words become %MW words, and located I/O is relocated. Every other
// line is copied unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace trevanta {

struct Conversion;

/// Reads the project (file 1, open) to its end and writes the modified
/// project (file 4), copying the generated source files of the working
/// folder in. Prints a progress line for every insertion.
void mergeProject(Conversion& run);

/// `line` with every reference to a Modbus Plus node status word (%SW341 to
/// %SW404 for the CPU's port, %SW406 to %SW469 and %SW471 to %SW534 for the
/// first two NOM heads, any case, leading zeros allowed) rewritten to
/// "%MW" + the `DioInBlockStart` + 1 of that head's QDIO rack at that node,
/// or to the CPU's `totalNum4x` register when the head has no rack there.
std::string CHECKFORMBPSW(const Conversion& run, std::string_view line);

/// When `line` holds " SectionOrder=", counts `counter` up and puts its
/// decimal text between the quotes that follow; otherwise returns the line
/// unchanged and leaves the counter alone. Without quotes after it the line
/// stays as it is, but the counter still counts.
std::string UPDATESECTIONORDER(int64_t& counter, std::string_view line);

}  // namespace trevanta
