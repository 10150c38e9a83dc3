// The state of one conversion: owned by the run and handed to every phase by
// reference, with the printing that every phase shares.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/fixed_table.h"
#include "common/textfile.h"
#include "trevanta/cmdline.h"
#include "trevanta/generate/section_headers.h"
#include "trevanta/model/plant.h"
#include "trevanta/model/project_lines.h"
#include "trevanta/model/quantumcards.h"
#include "trevanta/model/type_table.h"
#include "trevanta/registers/register_map.h"
#include "trevanta/revision.h"
#include "trevanta/run_names.h"
#include "trevanta/scan/scanner.h"
#include "trevanta/work_files.h"

namespace trevanta {

class RelocationSink;

struct Conversion {
  explicit Conversion(common::Console& out) : console(out) {}

  common::Console& console;
  RunNames names;
  Options options;

  ScanRecord scan;
  ModuleCatalog qlist;  // filled when the run starts, read-only afterwards
  TypeTable types;      // elementary types at start, the project's own added

  Plant plant;         // the buses, heads, DIO drops, modules and QDIO racks
  ProjectLines lines;  // the lines the merge rewrites

  RegisterMap registers;  // the %MW registers and their owners

  SectionHeaders sections;  // the header lines of the generated sections

  // Told of every topological reference that the merge rewrites, when set
  // by whoever runs the conversion.
  RelocationSink* relocations = nullptr;

  WorkFiles files;
};

}  // namespace trevanta
