// The layout check: whether the %MW words that a conversion generated are
// sound in the plant. It reads what the conversion wrote, not how it planned
// it: the generated variables and sections (from the generated sources or
// the converted project), the register list and the partial restore files.
//
// It finds:
// - a generated located variable on a word that the register list does not
//   give to one of its own blocks (another owner's, or no one's);
// - two generated located variables that share a word;
// - an array index in a generated section outside its array, an array that
//   is not declared, and an I/O reference number below 1;
// - a word or bit written from two places: two section statements, or a
//   section statement and a device's input block (the device writes its
//   health, specific input, global input and DIO input blocks);
// - a device entry that lies outside the arrays of its head, two entries
//   that overlap, and an array whose entries do not cover it word for word.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "trevanta/review/finding.h"

namespace trevanta {

/// The address spaces a generated section reads and writes: bits %I and
/// %M, words %IW and %MW.
enum class Space { InputBit, InputWord, MemoryBit, MemoryWord };

/// One generated located variable: registers `first` .. `first` + `words` -
/// 1 of the register list, declared at %MW`address` (one higher with
/// -OFFSET). An array's indices run from `low`; the generator makes them the
/// register numbers.
struct LocatedVariable {
  std::string name;
  int64_t address = 0;
  int64_t first = 0;
  int64_t words = 0;
  bool isArray = false;
  int64_t low = 0;
};

/// One reference in a generated statement: a word, or bit `bit` of it.
struct Cell {
  Space space = Space::MemoryWord;
  int64_t number = 0;
  int32_t bit = -1;  // -1: the whole word
};

/// A write by a section statement or by a device. The place's text is
/// held by the facts read (LayoutFacts::places) or by the check.
struct CellWrite {
  Cell cell;
  std::string_view place;
};

/// An array element named by a generated section, `array`[`index`], or
/// bit `bit` of it; `written` when the statement writes it.
struct ArrayElement {
  std::string array;
  int64_t index = 0;
  int32_t bit = -1;
  bool written = false;
  std::string_view place;  // held as a write's place is
};

/// The kind of a device's configuration table entry.
enum class DeviceTable { SpecificIn, SpecificOut, GlobalIn, GlobalOut };

/// One entry of a device: `count` words from %MW`first`.
struct DeviceEntry {
  DeviceTable table = DeviceTable::SpecificIn;
  int64_t node = 0;
  int64_t first = 0;
  int64_t count = 0;
};

/// One HVX6 device as its partial restore file configures it.
struct Device {
  std::string file;
  int64_t healthStart = 0;
  std::vector<DeviceEntry> entries;
};

/// What a conversion wrote that the layout check reads. Fed line by line,
/// so a large project is streamed.
class LayoutFacts {
 public:
  // The places of the writes and elements stand in `places`: the facts
  // move, they are not copied.
  LayoutFacts() = default;
  LayoutFacts(LayoutFacts&&) = default;
  LayoutFacts& operator=(LayoutFacts&&) = default;
  LayoutFacts(const LayoutFacts&) = delete;
  LayoutFacts& operator=(const LayoutFacts&) = delete;

  /// What the generated located addresses add to the register numbers (1
  /// with -OFFSET): the check compares in register-list numbers. Set before
  /// the sources are read.
  int64_t offset = 0;

  /// A line of the generated sources or of the converted project: generated
  /// located variables, and the statements and block pins of generated
  /// sections. Other lines are passed over.
  void readSourceLine(std::string_view line);
  /// A line of the register list (MW_Register_List.txt).
  void readRegisterListLine(std::string_view line);
  /// Starts the partial restore file `file`; its lines follow.
  void beginDevice(const std::string& file);
  void readDeviceLine(std::string_view line);

  std::vector<LocatedVariable> variables;
  std::vector<CellWrite> writes;  // to %I, %IW, %M and %MW references
  std::vector<ArrayElement> elements;
  std::vector<Device> devices;
  std::map<int64_t, std::string> owners;  // register -> its owner in the list
  Findings noted;                         // what reading found already: references below 1
  std::deque<std::string> places;         // the texts of the places above, each once

 private:
  void readStatement(std::string_view statement, std::string_view place);
  void readElements(std::string_view text, std::string_view place, bool firstWritten);
  void readDeviceEntry(int64_t index, int64_t value);

  std::string_view section_;  // the generated section being read, if any (in places)
  int64_t statementNo_ = 0;   // its statements so far
  int64_t table_ = 0;         // the restore file's table being read
};

/// Whether `name` is one the converter generates (a head's or a rack's).
bool isGeneratedName(std::string_view name);

/// Reads the converted project's lines one at a time for the uses of %MW
/// words that are the project's own: the located variables of its data
/// block (not the generated ones), sized by their type texts, and the tables of words
/// "%MWi:L" of its programs' text, L words from word i. It keeps only the
/// uses that share a word with a generated located variable, so what it
/// holds does not grow with the project. It is made for every line that
/// the merge writes, so it looks at no more of a line than it must.
class ProjectWordsReader {
 public:
  /// `generated` in register-list numbers; `wordsOfType` gives the words of
  /// a located variable of a type text from its first word (the words that
  /// are known, also of a type whose size is not), asked once per text.
  /// Words past `lastRegister` are no one's.
  ProjectWordsReader(std::vector<LocatedVariable> generated,
                     std::function<int64_t(std::string_view type)> wordsOfType,
                     int64_t lastRegister);

  void readLine(std::string_view line);

  /// The generated variables that share words with the project's own: the
  /// register list under-counts what the project uses there.
  Findings findings() const;

 private:
  struct Use {
    int64_t first = 0;
    int64_t end = 0;   // after its last word
    std::string what;  // how the finding names it
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  // Keeps a use that reaches a generated variable; the finding names it
  // as `kind` and `named`, and a variable by its address and type too.
  void keep(int64_t first, int64_t words, std::string_view owner, std::string_view kind,
            std::string_view named, std::string_view address, std::string_view type);
  void readVariable(std::string_view text);
  void readTables(std::string_view line);

  std::vector<LocatedVariable> generated_;
  std::function<int64_t(std::string_view)> wordsOfType_;
  int64_t lastRegister_;
  int64_t generatedFirst_ = 0;  // the lowest and
  int64_t generatedEnd_ = 0;    // after the highest generated word
  std::unordered_map<std::string, int64_t, TextHash, std::equal_to<>> typeWords_;
  std::vector<Use> kept_;
  bool inDataBlock_ = false;
  bool inProgram_ = false;
  std::string section_;
};

/// The findings of the layout check; empty when the layout is sound.
Findings checkLayout(const LayoutFacts& facts);

/// Reads a finished conversion's outputs from its working folder: the files
/// `sourceFiles` (the converted project, or the generated source files), the
/// register list and every partial restore file; `offset` as LayoutFacts's.
LayoutFacts readConversionOutputs(const std::filesystem::path& folder,
                                  const std::vector<std::string>& sourceFiles, int64_t offset = 0);

/// The same without the register list: the owners are then for the caller
/// to give (as `owners`, for the words of the generated variables).
LayoutFacts readGeneratedOutputs(const std::filesystem::path& folder,
                                 const std::vector<std::string>& sourceFiles, int64_t offset = 0);

/// The generated located variables of the source file `file`; `offset` as
/// LayoutFacts's.
std::vector<LocatedVariable> readGeneratedVariables(const std::filesystem::path& file,
                                                    int64_t offset);

}  // namespace trevanta
