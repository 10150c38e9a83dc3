/*
 * Gathers what a conversion knows (the plant's heads and modules, the register owners, the merge's
 * rewrites and its outcome, the checks' findings) into one ReportData and writes the I/O list and
 * the review page from it. During the merge, ReviewRecorder logs and tallies the rewrites and
 * passes them on to further sinks such as the wiring check, while two readers of the generated
 * files work behind futures. Afterwards gatherReviewReport fills the report in a fixed order:
 * heads first, then the modules placed in them, then the parts that read both. What went wrong
 * gathers in one attention list, sorted by kind before it is handed over. Generated blocks are
 * shown at their register plus locatedOffset, the project's own words where the register list has
 * them.
 */
#include "trevanta/review_files.h"

#include <algorithm>
#include <string_view>

#include "common/beside.h"
#include "common/number.h"
#include "trevanta/generate/qdio_sections.h"
#include "trevanta/generate/source_files.h"
#include "trevanta/registers/block_layout.h"
#include "trevanta/review/layout_check.h"
#include "trevanta/review_heads.h"

namespace trevanta {
namespace {

using std::to_string;

// The use of a register owner's words, by the name the register list gives.
WordUse useOfOwner(std::string_view owner) {
  // The two prefixes are tested before the suffixes, so "Located variable: X_Health" stays a
  // project variable although it ends like a health block.
  if (owner.starts_with("Located variable: ")) return WordUse::ProjectVariable;
  if (owner.starts_with("Program Section: ")) return WordUse::ProgramWord;
  // A project name that happens to end in one of the suffixes stops here, so it is not drawn as a
  // generated block.
  if (!isGeneratedName(owner)) return WordUse::ProjectOther;
  constexpr std::pair<std::string_view, WordUse> kSuffixes[] = {
      {"_Health", WordUse::Health},
      {"_Specific_INPUTS", WordUse::SpecificIn},
      {"_Specific_OUTPUTS", WordUse::SpecificOut},
      {"_Global_INPUTS", WordUse::GlobalIn},
      {"_Global_OUTPUTS", WordUse::GlobalOut},
      {"_DIO_INPUTS", WordUse::DioIn},
      {"_DIO_OUTPUTS", WordUse::DioOut},
  };
  for (const auto& [suffix, use] : kSuffixes) {
    if (owner.ends_with(suffix)) return use;
  }
  // A generated name with none of the endings is shown as the project's, and so may join
  // neighbouring runs of that use.
  return WordUse::ProjectOther;
}

// The register space as runs: every generated block on its own, at its
// declared address and named with its head, adjacent words of the
// project's of one use together (the first owner named, and how many
// more), free runs between. The `marked` words take their own use, but
// where a generated block lies, and the status words' target stands alone.
std::vector<MapRun> registerRuns(const RegisterMap& registers, int64_t top,
                                 const std::vector<MarkedWords>& marked,
                                 const std::vector<HeadReport>& heads, int32_t locatedOffset) {
  // The map reaches to `top`, or further when a higher register has an owner: the scan comes down
  // from kMaxRegister and stops at the first owned one. With top 9000 and register 9500 owned, end
  // is 9500; with nothing above 9000 it stays 9000.
  int64_t end = top;
  for (int64_t r = kMaxRegister; r > end; --r) {
    if (registers.ownerOf(r) != 0) {
      end = r;
      break;
    }
  }
  // The range test is needed because ownerAt asks for w - locatedOffset, which is 0 or less for
  // the first words when the offset is positive.
  auto generatedOwner = [&registers](int64_t r) {
    const int32_t owner = r >= 1 && r <= kMaxRegister ? registers.ownerOf(r) : 0;
    return owner != 0 && isGeneratedName(registers.ownerName(owner));
  };
  // The owner of word w: a generated block's where it is declared, the
  // project's where the register list has it.
  auto ownerAt = [&](int64_t w) -> int32_t {
    // With an offset of 1, a block registered at 100 to 109 is declared at 101 to 110. Word 101
    // looks back to 100 and finds the block; word 100 finds no block at 99 but is itself a block's
    // register, so it counts as free. Where a moved block and a project owner meet, the block is
    // named.
    if (generatedOwner(w - locatedOffset)) return registers.ownerOf(w - locatedOffset);
    return generatedOwner(w) ? 0 : registers.ownerOf(w);
  };
  // A block that ends the register list is declared higher by the offset, so the map grows by as
  // much to hold its last words.
  if (generatedOwner(end)) end += locatedOffset;
  // The index into `marked` for each word, -1 for none. Element 0 is not used, as words count from
  // 1.
  std::vector<int32_t> markOf(static_cast<size_t>(end) + 1, -1);
  for (size_t k = 0; k < marked.size(); ++k) {
    // Marks are clipped to words 1 to end, which keeps the index inside markOf. Where two marks
    // overlap the later one in the list wins, and a count of 0 marks nothing.
    const int64_t last = std::min(marked[k].first + marked[k].count - 1, end);
    for (int64_t r = std::max<int64_t>(marked[k].first, 1); r <= last; ++r) {
      markOf[static_cast<size_t>(r)] = static_cast<int32_t>(k);
    }
  }
  std::vector<MapRun> runs;
  int64_t owners = 0;  // owners merged into the last run
  int32_t lastOwner = -1;
  int32_t lastMark = -1;
  for (int64_t w = 1; w <= end; ++w) {
    const int32_t owner = w <= kMaxRegister ? ownerAt(w) : 0;
    const int32_t mark = markOf[static_cast<size_t>(w)];
    // A word with the owner and mark of the one before has the same use and name, so it extends
    // the run without looking them up again, blocks that stand alone included.
    if (owner == lastOwner && mark == lastMark && !runs.empty()) {
      ++runs.back().count;
      continue;
    }
    WordUse use = owner == 0 ? WordUse::Free : useOfOwner(registers.ownerName(owner));
    std::string name = owner == 0 ? std::string() : registers.ownerName(owner);
    // A mark changes the use of the project's and free words, but not of generated ones. An owned
    // word keeps its owner's name unless it is a status target, which is named by the mark.
    if (mark >= 0 && !isGenerated(use)) {
      use = marked[static_cast<size_t>(mark)].use;
      if (owner == 0 || use == WordUse::StatusTarget) {
        name = marked[static_cast<size_t>(mark)].owner;
      }
    }
    // Without this, the blocks of two heads with the same use and adjacent addresses would run
    // together under the first head's name.
    const bool alone = isGenerated(use) || use == WordUse::StatusTarget;
    const bool joins = !runs.empty() && runs.back().use == use && !alone &&
                       runs.back().first + runs.back().count == w;
    lastOwner = owner;
    lastMark = mark;
    // Variables A at 10, B at 11 to 12 and C at 13, of one use, make one run of 4 words: 10 opens
    // it with owners 1, 11 joins with owners 2, 12 takes the short way above, and 13 joins with
    // owners 3. The run then closes as "A and 2 more". Free words are not counted, so a free run
    // gets no such ending.
    if (joins) {
      ++runs.back().count;
      if (use != WordUse::Free) ++owners;
      continue;
    }
    // The run before is complete once a new one starts, so its name is finished here. At the first
    // word owners is 0, which keeps back() from being called on an empty list.
    if (owners > 1) runs.back().owner += " and " + to_string(owners - 1) + " more";
    owners = 1;
    MapRun run{w, 1, use, std::move(name)};
    if (isGenerated(use)) run.head = headOfOwner(run.owner, heads);
    runs.push_back(std::move(run));
  }
  // No later run closes the last one, so its name is finished after the loop.
  if (owners > 1) runs.back().owner += " and " + to_string(owners - 1) + " more";
  return runs;
}

// One direction of a module: its topological address with the prefix of
// its data, and the flat range its references now take.
ModuleIo moduleIo(const Module& module, bool input) {
  const int64_t bytes = input ? module.inputNumber : module.outputNumber;
  // A direction without data gives an empty ModuleIo, with neither address.
  if (bytes < 1) return {};
  // The flag must be exactly 1 for bits; other values are taken as words.
  const bool bits = (input ? module.inputIsRegister : module.outputIsRegister) == 1;
  const int64_t offset = input ? module.inputRefOffset : module.outputRefOffset;
  const char* before = input ? (bits ? "%I" : "%IW") : (bits ? "%Q" : "%QW");
  const char* after = input ? (bits ? "%I" : "%IW") : (bits ? "%M" : "%MW");
  ModuleIo io;
  io.before = before + module.topoAddress;
  // Three bytes at offset 101 are 3 * 8 = 24 bits, or (3 + 1) / 2 = 2 words, as an odd byte takes
  // a whole word. Without an offset of at least 1 the new range stays empty.
  if (offset >= 1) io.after = addressRange(after, offset, bits ? bytes * 8 : (bytes + 1) / 2);
  return io;
}

// What the helpers below share within one gatherReviewReport call. It refers to that call's report
// and plant, so it must not outlive them.
struct Gathering {
  ReportData& data;
  const Plant& plant;
  int32_t locatedOffset = 0;  // what the generated variables' addresses add to the registers
};

// A Peer Cop entry that the project holds: a row of its head, and an
// attention item when it has words that are not mapped.
template <typename Entry>
void peerCopRow(Gathering& g, HeadReport& head, const Entry& entry, std::string kind, int64_t node,
                int64_t blockFirst) {
  // No text and no words means that the project holds no such entry. Text with no words still gets
  // a row.
  if (entry.written.empty() && entry.words < 1) return;
  const bool mapped = isValid(entry) && isCopiedReference(entry.reference);
  // The row comes before the early return below, so an entry that is not mapped is still listed,
  // with address 0 in place of a word.
  head.peerCop.push_back(
      {kind, node, entry.written, entry.words, mapped ? blockFirst + g.locatedOffset : 0});
  // An entry of no words is an unused one: it exchanges nothing, whatever
  // its reference.
  if (mapped || entry.words < 1) return;
  const std::string why =
      !isValid(entry)
          ? "not a word or bit reference with a number and a word count: not mapped"
          : "a reference of this kind is not copied by the generated sections: not mapped";
  // Node 0 stands for an entry that belongs to no single node, the global output, and is left out
  // of the text.
  g.data.attention.push_back(
      {head.label + " Peer Cop " + kind + (node > 0 ? ", node " + to_string(node) : std::string()),
       entry.line, entry.written, why, AttentionKind::NotRead});
}

HeadReport headReport(Gathering& g, int32_t h) {
  const NomHead& head = g.plant.heads[h];
  HeadReport report;
  report.label = headLabel(g.plant, h);
  report.partNumber = head.partNumber;
  report.version = head.version;
  report.slot = head.position;
  report.name = head.name;
  report.deviceIp = head.hvx6Ip;
  report.deviceNode = head.hvx6Drop;
  report.headIp = head.headIp;
  // The health block has no count in the head's data: a start above 0 means that it is there, with
  // kHealthWords words. The other blocks bring their own counts.
  const HeadBlock blocks[] = {
      {WordUse::Health, head.healthBlockStart, head.healthBlockStart > 0 ? kHealthWords : 0},
      {WordUse::SpecificIn, head.specificInBlockStart, head.specificInBlockCount},
      {WordUse::GlobalIn, head.globalInBlockStart, head.globalInBlockCount},
      {WordUse::DioIn, head.dioInBlockStart, head.dioInBlockCount},
      {WordUse::SpecificOut, head.specificOutBlockStart, head.specificOutBlockCount},
      {WordUse::GlobalOut, head.globalOutBlockStart, head.globalOutBlockCount},
      {WordUse::DioOut, head.dioOutBlockStart, head.dioOutBlockCount},
  };
  // A block without a count or a start is not in the report. The offset is added after this test,
  // so that it cannot make a missing start look valid.
  for (const HeadBlock& block : blocks) {
    if (block.count > 0 && block.first > 0) {
      report.blocks.push_back({block.use, block.first + g.locatedOffset, block.count});
    }
  }
  for (int32_t n = 1; n <= kMaxNode; ++n) {
    const PeerCopEntry& entry = head.specificIn[n];
    peerCopRow(g, report, entry, "Specific input", n, entry.blockStart);
  }
  for (int32_t n = 1; n <= kMaxNode; ++n) {
    const GlobalInputNode& node = head.globalIn[n];
    for (int32_t k = 1; k <= kMaxSubField; ++k) {
      const GlobalInputField& field = node.subField[k];
      // A field's blockStart counts from the start of the head's global input block, unlike those
      // of the specific entries, which are passed on as they are. A block at 200 and a field at 8
      // give 208, and 209 once peerCopRow adds an offset of 1.
      peerCopRow(g, report, field, "Global input", n, head.globalInBlockStart + field.blockStart);
    }
  }
  for (int32_t n = 1; n <= kMaxNode; ++n) {
    const PeerCopEntry& entry = head.specificOut[n];
    peerCopRow(g, report, entry, "Specific output", n, entry.blockStart);
  }
  peerCopRow(g, report, head.globalOut, "Global output", 0, head.globalOutBlockStart);
  return report;
}

// The modules of the DIO drops, each under the head that serves its drop;
// a module whose slot a later module of the same drop takes over needs
// attention.
void dropModules(Gathering& g, std::vector<HeadReport>& heads, const std::vector<int32_t>& headOf) {
  const ModuleTable& modules = g.plant.modules;
  for (int32_t m = 1; m <= modules.count(); ++m) {
    const Module& module = modules[m];
    // Modules without a DIO drop record belong to no drop and are passed over.
    if (module.dioDropRecord < 1) continue;
    const DioDrop& drop = g.plant.dioDrops[module.dioDropRecord];
    ModuleRow row{drop.dropNumber,   rackOf(module),         module.position,
                  module.partNumber, moduleIo(module, true), moduleIo(module, false)};
    const std::string place = modulePlace(g.plant, module);
    if (module.catalogIndex == -1) {
      g.data.attention.push_back(
          {place, module.line, module.partNumber,
           "the module catalog does not know this part number: its description and I/O sizes "
           "are the project's own, unchecked",
           AttentionKind::NotRead});
    }
    const int32_t later = moduleTakingSlot(modules, m);
    // This must stay the opposite of the test in modulesNotServed, which decides whose wiring
    // findings are left out.
    row.served = later == 0 && !isUnconfiguredModule(module);
    if (later != 0) {
      const Module& other = modules[later];
      g.data.attention.push_back(
          {place, module.line, module.partNumber + " " + module.topoAddress,
           "rack " + to_string(rackOf(other)) + " slot " + to_string(other.position) + " (" +
               other.partNumber +
               ") takes the same slot of the drop's node configuration, which holds 16 slots: "
               "this module gets no device entry and no section code, so " +
               lostDirections(module) +
               "; its references are still rewritten, to words that nothing serves",
           AttentionKind::IoLost});
    }
    // `heads` and `headOf` run in parallel, so index i means the same head in both. The drop's
    // head is found by its slot; when no reported head sits there the row is dropped, but the
    // attention items above remain. The break matters as well, since the row has been moved away.
    for (size_t i = 0; i < headOf.size(); ++i) {
      if (g.plant.heads[headOf[i]].position == drop.headSlotLocation) {
        heads[i].modules.push_back(std::move(row));
        break;
      }
    }
  }
}

// The generated pieces that the project had no place for: they are not in
// the converted project.
void missingPieces(Gathering& g, const MergeOutcome& merged) {
  bool generated = false;
  for (int32_t h = 0; h <= g.plant.heads.nomCount; ++h) {
    const NomHead& head = g.plant.heads[h];
    generated = generated || (!head.partNumber.empty() && head.healthBlockStart > 0);
  }
  // When no head has both a part number and a health block, a piece without a place is no loss,
  // and the outcome's flags are not looked at.
  if (!generated) return;
  auto missing = [&](const char* place, const std::string& text, const char* why) {
    g.data.attention.push_back({place, 0, text, why, AttentionKind::IoLost});
  };
  if (!merged.variables) {
    missing("dataBlock", kVariablesFile,
            "the project has no data block that closes: the generated variables are not in the "
            "converted project");
  }
  if (!merged.configAndInputSections) {
    missing("logicConf", std::string(kConfigSectionsFile) + ", " + kInputSectionsFile,
            "the project has no logicConf: the generated configuration and input sections are "
            "not in the converted project");
  }
  if (!merged.sectionHeaders) {
    missing("MAST task", "sectionDesc",
            "the project has no MAST task description: no task lists the generated sections, "
            "so they do not run");
  }
  if (!merged.outputSections) {
    missing("program sections", kOutputSectionsFile,
            "no subroutine, screen, animation table, documentation, settings or end of the "
            "file's root element follows the program sections: the generated output sections "
            "are not in the converted project");
  }
}

// The wiring check's findings, but those on a module that the report
// names as not served already.
void wiringItems(Gathering& g, const std::vector<WiringFinding>& wiring) {
  const std::vector<std::string> notServed = modulesNotServed(g.plant);
  for (const WiringFinding& finding : wiring) {
    // Missing sections are handled first because they name no module and no rewritten address,
    // which the steps below need.
    if (finding.fault == WiringFault::MissingSection) {
      g.data.attention.push_back({"MAST task", 0, finding.subject,
                                  "the MAST task lists this section, " + finding.why,
                                  AttentionKind::IoLost});
      continue;
    }
    if (std::find(notServed.begin(), notServed.end(), finding.module) != notServed.end()) continue;
    // Rewrites of one reference to one address arrive as one finding, so a reference used three
    // times gives one item ending in " (3 times)".
    std::string why = "became " + finding.address + ", " + finding.why;
    if (finding.times > 1) why += " (" + to_string(finding.times) + " times)";
    // A rewrite onto another module's words reaches the wrong module; one
    // that no section serves reaches none.
    g.data.attention.push_back({finding.place, finding.line, finding.subject, why,
                                finding.fault == WiringFault::OtherModule
                                    ? AttentionKind::IoMiswired
                                    : AttentionKind::IoLost});
  }
}

}  // namespace

// A module is listed when it is unconfigured or a later module takes its slot. The addresses are
// compared as text with WiringFinding::module, so both must be written alike.
std::vector<std::string> modulesNotServed(const Plant& plant) {
  std::vector<std::string> notServed;
  const ModuleTable& modules = plant.modules;
  for (int32_t m = 1; m <= modules.count(); ++m) {
    const Module& module = modules[m];
    if (module.dioDropRecord < 1) continue;
    if (isUnconfiguredModule(module) || moduleTakingSlot(modules, m) != 0) {
      notServed.push_back(module.topoAddress);
    }
  }
  return notServed;
}

// The rewrite is logged and tallied here before it goes on to the other sinks. Places in next_ may
// be null and are skipped.
void ReviewRecorder::relocated(const Relocation& relocation) {
  log_.add(relocation.kind, relocation.place, relocation.group, relocation.lineNumber,
           relocation.before, relocation.after);
  tally_.add(relocation);
  for (RelocationSink* next : next_) {
    if (next != nullptr) next->relocated(relocation);
  }
}

// The recorder needs no lines for itself, so the answer is true just when one of the sinks behind
// it wants them.
bool ReviewRecorder::readsLines() const {
  for (const RelocationSink* next : next_) {
    if (next != nullptr && next->readsLines()) return true;
  }
  return false;
}

// Place, reference and reason are copied into strings of their own, so the attention item does not
// depend on the caller's text.
void ReviewRecorder::leftAsWritten(const UnresolvedReference& reference) {
  attention_.add({std::string(reference.place), reference.lineNumber,
                  std::string(reference.reference),
                  "left as written in the converted project: " + std::string(reference.why),
                  AttentionKind::NotRead});
  for (RelocationSink* next : next_) {
    if (next != nullptr) next->leftAsWritten(reference);
  }
}

ReportData gatherReviewReport(const std::string& archive, const Plant& plant,
                              const RegisterMap& registers, const ReviewRecorder& recorder,
                              const Remarks& remarks, const ReviewChecks& checks,
                              const MergeOutcome& merged, AttentionList& attention) {
  // The order below matters: rows refer to heads by index, and the I/O list and the map read the
  // finished heads.
  ReportData data;
  data.archive = archive;
  data.topRegister = topRegister(plant.addressSpaces);
  data.locatedOffset = checks.locatedOffset;
  Gathering g{data, plant, checks.locatedOffset};
  missingPieces(g, merged);
  for (const Remark& remark : remarks) {
    data.attention.push_back({remark.place, remark.line, remark.text, remark.why, remark.kind});
  }

  std::vector<int32_t> headOf;  // the reported heads' numbers
  // Heads count from 0 up to and including nomCount. One without a part number is skipped in both
  // lists at once, which keeps headOf[i] and data.heads[i] the same head although i and h may
  // differ.
  for (int32_t h = 0; h <= plant.heads.nomCount; ++h) {
    if (plant.heads[h].partNumber.empty()) continue;
    headOf.push_back(h);
    data.heads.push_back(headReport(g, h));
  }
  dropModules(g, data.heads, headOf);
  // Runs after dropModules, so each head's report already holds its modules when its facts are
  // gathered.
  for (size_t i = 0; i < headOf.size(); ++i) {
    gatherHeadFacts(plant, headOf[i], checks.locatedOffset, data.heads[i]);
  }
  wiringItems(g, checks.wiring);
  for (const Finding& finding : checks.layout) {
    data.attention.push_back({finding.place, 0, finding.subject, finding.reason, finding.kind});
  }
  data.ioList = gatherIoList(plant, data.heads, headOf, recorder.ioTally(), checks.locatedOffset);
  // The references left as written are in the list already, as the merge
  // met them; the rest follow by kind.
  std::stable_sort(data.attention.begin(), data.attention.end(),
                   [](const AttentionItem& a, const AttentionItem& b) { return a.kind < b.kind; });
  // Handed over after the sort, so the list receives the items by kind and, within a kind, in the
  // order they were gathered. Items go in before fill() puts the list into the report.
  for (const AttentionItem& item : data.attention) attention.add(item);
  attention.fill(data);
  // Built after the heads are complete, as both the marks and the head names of generated blocks
  // come from data.heads.
  data.map =
      registerRuns(registers, data.topRegister,
                   markedWords(plant, data.heads, data.topRegister, merged.topRegisterReaders),
                   data.heads, checks.locatedOffset);
  recorder.rewrites().fill(data);
  return data;
}

std::future<Findings> startLayoutCheck(const WorkFolder& folder, const RegisterMap& registers,
                                       int32_t locatedOffset) {
  // The folder's path is copied into the task, but `registers` is held by reference: it must stay
  // alive and unchanged until the future is ready.
  return common::startBeside<Findings>([host = folder.host(), &registers, locatedOffset] {
    LayoutFacts facts = readGeneratedOutputs(
        host, {kVariablesFile, kConfigSectionsFile, kInputSectionsFile, kOutputSectionsFile},
        locatedOffset);
    for (const LocatedVariable& v : facts.variables) {
      // Owners are collected just for the words that the generated variables take, clipped to 1 to
      // kMaxRegister before ownerOf is asked. A variable at 4001 with 3 words looks up 4001 to
      // 4003, and words without an owner get no entry.
      const int64_t last = std::min<int64_t>(v.first + v.words - 1, kMaxRegister);
      for (int64_t r = std::max<int64_t>(v.first, 1); r <= last; ++r) {
        if (registers.ownerOf(r) != 0) facts.owners[r] = registers.ownerName(registers.ownerOf(r));
      }
    }
    return checkLayout(facts);
  });
}

// The generated variables are read from their file during this call, so that file must be written
// before it. The reader is handed a function that refers to `types`, so the type table must
// outlive the reader.
ProjectWordsReader projectWordsReader(const WorkFolder& folder, int32_t locatedOffset,
                                      TypeTable& types) {
  std::vector<LocatedVariable> generated =
      readGeneratedVariables(folder.host() / kVariablesFile, locatedOffset);
  // The one call that sizes a located variable of the project.
  auto wordsOfType = [&types](std::string_view type) {
    return locatedWords(typeSize(types, type));
  };
  return ProjectWordsReader(std::move(generated), wordsOfType, kMaxRegister);
}

// Fills the addresses that the generated sections write and read and those of the modules. The
// MAST task's list and sections are not read here; WiringCheck::takeSections supplies them later.
std::future<WiringFacts> startWiringFacts(const WorkFolder& folder) {
  return common::startBeside<WiringFacts>([host = folder.host()] {
    WiringFacts facts;
    // A file that cannot be read leaves its facts out: every rewrite onto
    // them is then a finding.
    readGeneratedSections({host / kInputSectionsFile, host / kOutputSectionsFile}, facts);
    readModuleAddresses(host / "unitpro.xef", facts);
    return facts;
  });
}

// Both outputs are written from one ReportData, so the page and the I/O list agree. Gathering adds
// items to `attention`, so a second call with the same list would add them again.
void writeConversionReport(common::LineSink& page, common::LineSink& ioList,
                           const std::string& archive, const Plant& plant,
                           const RegisterMap& registers, const ReviewRecorder& recorder,
                           const Remarks& remarks, const ReviewChecks& checks,
                           const MergeOutcome& merged, AttentionList& attention, TraceData trace) {
  ReportData data =
      gatherReviewReport(archive, plant, registers, recorder, remarks, checks, merged, attention);
  // The trace plays no part in the gathering and is moved in just before writing, which avoids a
  // copy.
  data.trace = std::move(trace);
  writeIoList(data.ioList, ioList);
  writeReviewReport(data, page);
}

}  // namespace trevanta
