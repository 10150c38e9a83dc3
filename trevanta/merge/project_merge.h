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
#include <vector>

#include "common/console.h"
#include "common/line_sink.h"
#include "common/textfile.h"
#include "trevanta/generate/section_headers.h"
#include "trevanta/merge/relocation.h"
#include "trevanta/model/plant.h"
#include "trevanta/model/project_lines.h"
#include "trevanta/model/remarks.h"
#include "trevanta/registers/register_map.h"

namespace trevanta {

/// The generated sources that the merge copies into the project.
struct GeneratedSources {
  common::NamedFile dataTypes;       // before the data block
  common::NamedFile functionBlocks;  // before the data block
  common::NamedFile variables;       // at the end of the data block
  common::NamedFile configSections;  // after logicConf
  common::NamedFile inputSections;   // after logicConf
  common::NamedFile
      outputSections;  // in front of the first subroutine or what follows the programs
};

/// Which generated pieces the merge found a place for in the project.
struct MergeOutcome {
  bool sectionHeaders = false;  // the MAST task lists the generated sections
  bool variables = false;       // at the end of the data block
  bool configAndInputSections = false;
  bool outputSections = false;
  // The status words that now read the CPU's highest %MW register (their
  // head has no rack at their node), "%SW341", in ascending order.
  std::vector<std::string> topRegisterReaders{};
};

/// The status word numbers of the nodes of the CPU's port and of the first
/// two NOM heads.
constexpr int32_t kFirstStatusWord = 341;
constexpr int32_t kLastStatusWord = 534;

/// The head and Modbus Plus node of status word number `n` (%SW`n`): head
/// 0 (the CPU's port) for 341 .. 404, heads 1 and 2 for 406 .. 469 and
/// 471 .. 534; head -1 for any other number.
struct StatusNode {
  int32_t head = -1;
  int32_t node = 0;
};
StatusNode statusNodeOf(int32_t n);

/// Reads the open `project` to its end and writes the modified project to
/// `modified`: the lines that the first pass noted in `lines` are changed or
/// dropped, the section header lists go into the MAST task, the generated
/// sources are copied in, and status words and located I/O are rewritten
/// by the plant's heads, QDIO racks and modules. Prints a progress line for
/// every insertion; tells `relocations`, when given, of every rewrite and of
/// every topological reference left as written, from a thread of its own
/// while the merge goes on (one call at a time, all of them before the
/// return). Adds to `remarks`, once the project is merged, one remark for
/// each status word number that it rewrote to the top register (its head
/// has no rack at that node; the owner of that word in `registers` is
/// named) and one for each module of a DIO drop that the device is not
/// configured for, with the count of the references to it that it
/// rewrote. Returns which generated pieces found their place, and which
/// status words now read the top register.
MergeOutcome mergeProject(common::LineReader& project, common::LineSink& modified,
                          common::Console& console, const Plant& plant,
                          const RegisterMap& registers, const ProjectLines& lines,
                          const SectionHeaders& sections, const GeneratedSources& sources,
                          Remarks& remarks, RelocationSink* relocations = nullptr);

/// `line` with every reference to a Modbus Plus node status word (%SW341 to
/// %SW404 for the CPU's port, %SW406 to %SW469 and %SW471 to %SW534 for the
/// first two NOM heads, any case, leading zeros allowed) rewritten to
/// "%MW" + the `dioInBlockStart` + 1 of that head's QDIO rack at that node,
/// or to the CPU's `totalNum4x` register when the head has no rack there.
std::string rewriteStatusWords(const Plant& plant, std::string_view line);
/// The same; `observer`, when given, is told of every status word rewritten.
std::string rewriteStatusWords(const Plant& plant, std::string_view line,
                               const RelocationObserver* observer);

/// When `line` holds " SectionOrder=", counts `counter` up and puts its
/// decimal text between the quotes that follow; otherwise returns the line
/// unchanged and leaves the counter alone. Without quotes after it the line
/// stays as it is, but the counter still counts.
std::string renumberSection(int64_t& counter, std::string_view line);

}  // namespace trevanta
