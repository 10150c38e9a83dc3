#include "trevanta/merge/project_merge.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/fatal.h"
#include "common/number.h"
#include "common/text.h"
#include "common/textfile.h"
#include "trevanta/merge/relocation.h"
#include "trevanta/merge/rewrite_notes.h"
#include "trevanta/scan/scanner.h"

namespace trevanta {
namespace {

// Where the merge stands in the project.
enum Region : int32_t {
  kOutside = 0,
  kConfig = 1,  // inside configQuantum
  kIoMap = 2,   // inside its IOMapBlock
  kAfterDioBus = 3,
  kInDioBus = 6,       // inside the DIO bus (dropped)
  kComm = 100,         // inside comm
  kNetwork = 101,      // inside a network
  kModbusPlus = 102,   // inside a Modbus Plus network (dropped)
  kData = 200,         // inside the data block
  kOneLineData = 201,  // on a data block written on one line
  kLogic = 300,        // inside logicConf
  kMastTask = 301,     // after the MAST task description line
  kAfterOutputHeaders = 302,
  kAfterLogic = 303,       // the program sections
  kAfterSubroutine = 304,  // the output sections are in
  kAfterScreens = 305,     // the output sections are in (also before the
                           // documentation, the settings or the file's end)
};

// What happens to the lines.
enum Writing : int32_t {
  kWrite = 0,
  kDropOn = 1,    // drop this line and the following ones
  kDropLine = 2,  // drop this line, then write again
  kDropNom = 101  // drop the lines of a NOM module
};

// The status words rewritten to the top register because their head has no
// rack at their node: how often each number, and the line of the first.
struct RacklessStatusWords {
  static constexpr size_t kNumbers = kLastStatusWord - kFirstStatusWord + 1;
  std::array<int64_t, kNumbers> count{};
  std::array<int64_t, kNumbers> firstLine{};
};

struct Merge {
  Merge(common::LineSink& modifiedProject, common::Console& out, const Plant& thePlant,
        const ProjectLines& projectLines, const SectionHeaders& headers,
        const GeneratedSources& generated, RelocationSink* sink)
      : modified(modifiedProject),
        console(out),
        plant(thePlant),
        lines(projectLines),
        sections(headers),
        sources(generated),
        topo(thePlant.modules),
        rewritesByModule(static_cast<size_t>(thePlant.modules.count()) + 1, 0) {
    if (sink != nullptr) notes = std::make_unique<RewriteNotes>(*sink);
  }
  Merge(const Merge&) = delete;
  Merge& operator=(const Merge&) = delete;

  common::LineSink& modified;
  common::Console& console;
  const Plant& plant;
  const ProjectLines& lines;
  const SectionHeaders& sections;
  const GeneratedSources& sources;
  const TopoIndex topo;
  // What was rewritten onto words that no generated section serves.
  RacklessStatusWords rackless;
  std::vector<int64_t> rewritesByModule;  // by module record, from 0
  ScanRecord scan;
  int64_t lineNumber = 0;
  int32_t nomIndex = 1;
  Region region = kOutside;
  Writing writing = kWrite;
  int64_t sectionOrder = 0;
  // The name of the file's root element, "/" in front: the first element
  // opened, after the XML declaration. Empty until it is met.
  std::string rootClose;
  // The opening lines of a program element, held back until its
  // identProgram line tells whether the output sections go in front.
  bool holding = false;
  std::vector<std::string> held;
  // For the run's relocation sink, when there is one: the references
  // rewritten (or left as written) in each line, told once it is written.
  std::unique_ptr<RewriteNotes> notes;
  // Where the line stands, for the sink: the program section, else the
  // variable, else the function block type whose body or interface holds
  // it, else the element of the line.
  std::string section;
  std::string variable;
  std::string functionBlock;
  // Counts the changes of section and variable, so that the place is told
  // to the notes only when it may have changed; -1: the element's place.
  int64_t placeVersion = 0;
  int64_t placeTold = -1;
  MergeOutcome outcome;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The rewrite of the status words of a line; each one rewritten to the top
// register is counted in `rackless`, when given, as met on `lineNumber`.
std::string rewriteStatusWordsOf(const Plant& plant, std::string_view line,
                                 const RelocationObserver* observer, RacklessStatusWords* rackless,
                                 int64_t lineNumber) {
  std::string result;
  size_t copied = 0;
  for (size_t q = common::findIgnoringCase(line, "%SW"); q != std::string_view::npos;
       q = common::findIgnoringCase(line, "%SW", copied)) {
    size_t e = q + 3;
    while (e < line.size() && isDigit(line[e])) ++e;
    const int32_t n = common::readNumber(line.substr(q + 3, e - q - 3));
    const StatusNode at = statusNodeOf(n);
    if (at.head < 0) {
      result.append(line.substr(copied, e - copied));
    } else {
      const int32_t rack = plant.findRack(at.head, at.node);
      int64_t word = 0;
      if (rack == kNoRack) {
        word = plant.addressSpaces.totalNum4x;
        if (rackless != nullptr) {
          const size_t k = static_cast<size_t>(n - kFirstStatusWord);
          if (rackless->count[k]++ == 0) rackless->firstLine[k] = lineNumber;
        }
      } else {
        word = int64_t{plant.racks[at.head][rack].dioInBlockStart} + 1;
      }
      result.append(line.substr(copied, q + 1 - copied));
      const size_t replacement = result.size() - 1;  // at the "%"
      result.append("MW");
      result.append(std::to_string(word));
      if (observer != nullptr) {
        (*observer)(RewriteKind::StatusWord, line.substr(q, e - q),
                    std::string_view(result).substr(replacement), {});
      }
    }
    copied = e;
  }
  result.append(line.substr(copied));
  return result;
}

// Status words and topological references begin with "%": a line without
// one is neither looked at nor copied for them.
bool mayHoldReferences(std::string_view line) {
  return std::memchr(line.data(), '%', line.size()) != nullptr;
}

// Every topological reference has a backslash after its "%".
bool hasBackslash(std::string_view line) {
  return std::memchr(line.data(), '\\', line.size()) != nullptr;
}

bool mayHoldTopologicalReferences(std::string_view line) {
  return mayHoldReferences(line) && hasBackslash(line);
}

// Only a line with a topological reference or a status word may be
// rewritten: the others are neither copied for the sink nor rewritten.
// A line is looked at once for each.
struct Rewritable {
  explicit Rewritable(std::string_view line) {
    if (!mayHoldReferences(line)) return;
    statusWords = common::findIgnoringCase(line, "%SW") != std::string_view::npos;
    any = statusWords || hasBackslash(line);
  }
  bool statusWords = false;
  bool any = false;
};

// A line for the modified project, behind any held lines.
void emit(Merge& m, std::string_view line) {
  if (m.holding) {
    m.held.emplace_back(line);
  } else {
    m.modified.line(line);
  }
}

void release(Merge& m) {
  m.holding = false;
  for (const std::string& line : m.held) m.modified.line(line);
  m.held.clear();
}

void endProgress(Merge& m, int64_t count) {
  m.console.line("     (" + std::to_string(count) + ")");
}

// Copies a generated source file into the project, each line renumbered
// when `renumber` is set.
void copySource(Merge& m, const char* progress, const common::NamedFile& file, bool renumber) {
  m.console.write(progress + file.shownName);
  common::LineReader source;
  if (!source.open(file.path)) {
    m.console.line("");  // the report stands on a line of its own
    common::fatal(common::FatalKind::FileNotFound, file.shownName);
  }
  int64_t count = 0;
  std::string line;
  while (source.next(line)) {
    emit(m, renumber ? renumberSection(m.sectionOrder, line) : line);
    ++count;
  }
  source.close();
  endProgress(m, count);
}

void writeHeaders(Merge& m, const char* progress, const SectionHeaderList& list) {
  m.console.write(progress);
  for (int32_t i = 1; i <= list.count(); ++i) emit(m, renumberSection(m.sectionOrder, list[i]));
  endProgress(m, list.count());
}

void insertOutputSections(Merge& m) {
  copySource(m, "   Insert Output sections...      ", m.sources.outputSections, true);
  m.outcome.outputSections = true;
}

// Rescans a changed line, so that the scanner record describes it.
void rescan(Merge& m, std::string& line, std::string changed) {
  line = std::move(changed);
  scanLine(m.scan, line);
}

// The CPU's parameter words and module line, and the NOM modules.
void cpuAndNoms(Merge& m, std::string& line) {
  const ScanRecord& r = m.scan;
  if (m.lineNumber == m.lines.cpuParamLine1 && r.openName == "parameterWords") {
    const int32_t value =
        common::readNumber(attributeValue(r, "parameterValue", r.valCount)) & ~int32_t{128};
    rescan(m, line,
           withAttributeValue(r, line, "parameterValue", r.valCount, std::to_string(value)));
  }
  if (m.lineNumber == m.lines.cpuParamLine2 && r.openName == "parameterWords") {
    rescan(m, line, withAttributeValue(r, line, "parameterValue", r.valCount, "0"));
  }
  if (m.lineNumber == m.lines.headItemLine[0] && r.openName == "moduleQuantum" && r.valCount >= 1) {
    rescan(m, line, withAttributeValue(r, line, "subsetFlag", r.valCount, "0"));
  }
  if (m.lineNumber == m.lines.headItemLine[m.nomIndex] && r.openName == "moduleQuantum") {
    ++m.nomIndex;
    m.writing = kDropNom;
  }
  if (m.writing == kDropNom && r.openName == "/moduleQuantum") m.writing = kDropLine;
}

// The DIO bus of the I/O map and the Modbus Plus networks are dropped.
void configurationAndComm(Merge& m) {
  const ScanRecord& r = m.scan;
  const std::string_view name = r.openName;
  if (name == "configQuantum") m.region = kConfig;
  if (name == "/configQuantum") m.region = kOutside;
  if (m.region >= kConfig) {
    if (name == "IOMapBlock") m.region = kIoMap;
    if (name == "/IOMapBlock") m.region = kConfig;
  }
  if (m.region >= kIoMap) {
    if (name == "busQuantum" && r.attrValue[1] == kDioBus) {
      m.region = kInDioBus;
      m.writing = kDropOn;
    }
    if (name == "/busQuantum" && m.region == kInDioBus) {
      m.writing = kDropLine;
      m.region = kAfterDioBus;
    }
  }

  if (name == "comm") m.region = kComm;
  if (m.region >= kComm) {
    if (name == "network") m.region = kNetwork;
    if (name == "/modbus" && m.region == kModbusPlus) {
      m.region = kNetwork;
      m.writing = kDropLine;
    }
    if (name == "modbus" && r.attrValue[4] == "NetworkFamily_ModbusPlus_Quantum") {
      m.region = kModbusPlus;
      m.writing = kDropOn;
    }
    if (name == "/comm") m.region = kOutside;
  }
}

// Data types and function blocks before the data block, the variables at
// its end.
void dataBlock(Merge& m) {
  const ScanRecord& r = m.scan;
  const std::string_view name = r.openName;
  if (name == "dataBlock") {
    copySource(m, "   Insert Device Data Types...    ", m.sources.dataTypes, false);
    copySource(m, "   Insert Function Blocks...      ", m.sources.functionBlocks, false);
    if (r.closeName != "/dataBlock") {
      m.region = kData;
    } else {
      emit(m, "\t<dataBlock>" + r.elementText);
      m.region = kOneLineData;
    }
  }
  if ((name == "/dataBlock" || std::string_view(r.closeName) == "/dataBlock") &&
      m.region >= kData) {
    copySource(m, "   Insert variables...            ", m.sources.variables, false);
    m.outcome.variables = true;
    if (m.region == kOneLineData) {
      emit(m, "\t</dataBlock>");
      m.writing = kDropLine;
    }
    m.region = kOutside;
  }
}

// The elements that follow the program sections in an exported project:
// without a subroutine, the output sections go before the first of them.
bool followsThePrograms(const Merge& m, std::string_view name) {
  return name == "IOScreen" || name == "animationTable" || name == "Documentation" ||
         name == "settings" || (!m.rootClose.empty() && name == m.rootClose);
}

// The program elements after logicConf: the project's MAST sections are
// renumbered after the inserted ones, and the output sections go in front
// of the program element of the first subroutine or, without one, before
// the first operator screen, animation table, documentation or settings,
// or else before the line that closes the file's root element, so that
// the sections whose descriptions the MAST task lists are always there.
void programSections(Merge& m, std::string& line) {
  const ScanRecord& r = m.scan;
  const std::string_view name = r.openName;
  const bool afterPrograms = followsThePrograms(m, name);
  if (m.holding && (name == "program" || name == "/program" || afterPrograms)) release(m);
  if (name == "program") m.holding = true;
  if (name == "identProgram") {
    if (r.attrValue[2] == "section" && r.attrValue[3] == "MAST") {
      line = renumberSection(m.sectionOrder, line);
    }
    if (r.attrValue[2] == "SR") {
      m.region = kAfterSubroutine;
      m.holding = false;  // the sections go in front of the held lines
      insertOutputSections(m);
    }
    release(m);
  }
  if (afterPrograms && m.region == kAfterLogic) {
    m.region = kAfterScreens;
    insertOutputSections(m);
  }
}

// Section descriptions into the MAST task, sections after logicConf.
void logic(Merge& m, std::string& line) {
  const ScanRecord& r = m.scan;
  const std::string_view name = r.openName;
  if (name == "logicConf") m.region = kLogic;
  if (m.region < kLogic) return;
  m.writing = kWrite;

  if (name == "taskDesc" && r.attrValue[1] == "MAST") {
    emit(m, line);
    m.writing = kDropOn;
    m.region = kMastTask;
    m.sectionOrder = 0;
    writeHeaders(m, "   Insert  Config Section Headers... ", m.sections.config);
    writeHeaders(m, "   Insert  Input Section Headers... ", m.sections.input);
  }
  if ((name == "FMDesc" || name == "SRDesc" || name == "/taskDesc") && m.region == kMastTask) {
    m.region = kAfterOutputHeaders;
    writeHeaders(m, "   Insert Output Section Headers... ", m.sections.output);
    m.outcome.sectionHeaders = true;
  }
  if (m.region == kMastTask && m.writing == kWrite) {
    line = renumberSection(m.sectionOrder, line);
  }
  if (name == "/logicConf") {
    m.region = kAfterLogic;
    m.sectionOrder = 0;
    emit(m, line);
    copySource(m, "   Insert Config sections...      ", m.sources.configSections, true);
    copySource(m, "   Insert Input sections...       ", m.sources.inputSections, true);
    m.outcome.configAndInputSections = true;
    m.writing = kDropLine;
  }
  if (m.region == kAfterLogic) programSections(m, line);
}

// Whether the line scanned last begins with an opening tag: not with a
// closing one, nor with a declaration, comment or document type ("<?",
// "<!"), which open no element.
bool opensElement(std::string_view line, const std::string& name) {
  const size_t tag = line.find('<');
  if (tag == std::string_view::npos || tag + 1 == line.size() || name.empty()) return false;
  const char first = line[tag + 1];
  return first != '?' && first != '!' && first != '/';
}

// The value of the name attribute of the line scanned last. An export
// writes it first: that one is found without a search.
const std::string& nameAttribute(const ScanRecord& r) {
  constexpr std::string_view kName = "name";
  if (r.valCount >= 1 && std::string_view(r.attrName[1]) == kName) return r.attrValue[1];
  return attributeValue(r, kName, r.valCount);
}

// Follows the program section and the variable that the line stands in.
void followPlace(Merge& m) {
  const ScanRecord& r = m.scan;
  const std::string_view name = r.openName;
  // A name of another length differs at once: most lines are passed over
  // after a comparison of lengths.
  if (name == "identProgram") {
    m.section = nameAttribute(r);
  } else if (name == "/program") {
    m.section.clear();
  } else if (name == "variables") {
    m.variable = nameAttribute(r);
  } else if (name == "/variables") {
    m.variable.clear();
  } else if (name == "FBSource") {
    m.functionBlock = attributeValue(r, "nameOfFBType", r.valCount);
  } else if (name == "/FBSource") {
    m.functionBlock.clear();
  } else {
    return;
  }
  ++m.placeVersion;
}

// After the line: a variable element closed on its own line ends there.
void leaveVariable(Merge& m, std::string_view line) {
  if (m.variable.empty()) return;
  if (std::string_view(m.scan.closeName) == "/variables" ||
      (std::string_view(m.scan.openName) == "variables" &&
       common::withoutTrailingSpace(line).ends_with("/>"))) {
    m.variable.clear();
    ++m.placeVersion;
  }
}

// Tells the notes where the line stands, when that may have changed. A
// line of a function block's code opens no element of its own: it stands
// in the function block.
void tellPlace(Merge& m) {
  if (!m.section.empty() || !m.variable.empty() || !m.functionBlock.empty()) {
    if (m.placeTold == m.placeVersion) return;
    m.placeTold = m.placeVersion;
    if (!m.section.empty()) {
      m.notes->place(m.section, m.section);
    } else if (!m.variable.empty()) {
      m.notes->place(m.variable, "Variables");
    } else {
      m.notes->place(m.functionBlock, m.functionBlock);
    }
    return;
  }
  m.placeTold = -1;
  std::string_view element = m.scan.openName;
  if (!element.empty() && element[0] == '/') element.remove_prefix(1);
  m.notes->place(element, element);
}

// Ends the notes of the line: what it holds is told to the sink when it
// was written.
void endNotes(Merge& m, bool written) {
  if (written && m.notes->noted()) tellPlace(m);
  m.notes->endLine(written);
}

void mergeLine(Merge& m, std::string& line) {
  ++m.lineNumber;
  const Rewritable rewritable(line);
  const bool telling = m.notes != nullptr && rewritable.any;
  const RelocationObserver* observer = telling ? &m.notes->observer() : nullptr;
  if (telling) m.notes->beginLine(m.lineNumber, line);
  scanLine(m.scan, line);
  if (m.rootClose.empty() && opensElement(line, m.scan.openName)) {
    m.rootClose = "/" + m.scan.openName;
  }
  if (m.notes != nullptr) followPlace(m);
  if (rewritable.statusWords) {
    std::string checked = rewriteStatusWordsOf(m.plant, line, observer, &m.rackless, m.lineNumber);
    if (checked != line) rescan(m, line, std::move(checked));
  }
  cpuAndNoms(m, line);
  configurationAndComm(m);
  dataBlock(m);
  logic(m, line);
  // Held lines wait only for the identProgram line of their program element.
  if (m.holding && m.region != kAfterLogic) release(m);
  if (mayHoldTopologicalReferences(line)) {
    line = relocateLine(m.plant.modules, m.topo, line, observer, &m.rewritesByModule);
  }
  const bool written = m.writing == kWrite;
  if (written) emit(m, line);
  if (telling) endNotes(m, written);
  if (m.writing == kDropLine) m.writing = kWrite;
  if (m.notes != nullptr) leaveVariable(m, line);
}

// "2 references to it were rewritten"
std::string referencesRewritten(int64_t count) {
  return std::to_string(count) +
         (count == 1 ? " reference to it was rewritten" : " references to it were rewritten");
}

// What the program reads at %MWword instead of a node's status: the
// project's own use of that word, as the register list gives it.
std::string ownUseOf(const RegisterMap& registers, int64_t word) {
  if (word < 1 || word > kMaxRegister) return {};
  const int32_t owner = registers.ownerOf(word);
  if (owner == 0) return {};
  constexpr std::string_view kLocated = "Located variable: ";
  const std::string& name = registers.ownerName(owner);
  if (name.starts_with(kLocated)) {
    return "; the project's variable " + name.substr(kLocated.size()) +
           " lies on that word: the program now reads that variable as the node's status";
  }
  return "; the register list gives that word to " + name +
         ": the program now reads that word of the project's as the node's status";
}

// One remark for each status word number rewritten to the top register,
// which the outcome lists too.
void remarkRacklessStatusWords(Merge& m, const RegisterMap& registers, Remarks& remarks) {
  const int64_t word = m.plant.addressSpaces.totalNum4x;
  for (size_t k = 0; k < RacklessStatusWords::kNumbers; ++k) {
    const int64_t count = m.rackless.count[k];
    if (count == 0) continue;
    const int32_t n = kFirstStatusWord + static_cast<int32_t>(k);
    const StatusNode at = statusNodeOf(n);
    m.outcome.topRegisterReaders.push_back("%SW" + std::to_string(n));
    remarks.push_back(
        {headLabel(m.plant, at.head) + " Modbus Plus node " + std::to_string(at.node),
         m.rackless.firstLine[k], "%SW" + std::to_string(n),
         "the head has no QDIO rack at this node: " + referencesRewritten(count) + " to %MW" +
             std::to_string(word) +
             " (the CPU's highest %MW register), a word that no generated section writes" +
             ownUseOf(registers, word)});
  }
}

// One remark for each module of a DIO drop that the device is not
// configured for. A module whose slot a later module of its drop takes
// over has the item of that slot instead.
void remarkUnconfiguredModules(const Merge& m, Remarks& remarks) {
  const ModuleTable& modules = m.plant.modules;
  for (int32_t i = 1; i <= modules.count(); ++i) {
    const Module& module = modules[i];
    if (module.dioDropRecord < 1 || !isUnconfiguredModule(module)) continue;
    if (moduleTakingSlot(modules, i) != 0) continue;
    const int64_t rewrites = m.rewritesByModule[static_cast<size_t>(i)];
    remarks.push_back(
        {modulePlace(m.plant, module), module.line, module.partNumber + " " + module.topoAddress,
         "the module has no module identifier, so the rack's configuration block leaves its "
         "slot out: the device does not serve it and no section code copies its data, so " +
             lostDirections(module) + "; " + referencesRewritten(rewrites) +
             " to flat addresses that nothing serves",
         AttentionKind::IoLost});
  }
}

}  // namespace

std::string rewriteStatusWords(const Plant& plant, std::string_view line) {
  return rewriteStatusWords(plant, line, nullptr);
}

std::string rewriteStatusWords(const Plant& plant, std::string_view line,
                               const RelocationObserver* observer) {
  return rewriteStatusWordsOf(plant, line, observer, nullptr, 0);
}

std::string renumberSection(int64_t& counter, std::string_view line) {
  constexpr std::string_view kKey = " SectionOrder=";
  const size_t at = line.find(kKey);
  if (at == std::string_view::npos) return std::string(line);
  ++counter;
  const size_t open = line.find('"', at + kKey.size());
  if (open == std::string_view::npos) return std::string(line);
  const size_t close = line.find('"', open + 1);
  if (close == std::string_view::npos) return std::string(line);
  return std::string(line.substr(0, open + 1)) + std::to_string(counter) +
         std::string(line.substr(close));
}

StatusNode statusNodeOf(int32_t n) {
  if (n >= 341 && n <= 404) return {0, n - 340};
  if (n >= 406 && n <= 469) return {1, n - 405};
  if (n >= 471 && n <= 534) return {2, n - 470};
  return {};
}

MergeOutcome mergeProject(common::LineReader& project, common::LineSink& modified,
                          common::Console& console, const Plant& plant,
                          const RegisterMap& registers, const ProjectLines& lines,
                          const SectionHeaders& sections, const GeneratedSources& sources,
                          Remarks& remarks, RelocationSink* relocations) {
  auto m = std::make_unique<Merge>(modified, console, plant, lines, sections, sources, relocations);
  std::string line;
  while (project.next(line)) mergeLine(*m, line);
  release(*m);
  if (m->notes != nullptr) m->notes->finish();
  remarkRacklessStatusWords(*m, registers, remarks);
  remarkUnconfiguredModules(*m, remarks);
  return m->outcome;
}

}  // namespace trevanta
