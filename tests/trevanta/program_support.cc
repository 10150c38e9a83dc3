/*
 * Gives tests scratch folders, zip archives to build and inspect, generated text, and checks of
 * Structured Text programs held as lines of XML. Whole files pass through readFile and writeFile
 * in binary mode, so line ends and offsets stay exact. For program checks, programOf cuts the code
 * out of a block, declaredNames collects the upper-case names declared before it, and checkProgram
 * takes both. Setup problems in the zip helpers throw, while the program checks record test
 * failures, so one run can report several.
 */
#include "program_support.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "common/host_file.h"
#include "common/sha256.h"
#include "common/text.h"

namespace testing_support {

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
  std::random_device seed;
  std::mt19937_64 random(seed());
  // A random 64-bit number in the name keeps tests that run at the same time in separate folders.
  path_ = fs::temp_directory_path() / ("trevanta-test-" + std::to_string(random()));
  fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  fs::remove_all(path_, ec);
}

void writeZip(const fs::path& path, const ZipEntries& entries) {
  int error = 0;
  zip_t* archive = zip_open(common::utf8Of(path).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("cannot create " + path.string());
  for (const auto& [name, content] : entries) {
    // A name ending in a slash becomes a folder entry, and its content is ignored.
    if (!name.empty() && name.back() == '/') {
      zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    // The source refers to the bytes in entries without copying them. libzip reads them in
    // zip_close, so entries must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    // A successful add hands the source over to the archive, so it is freed here only on failure.
    if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      throw std::runtime_error("cannot add " + name);
    }
  }
  // The archive is written to disk only here; the calls before it just collect changes.
  if (zip_close(archive) < 0) throw std::runtime_error("cannot write " + path.string());
}

void markSymbolicLink(const fs::path& path, const std::string& name) {
  int error = 0;
  zip_t* archive = zip_open(common::utf8Of(path).c_str(), 0, &error);
  if (archive == nullptr) throw std::runtime_error("cannot open " + path.string());
  const zip_int64_t index = zip_name_locate(archive, name.c_str(), 0);
  constexpr zip_uint32_t kLink = 0120777;  // a symbolic link's file mode
  // The chain stops at its first failure, and zip_close comes last because it saves the change. A
  // failed zip_close leaves the archive open, so one discard serves all three cases. Unix modes
  // sit in the upper 16 bits of the attributes: 0120777 is 0xA1FF, stored as 0xA1FF0000.
  if (index < 0 ||
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       kLink << 16) < 0 ||
      zip_close(archive) < 0) {
    zip_discard(archive);
    throw std::runtime_error("cannot mark " + name);
  }
}

ZipEntries readZip(const fs::path& path) {
  int error = 0;
  zip_t* archive = zip_open(common::utf8Of(path).c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) throw std::runtime_error("cannot open " + path.string());
  // Entries keep the archive's own order and any duplicate names, which a map would lose.
  ZipEntries entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    std::string name = zip_get_name(archive, index, 0);
    std::string content;
    if (zip_file_t* file = zip_fopen_index(archive, index, 0)) {
      char chunk[4096];
      zip_int64_t got;
      // zip_fread gives 0 at the end and a negative number on an error; both end the loop.
      while ((got = zip_fread(file, chunk, sizeof chunk)) > 0) {
        content.append(chunk, static_cast<size_t>(got));
      }
      zip_fclose(file);
    }
    entries.emplace_back(std::move(name), std::move(content));
  }
  zip_discard(archive);
  return entries;
}

RawMember rawMember(const fs::path& path, const std::string& name) {
  int error = 0;
  zip_t* archive = zip_open(common::utf8Of(path).c_str(), ZIP_RDONLY, &error);
  if (archive == nullptr) throw std::runtime_error("cannot open " + path.string());
  // A name that is not in the archive returns this untouched value instead of throwing.
  RawMember member;
  zip_stat_t stat;
  if (zip_stat(archive, name.c_str(), 0, &stat) == 0) {
    member.method = stat.comp_method;
    member.crc = stat.crc;
    member.size = stat.size;
    // ZIP_FL_COMPRESSED reads the bytes as they are stored, without unpacking them. So data holds
    // the packed bytes while size is the unpacked length, and the two differ for a compressed
    // member.
    if (zip_file_t* file = zip_fopen(archive, name.c_str(), ZIP_FL_COMPRESSED)) {
      char chunk[4096];
      zip_int64_t got;
      while ((got = zip_fread(file, chunk, sizeof chunk)) > 0) {
        member.data.append(chunk, static_cast<size_t>(got));
      }
      zip_fclose(file);
    }
  }
  zip_discard(archive);
  return member;
}

ProgramResult runConverter(const std::vector<std::string>& args, const fs::path& cwd,
                           const std::string& input) {
  return runProgram(TREVANTA_EXE, args, cwd, input);
}

std::string projectLikeText(size_t size, unsigned seed) {
  static const char* const kWords[] = {"<variables", "name=", "\"Pump", "typeName=", "\"INT\"",
                                       "%MW",        ":=",    "IF",     "THEN",      "END_IF;"};
  // The standard fixes this generator's sequence, and plain remainders are used instead of a
  // library distribution, so the same size and seed give the same text everywhere.
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    for (int w = 0; w < 6; ++w) {
      text += kWords[random() % std::size(kWords)];
      text += std::to_string(random() % 5000);
      text += ' ';
    }
    text += "\r\n";
  }
  // The loop adds whole lines and overshoots, so the cut can fall inside a word or between the
  // final CR and LF.
  text.resize(size);
  return text;
}

void replaceBytes(const fs::path& path, const std::string& from, const std::string& to) {
  // Equal lengths keep every other byte at its offset, which matters in formats that store
  // positions, such as zip.
  if (from.size() != to.size()) throw std::runtime_error("replaceBytes needs equal lengths");
  std::string bytes = readFile(path);
  // The search goes on one byte after each match, over bytes already changed. With "aa" to "ba",
  // "aaa" becomes "baa" and then "bba".
  for (size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
    bytes.replace(at, to.size(), to);
  }
  writeFile(path, bytes);
}

ZipEntries exampleEntries() {
  const fs::path example = fs::path(TEST_SOURCE_DIR) / "../examples/plant";
  ZipEntries entries;
  for (const char* name : {"props.xml", "unitpro.xef"}) {
    entries.emplace_back(name, readFile(example / name));
  }
  return entries;
}

std::vector<std::string> exampleArguments(const std::string& archive) {
  return {archive,         "-cpuip192.168.10.20",      "-cpuindex1",    "-cpuhvx6ip192.168.10.30",
          "-cpuhvx6drop1", "-nom1hvx6ip192.168.10.31", "-nom1hvx6drop2"};
}

ActingInput::ActingInput(std::string text, std::function<void()> action)
    : text_(std::move(text)), action_(std::move(action)) {}

ActingInput::int_type ActingInput::underflow() {
  // The first read runs the action and only then offers the text, so a test can change things at
  // the moment the program asks for input. Later calls find the text used up and report the end.
  // The text is set up only in this branch, so the action must not be empty.
  if (action_) {
    std::function<void()> action = std::move(action_);
    // Cleared before the call, since a moved-from function has no promised state and a read from
    // inside the action must not start it again.
    action_ = nullptr;
    action();
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }
  return gptr() < egptr() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

// The old folder is saved before the change. The current folder belongs to the whole process, so
// nested objects must end in reverse order.
InFolder::InFolder(const fs::path& folder) : previous_(fs::current_path()) {
  fs::current_path(folder);
}

InFolder::~InFolder() { fs::current_path(previous_); }

std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(common::utf8Of(entry.path().filename()));
  }
  // Directory order is unspecified, so sorting makes the result comparable. It goes by bytes: "B"
  // comes before "a".
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const fs::path& path) {
  // A file that cannot be opened reads as empty text. StartedProgram::waitForOutput needs this, as
  // it may look before the child has created its output file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  // The last line gets its line end too, and no lines give an empty text.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string archiveDigestLine(const fs::path& archive) {
  const std::optional<common::Sha256Digest> digest = common::sha256OfFile(archive);
  return "New archive SHA-256: " + (digest ? common::hexText(*digest) : "<unreadable>");
}

// ---------------------------------------------------------------------------
// Structured Text

namespace {

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement is never replaced again. `from`
  // must not be empty.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The cast is needed because isalnum is undefined for negative char values, such as bytes of UTF-8
// text.
bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of one line of code: based and plain numbers, system objects
// (%SW50, %S21), names, two-character operators and single characters.
std::vector<std::string> tokensOf(const std::string& code) {
  // Spaces and tabs only separate tokens. "%MW10:=16#FF;" gives "%MW10", ":=", "16#FF" and ";".
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    size_t end = i + 1;
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    // Tested before names, because isNameChar accepts digits too. The digits after '#' may be
    // hexadecimal and hold underscores, so the FF of 16#FF is not taken for a name.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      while (end < code.size() && std::isdigit(static_cast<unsigned char>(code[end]))) ++end;
      if (end < code.size() && code[end] == '#') {
        ++end;
        while (end < code.size() &&
               (std::isxdigit(static_cast<unsigned char>(code[end])) || code[end] == '_')) {
          ++end;
        }
      }
    } else if (c == '%' || isNameChar(c)) {
      while (end < code.size() && isNameChar(code[end])) ++end;
      // Keeps a bit address such as %MW10.3 in one token.
      if (c == '%' && end + 1 < code.size() && code[end] == '.' &&
          std::isdigit(static_cast<unsigned char>(code[end + 1]))) {
        end += 2;
      }
    } else if (code.compare(i, 2, ":=") == 0 || code.compare(i, 2, "<>") == 0 ||
               code.compare(i, 2, ">=") == 0 || code.compare(i, 2, "<=") == 0) {
      end = i + 2;
    }
    tokens.push_back(code.substr(i, end - i));
    i = end;
  }
  return tokens;
}

// Whether `code` ends with the word `word`, ignoring case.
bool endsWithWord(const std::string& code, const std::string& word) {
  if (code.size() < word.size()) return false;
  const size_t at = code.size() - word.size();
  // `word` must be given in upper case. The character before it must not belong to a name, so
  // "MYDO" does not end with DO.
  return common::upperCase(code.substr(at)) == word && (at == 0 || !isNameChar(code[at - 1]));
}

// Whether `code` starts with the word `word`, ignoring case.
bool startsWithWord(const std::string& code, const std::string& word) {
  // The character after the word is checked likewise: "ORDER := 1" does not start with OR.
  return code.size() >= word.size() && common::upperCase(code.substr(0, word.size())) == word &&
         (code.size() == word.size() || !isNameChar(code[word.size()]));
}

// Names the programs may use without declaring them: the language's words and
// the target's functions and function blocks.
const std::set<std::string> kKnownNames = {
    // The language's words.
    "IF", "THEN", "ELSIF", "ELSE", "END_IF", "CASE", "OF", "END_CASE", "FOR", "TO", "BY", "DO",
    "END_FOR", "WHILE", "END_WHILE", "AND", "OR", "NOT", "XOR", "MOD", "TRUE", "FALSE",
    // The target's functions and function blocks.
    "WORD_AS_BYTE", "INT_TO_WORD", "BYTE_TO_INT", "INT_TO_UINT", "WORD_TO_BOOL", "SHR",
    "CONCAT_STR", "LEN_INT", "RIGHT_INT", "INT_TO_STRING", "DATA_EXCH", "ADDMX", "WRITE_VAR",
    "READ_VAR", "BCD_TO_INT", "UINT_TO_INT", "INT_TO_DINT", "INT_TO_BCD", "WRITE_INPUT_INT",
    "WRITE_INPUT_EBOOL"};

}  // namespace

std::string withoutIndent(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos ? "" : line.substr(first);
}

std::vector<std::string> programOf(const std::vector<std::string>& block, const std::string& open,
                                   const std::string& close) {
  const auto begin = std::find(block.begin(), block.end(), open);
  const auto end = std::find(block.begin(), block.end(), close);
  EXPECT_NE(begin, block.end());
  EXPECT_NE(end, block.end());
  // The markers must match whole lines, indent included, and must differ from each other. The
  // expectations above do not stop the function, so this return keeps a missing or misplaced
  // marker from forming a bad range.
  if (begin == block.end() || end == block.end() || end < begin) return {};
  return std::vector<std::string>(begin + 1, end);
}

std::set<std::string> declaredNames(const std::vector<std::string>& block) {
  const std::string marker = "<variables name=\"";
  std::set<std::string> names;
  for (const std::string& line : block) {
    // Names count only up to the start of the program, so later text cannot declare anything.
    if (line.find("<FBProgram") != std::string::npos) break;
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const size_t begin = at + marker.size();
    // Takes the text up to the closing quote, so name="Pump1" gives PUMP1. Upper case matches the
    // lookup in checkProgram, which ignores case.
    names.insert(common::upperCase(line.substr(begin, line.find('"', begin) - begin)));
  }
  return names;
}

std::vector<size_t> findInOrder(const std::vector<std::string>& program,
                                const std::vector<std::string>& wanted) {
  std::vector<size_t> found;
  size_t from = 0;
  for (const std::string& line : wanted) {
    // Each search starts after the previous match, so repeated lines need separate places: "A",
    // "A" in "A", "B", "A" gives 0 and 2. Only the program's indent is ignored, so wanted lines
    // must have none.
    size_t i = from;
    while (i < program.size() && withoutIndent(program[i]) != line) ++i;
    EXPECT_LT(i, program.size()) << "missing in order: \"" << line << "\"";
    // Stops at the first missing line, so the result can be shorter than `wanted`; check its size
    // before indexing.
    if (i == program.size()) break;
    found.push_back(i);
    from = i + 1;
  }
  return found;
}

// Reads each line as XML text, strips comments and strings, then follows blocks, brackets and
// names token by token. A second pass over the kept lines checks how they end. `declared` must
// hold upper-case names. A failed ASSERT ends the whole check, while a failed EXPECT lets it go
// on.
void checkProgram(const std::vector<std::string>& program, const std::set<std::string>& declared) {
  // One block not yet closed: its opening word, and whether its ELSE has come.
  struct Open {
    std::string word;
    bool seenElse = false;
  };
  std::vector<Open> stack;
  std::string expect;  // THEN, DO or OF still to come
  // Both counts run across lines, since a condition may continue on the next one.
  int parens = 0;
  int brackets = 0;
  std::vector<std::string> statementEnds;

  for (size_t n = 0; n < program.size(); ++n) {
    SCOPED_TRACE("program line " + std::to_string(n + 1) + ": " + program[n]);
    std::string text = program[n];
    // Checked on the raw line, before unescaping: a bare '<' would break the XML around the
    // program, and the only entities accepted are &gt; and &lt;.
    EXPECT_EQ(text.find('<'), std::string::npos);
    for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
      EXPECT_TRUE(text.compare(at, 4, "&gt;") == 0 || text.compare(at, 4, "&lt;") == 0);
    }
    // Restores the operators for the tokenizer, so "&gt;=" becomes ">=", one token.
    replaceAll(text, "&gt;", ">");
    replaceAll(text, "&lt;", "<");
    // Comments, then string literals.
    for (size_t open = text.find("(*"); open != std::string::npos; open = text.find("(*")) {
      // The search starts past the opening, so the star in "(*)" does not close the comment it
      // opens. Comments go before strings, so an apostrophe in a comment does not start a string.
      const size_t close = text.find("*)", open + 2);
      ASSERT_NE(close, std::string::npos) << "comment not closed on its line";
      text.erase(open, close + 2 - open);
    }
    for (size_t open = text.find('\''); open != std::string::npos; open = text.find('\'')) {
      const size_t close = text.find('\'', open + 1);
      ASSERT_NE(close, std::string::npos) << "string not closed on its line";
      // The 0 leaves a value in place and keeps words inside the literal from being checked as
      // names. It has no quote, so the loop moves on.
      text.replace(open, close + 1 - open, "0");  // a literal like any other
    }
    std::string code = withoutIndent(text);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    // Blank and comment-only lines are dropped, so the second pass compares neighbouring lines of
    // code.
    if (code.empty()) continue;

    std::string previous;
    for (const std::string& t : tokensOf(code)) {
      const std::string word = common::upperCase(t);
      if (t == "(") ++parens;
      if (t == ")") --parens;
      if (t == "[") ++brackets;
      if (t == "]") --brackets;
      // Checked at each token, because ")(" would balance in the end.
      EXPECT_GE(parens, 0);
      EXPECT_GE(brackets, 0);
      const bool isName = std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_';
      // A name after a dot is a member, which is not declared separately: in Pump.Speed only Pump
      // is looked up.
      if (isName && previous != ".") {
        if (word == "IF" || word == "CASE" || word == "FOR" || word == "WHILE") {
          EXPECT_TRUE(expect.empty());
          stack.push_back({word});
          // In "IF a THEN", IF is pushed and THEN is expected until it arrives. Another opening
          // word before that fails.
          expect = word == "IF" ? "THEN" : word == "CASE" ? "OF" : "DO";
        } else if (word == "ELSIF") {
          // ELSIF must come before the ELSE of its IF and needs a THEN of its own, but opens no
          // new block.
          EXPECT_TRUE(!stack.empty() && stack.back().word == "IF" && !stack.back().seenElse);
          expect = "THEN";
        } else if (word == "ELSE") {
          EXPECT_TRUE(!stack.empty() && (stack.back().word == "IF" || stack.back().word == "CASE"));
          if (!stack.empty()) {
            EXPECT_FALSE(stack.back().seenElse);
            stack.back().seenElse = true;
          }
        } else if (word.rfind("END_", 0) == 0) {
          // An assertion, since the lines below read and pop the innermost block. END_IF must meet
          // an IF there, so crossed blocks fail.
          ASSERT_FALSE(stack.empty()) << word << " without its opening";
          EXPECT_EQ(word, "END_" + stack.back().word);
          stack.pop_back();
        } else if (word == "THEN" || word == "DO" || word == "OF") {
          // A stray THEN, DO or OF fails here too, as `expect` is then empty.
          EXPECT_EQ(word, expect);
          expect.clear();
        } else if (!kKnownNames.count(word)) {
          EXPECT_TRUE(declared.count(word)) << "undeclared name " << t;
        }
      }
      previous = t;
    }
    statementEnds.push_back(code);
  }
  // The message is built only on failure, when the stack has a last block to name.
  EXPECT_TRUE(stack.empty()) << stack.size() << " blocks left open, the last " << stack.back().word;
  EXPECT_TRUE(expect.empty());
  EXPECT_EQ(parens, 0);
  EXPECT_EQ(brackets, 0);

  // A line ends its statement, opens a block, or is continued by the next
  // line's AND / OR.
  for (size_t i = 0; i < statementEnds.size(); ++i) {
    const std::string& code = statementEnds[i];
    // The kept lines are never empty, so back() is valid. A CASE label alone on a line does not
    // count as an end, so it needs code after it.
    const bool ended = code.back() == ';' || endsWithWord(code, "THEN") ||
                       endsWithWord(code, "DO") || endsWithWord(code, "ELSE") ||
                       endsWithWord(code, "OF");
    // "IF a" passes when the next line is "AND b THEN". The last line has no successor and must
    // end by itself.
    const bool continued =
        i + 1 < statementEnds.size() &&
        (startsWithWord(statementEnds[i + 1], "AND") || startsWithWord(statementEnds[i + 1], "OR"));
    EXPECT_TRUE(ended || continued) << code;
  }
}

}  // namespace testing_support
