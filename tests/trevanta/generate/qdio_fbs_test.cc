/*
 * Checks the generated function blocks mainly in two ways: fixed text is compared line by line
 * with lists built here, and the Structured Text inside a block goes through checkProgram, a small
 * syntax and name checker. The lines come from linesOf; programOf cuts out the code, declaredNames
 * collects the names that code may refer to, and findInOrder confirms that chosen statements
 * appear in sequence and returns their positions for further checks. Line counts and offsets in
 * the tests depend on each other, so a line added to a generated block shifts several of them. The
 * checker is itself tested with small faulty programs.
 */
#include "trevanta/generate/qdio_fbs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "common/line_sink.h"
#include "trevanta/generate/generate_support.h"
#include "trevanta/revision.h"

namespace trevanta {
namespace {

using testing::joined;
using testing::linesOf;

using Lines = std::vector<std::string>;

// Structured Text ignores case, so names and keywords are compared in this form. The cast to
// unsigned char is needed because toupper is undefined for negative char values.
std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Only leading blanks and tabs are dropped. Trailing ones stay, so an expected statement that ends
// in a blank must be written with it. A line of nothing but whitespace gives an empty string.
std::string withoutIndent(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t");
  return first == std::string::npos ? "" : line.substr(first);
}

// The ST lines of a block: between its STSource lines.
Lines programOf(const Lines& block, const std::string& open, const std::string& close) {
  // Both markers are matched as whole lines, tabs included, and the first match counts. The
  // opening and closing marker of one block can be indented differently, so callers pass each
  // exactly as generated.
  const auto begin = std::find(block.begin(), block.end(), open);
  const auto end = std::find(block.begin(), block.end(), close);
  EXPECT_NE(begin, block.end());
  EXPECT_NE(end, block.end());
  // A failed EXPECT does not leave the function, so this return keeps an invalid iterator range
  // from being built. The caller then gets an empty program, and its size check fails in turn.
  if (begin == block.end() || end == block.end() || end < begin) return {};
  // Both marker lines are excluded, but the three header comment lines after the opening marker
  // are kept. Callers that want only statements skip them with begin() + 3.
  return Lines(begin + 1, end);
}

// Every name a block declares: its parameters and local variables.
std::set<std::string> declaredNames(const Lines& block) {
  const std::string marker = "<variables name=\"";
  std::set<std::string> names;
  for (const std::string& line : block) {
    // Declarations come before the program element, so the scan can stop here and the program text
    // is not searched for the marker.
    if (line.find("<FBProgram") != std::string::npos) break;
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    const size_t begin = at + marker.size();
    // Names are stored in upper case to match the lookup in checkProgram. The watchdog block needs
    // this: it declares Good_MBP_Watchdog_Expire, while its code writes Good_MBP_WatchDog_Expire.
    names.insert(upper(line.substr(begin, line.find('"', begin) - begin)));
  }
  return names;
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would keep inserting
// without end.
void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The tokens of one line of code: based and plain numbers, system objects
// (%SW50, %S21), names, two-character operators and single characters.
std::vector<std::string> tokensOf(const std::string& code) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    // A token is one character long unless a branch below extends it. That covers brackets,
    // commas, semicolons, dots and single-character operators.
    size_t end = i + 1;
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    // Digits are tested before names because isNameChar accepts digits too. Otherwise 16#0200
    // would break at the # instead of staying one token.
    if (std::isdigit(static_cast<unsigned char>(c))) {
      while (end < code.size() && std::isdigit(static_cast<unsigned char>(code[end]))) ++end;
      // In 16#0200 the first loop takes 16, this step takes the #, and the next loop takes 0200 as
      // hexadecimal digits. Underscores are accepted as digit separators.
      if (end < code.size() && code[end] == '#') {
        ++end;
        while (end < code.size() &&
               (std::isxdigit(static_cast<unsigned char>(code[end])) || code[end] == '_')) {
          ++end;
        }
      }
    } else if (c == '%' || isNameChar(c)) {
      while (end < code.size() && isNameChar(code[end])) ++end;
      if (c == '%' && end + 1 < code.size() && code[end] == '.' &&
          std::isdigit(static_cast<unsigned char>(code[end + 1]))) {
        // Takes the dot and one digit after it, so a bit address such as %I0.3 stays one token.
        // Without a leading %, as in GEST[0].0, the dot and the digit become separate tokens.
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
  // Without this test the unsigned subtraction below would wrap for a line shorter than the word,
  // and substr would throw.
  if (code.size() < word.size()) return false;
  const size_t at = code.size() - word.size();
  // The word must be given in upper case, since only the code is converted. The character before
  // it must not belong to a name: UNDO does not end with the word DO.
  return upper(code.substr(at)) == word && (at == 0 || !isNameChar(code[at - 1]));
}

// Whether `code` starts with the word `word`, ignoring case.
bool startsWithWord(const std::string& code, const std::string& word) {
  // The same boundary rule applied at the other end: a line starting with ORDER does not start
  // with the word OR, because D is a name character.
  return code.size() >= word.size() && upper(code.substr(0, word.size())) == word &&
         (code.size() == word.size() || !isNameChar(code[word.size()]));
}

// Names the programs may use without declaring them: the language's words and
// the target's functions and function blocks.
const std::set<std::string> kKnownNames = {
    "IF",          "THEN",          "ELSIF",        "ELSE",  "END_IF",       "CASE",
    "OF",          "END_CASE",      "FOR",          "TO",    "BY",           "DO",
    "END_FOR",     "WHILE",         "END_WHILE",    "AND",   "OR",           "NOT",
    "XOR",         "MOD",           "TRUE",         "FALSE", "WORD_AS_BYTE", "INT_TO_WORD",
    "BYTE_TO_INT", "INT_TO_UINT",   "WORD_TO_BOOL", "SHR",   "CONCAT_STR",   "LEN_INT",
    "RIGHT_INT",   "INT_TO_STRING", "DATA_EXCH",    "ADDMX", "WRITE_VAR",    "READ_VAR",
    "BCD_TO_INT",  "UINT_TO_INT",   "INT_TO_DINT",
};

// Checks that a program is well formed Structured Text written for the XML
// file: comparisons as entities (no raw "<", "&" only in an entity), comments
// closed on their line, IF/CASE/FOR/WHILE nested and closed, THEN/DO/OF in
// their places, every statement ended by a semicolon, brackets balanced, and
// every name either declared by the block or a known word.
void checkProgram(const Lines& program, const std::set<std::string>& declared) {
  // One entry for each block still open. seenElse is kept per block, so an ELSE inside a nested IF
  // does not affect the IF around it.
  struct Open {
    std::string word;
    bool seenElse = false;
  };
  std::vector<Open> stack;
  std::string expect;  // THEN, DO or OF still to come
  // Both depths carry over from line to line, so a bracketed expression may continue on the next
  // line. They have to be back at zero only when the program ends.
  int parens = 0;
  int brackets = 0;
  // Holds the code that is left of each line after comments and outer blanks are removed. Lines
  // with no code are not stored, so positions here are not program line numbers.
  std::vector<std::string> statementEnds;

  for (size_t n = 0; n < program.size(); ++n) {
    // Adds the line number and its raw text to a failure raised in this iteration. The checks
    // after the loop do not have this context.
    SCOPED_TRACE("program line " + std::to_string(n + 1) + ": " + program[n]);
    std::string text = program[n];
    // This has to run on the raw text: once the entities are decoded below, a correct comparison
    // contains a plain less-than sign as well. A raw greater-than sign is accepted.
    EXPECT_EQ(text.find('<'), std::string::npos);
    for (size_t at = text.find('&'); at != std::string::npos; at = text.find('&', at + 1)) {
      EXPECT_TRUE(text.compare(at, 4, "&gt;") == 0 || text.compare(at, 4, "&lt;") == 0);
    }
    // Decoding comes after the entity checks and before tokenizing, so that "&gt;=" reaches
    // tokensOf as ">=" and the semicolon of the entity is not mistaken for the end of a statement.
    replaceAll(text, "&gt;", ">");
    replaceAll(text, "&lt;", "<");
    // Comments, then string literals.
    for (size_t open = text.find("(*"); open != std::string::npos; open = text.find("(*")) {
      // The search starts behind the opening pair, so its asterisk cannot also serve as part of
      // the closing one. Removing comments before strings keeps an apostrophe in a comment from
      // being read as a quote.
      const size_t close = text.find("*)", open + 2);
      // A fatal assertion leaves checkProgram at once, so the rest of the program goes unchecked.
      // Continuing would erase with an npos position.
      ASSERT_NE(close, std::string::npos) << "comment not closed on its line";
      text.erase(open, close + 2 - open);
    }
    for (size_t open = text.find('\''); open != std::string::npos; open = text.find('\'')) {
      const size_t close = text.find('\'', open + 1);
      ASSERT_NE(close, std::string::npos) << "string not closed on its line";
      text.replace(open, close + 1 - open, "0");  // a literal like any other
    }
    std::string code = withoutIndent(text);
    while (!code.empty() && code.back() == ' ') code.pop_back();
    // Comment-only and blank lines stop here. This also guarantees that stored code is not empty,
    // which the later call of code.back() relies on.
    if (code.empty()) continue;

    // Remembers the token before the current one, so that a field name can be told from a
    // variable. In Config.TargetDrop only Config has to be declared; TargetDrop follows a dot and
    // is skipped.
    std::string previous;
    for (const std::string& t : tokensOf(code)) {
      const std::string word = upper(t);
      if (t == "(") ++parens;
      if (t == ")") --parens;
      if (t == "[") ++brackets;
      if (t == "]") --brackets;
      // Testing the depth after each token catches a closing bracket that comes before its opening
      // one, as in ")(". The totals at the end would balance and miss it.
      EXPECT_GE(parens, 0);
      EXPECT_GE(brackets, 0);
      // Numbers start with a digit and system objects with %, so tokens such as 16#0008 and %SW50
      // are neither treated as keywords nor looked up as names.
      const bool isName = std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_';
      if (isName && previous != ".") {
        if (word == "IF" || word == "CASE" || word == "FOR" || word == "WHILE") {
          // A new block may not open while the previous one still waits for its THEN, DO or OF,
          // for example inside an IF condition.
          EXPECT_TRUE(expect.empty());
          stack.push_back({word});
          expect = word == "IF" ? "THEN" : word == "CASE" ? "OF" : "DO";
        } else if (word == "ELSIF") {
          // ELSIF belongs to the innermost open block, which must be an IF that has not reached
          // its ELSE. It brings a condition of its own, so another THEN is expected.
          EXPECT_TRUE(!stack.empty() && stack.back().word == "IF" && !stack.back().seenElse);
          expect = "THEN";
        } else if (word == "ELSE") {
          EXPECT_TRUE(!stack.empty() && (stack.back().word == "IF" || stack.back().word == "CASE"));
          // The check above does not stop the function when it fails, so the stack is tested again
          // before back() is called. Marking the ELSE makes a second one in the same block fail.
          if (!stack.empty()) {
            EXPECT_FALSE(stack.back().seenElse);
            stack.back().seenElse = true;
          }
        } else if (word.rfind("END_", 0) == 0) {
          // Fatal on purpose of what follows: back() and pop_back() are undefined on an empty
          // stack.
          ASSERT_FALSE(stack.empty()) << word << " without its opening";
          EXPECT_EQ(word, "END_" + stack.back().word);
          // The block is removed even if the closing word was the wrong one. A crossed end such as
          // FOR closed by END_IF then gives one failure and not a second one about a block left
          // open.
          stack.pop_back();
        } else if (word == "THEN" || word == "DO" || word == "OF") {
          // If nothing is awaited, expect is empty and the comparison fails, so a stray THEN, DO
          // or OF is reported as well as a wrong one.
          EXPECT_EQ(word, expect);
          expect.clear();
        } else if (!kKnownNames.count(word)) {
          // Control words such as IF and END_CASE are handled by the branches above; operators,
          // constants and function names are what the known-name set must supply here. A generated
          // call to another library function needs an entry there, in upper case.
          EXPECT_TRUE(declared.count(word)) << "undeclared name " << t;
        }
      }
      previous = t;
    }
    statementEnds.push_back(code);
  }
  // The streamed message is evaluated only if the check fails, that is, when the stack has an
  // entry, so back() is not called on an empty stack.
  EXPECT_TRUE(stack.empty()) << stack.size() << " blocks left open, the last " << stack.back().word;
  EXPECT_TRUE(expect.empty());
  EXPECT_EQ(parens, 0);
  EXPECT_EQ(brackets, 0);

  // A line ends its statement, opens a block, or is continued by the next
  // line's AND / OR.
  for (size_t i = 0; i < statementEnds.size(); ++i) {
    const std::string& code = statementEnds[i];
    // Comments are already gone, so "Error := 6;  (* Tick Timeout *)" is stored as "Error := 6;"
    // and counts as ended. The words THEN, DO, ELSE and OF end a line without a semicolon.
    const bool ended = code.back() == ';' || endsWithWord(code, "THEN") ||
                       endsWithWord(code, "DO") || endsWithWord(code, "ELSE") ||
                       endsWithWord(code, "OF");
    // The next line of code decides this, with blank and comment-only lines passed over because
    // they were not stored. The last line has no successor and must end by itself.
    const bool continued =
        i + 1 < statementEnds.size() &&
        (startsWithWord(statementEnds[i + 1], "AND") || startsWithWord(statementEnds[i + 1], "OR"));
    EXPECT_TRUE(ended || continued) << code;
  }
}

// Finds `wanted` (exact lines after their indentation) in `program` in this
// order; the line index of each.
std::vector<size_t> findInOrder(const Lines& program, const Lines& wanted) {
  std::vector<size_t> found;
  // Each search starts behind the previous match. Repeated statements in the wanted list therefore
  // need separate lines in the program: "GEST[2] := 10;" is wanted three times for the control
  // block and must be found at three places.
  size_t from = 0;
  for (const std::string& line : wanted) {
    size_t i = from;
    while (i < program.size() && withoutIndent(program[i]) != line) ++i;
    // A missing line is a non-fatal failure and ends the search, leaving the result shorter than
    // the list. Tests that index the result must assert its size first.
    EXPECT_LT(i, program.size()) << "missing in order: \"" << line << "\"";
    if (i == program.size()) break;
    found.push_back(i);
    from = i + 1;
  }
  return found;
}

// The revision is spelled out instead of read from kRevision, so the expected text does not follow
// that constant. The spacing before the closing mark is part of the comparison.
std::string header(const std::string& type) {
  return "   (* " + type + " generated by Calvessa's TREVANTA rev 21FEB2025  *)";
}
const char* const kSecondHeader = "   (* DFB Rev 1.01 - First Releae. KDW *)";
// This line consists of blanks and is not empty; the line comparisons tell the two apart.
const char* const kBlankHeader = "                ";

// The checker itself finds the faults it is there for.
void checkUnclosedIf() { checkProgram({"if A then", "   A := 1;"}, {"A"}); }
void checkUndeclared() { checkProgram({"A := B;"}, {"A"}); }
// The failure comes from the check after the token loop and carries the stored code as its
// message, which is why the test looks for the statement itself.
void checkMissingSemicolon() { checkProgram({"A := 1"}, {"A"}); }
void checkRawLessThan() { checkProgram({"if A < 1 then", "end_if;"}, {"A"}); }
void checkCrossedEnds() { checkProgram({"for A := 1 to 2 do", "end_if;"}, {"A"}); }

// EXPECT_NONFATAL_FAILURE passes only if its statement causes exactly one non-fatal failure
// containing the given text. Each sample must therefore break a single rule and keep the others.
TEST(QdioFbs, ProgramCheckerFindsFaults) {
  EXPECT_NONFATAL_FAILURE(checkUnclosedIf(), "left open");
  EXPECT_NONFATAL_FAILURE(checkUndeclared(), "undeclared name B");
  EXPECT_NONFATAL_FAILURE(checkMissingSemicolon(), "A := 1");
  EXPECT_NONFATAL_FAILURE(checkRawLessThan(), "find('<')");
  EXPECT_NONFATAL_FAILURE(checkCrossedEnds(), "END_FOR");
}

// header() repeats this text by hand, so a new revision has to be entered in both places.
TEST(QdioFbs, RevisionText) { EXPECT_STREQ(kRevision, "21FEB2025"); }

// The block clears Error only if it equals Test. Called as QDIO_FixError_3
// (2,Config_Health.Error), it turns error 2 into 0 and leaves another code, such as 5, as it is.
TEST(QdioFbs, FixErrorIsItsTwentyFiveLines) {
  const Lines expected = {
      "\t<FBSource nameOfFBType=\"QDIO_FixError\" version=\"1.01\" "
      "dateTime=\"dt#2024-07-15-14:57:32\">",
      "\t\t<attribute name=\"TypeCodeCheckSumString\" value=\"0000\"></attribute>",
      "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
      "\t\t<attribute name=\"UseNewTplSignAlgo\" value=\"TRUE\"></attribute>",
      "\t\t<inputParameters>",
      "\t\t\t<variables name=\"Test\" typeName=\"INT\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"1\"></attribute>",
      "\t\t\t</variables>",
      "\t\t</inputParameters>",
      "\t\t<inOutParameters>",
      "\t\t\t<variables name=\"Error\" typeName=\"INT\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"2\"></attribute>",
      "\t\t\t</variables>",
      "\t\t</inOutParameters>",
      "\t\t<FBProgram name=\"FixIt\">",
      "\t\t<STSource>",
      header("QDIO_FixError"),
      kSecondHeader,
      kBlankHeader,
      "\t\tif Error = Test then",
      "\t\t\tError := 0;",
      "\t\tend_if;",
      "\t\t</STSource>",
      "\t\t</FBProgram>",
      "\t  </FBSource>",
  };
  EXPECT_EQ(linesOf(PUSH_QDIO_FIXERROR), expected);
  // The declared names are given by hand here, in upper case as checkProgram requires. The program
  // is cut from the expected list, which the comparison above ties to the generated one.
  checkProgram(programOf(expected, "\t\t<STSource>", "\t\t</STSource>"), {"ERROR", "TEST"});
}

TEST(QdioFbs, WatchdogDeclarationsAndFrame) {
  const Lines expectedHead = {
      "\t<FBSource nameOfFBType=\"HVX6_Watchdog\" version=\"1.01\" "
      "dateTime=\"dt#2024-09-13-13:35:09\">",
      "\t\t<attribute name=\"TypeCodeCheckSumString\" value=\"0000\"></attribute>",
      "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
      "\t\t<attribute name=\"UseNewTplSignAlgo\" value=\"TRUE\"></attribute>",
      "\t\t<inputParameters>",
      "\t\t\t<variables name=\"Watchdog_Time\" typeName=\"DINT\">",
      "\t\t\t\t<comment>mS</comment>",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"1\"></attribute>",
      "\t\t\t</variables>",
      "\t\t</inputParameters>",
      "\t\t<inOutParameters>",
      "\t\t\t<variables name=\"HVX6Health\" typeName=\"HVX6_Health\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"2\"></attribute>",
      "\t\t\t </variables>",
      "\t\t</inOutParameters>",
      "\t\t<outputParameters>",
      "\t\t\t<variables name=\"Error\" typeName=\"INT\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"1\"></attribute>",
      "\t\t\t</variables>",
      "\t\t</outputParameters>",
      "\t\t<publicLocalVariables>",
      "\t\t\t<variables name=\"TickByte\" typeName=\"BYTE\"></variables>",
      "\t\t\t<variables name=\"StatusByte\" typeName=\"BYTE\"></variables>",
      "\t\t</publicLocalVariables>",
      "\t\t<privateLocalVariables>",
      "\t\t\t<variables name=\"Tword0\" typeName=\"WORD\"></variables>",
      "\t\t\t<variables name=\"Tword1\" typeName=\"WORD\"></variables>",
      "\t\t\t<variables name=\"LastTick\" typeName=\"BYTE\"></variables>",
      "\t\t\t<variables name=\"Tick_WatchDog_Expire\" typeName=\"DINT\"></variables>",
      "\t\t\t<variables name=\"StatusINT\" typeName=\"INT\"></variables>",
      "\t\t\t<variables name=\"Good_MBP_Watchdog_Expire\" typeName=\"DINT\"></variables>",
      "\t\t\t<variables name=\"Now_SD20\" typeName=\"DINT\"></variables>",
      "\t\t\t<variables name=\"xxx\" typeName=\"INT\"></variables>",
      "\t\t</privateLocalVariables>",
      "\t<FBProgram name=\"HVX6_Health\">",
      "\t<STSource>",
      header("HVX6_Watchdog"),
      kSecondHeader,
      kBlankHeader,
  };
  const Lines expectedTail = {"\t\t\t</STSource>", "\t\t</FBProgram>", "\t</FBSource>"};
  const Lines block = linesOf(PUSH_HVX6_WATCHDOG);
  // Fatal because the slices below need enough lines. The 77 lines are 39 of declarations and
  // headers, 35 of code and 3 closing ones.
  ASSERT_EQ(block.size(), 77u);
  EXPECT_EQ(Lines(block.begin(), block.begin() + 39), expectedHead);
  EXPECT_EQ(Lines(block.end() - 3, block.end()), expectedTail);
}

TEST(QdioFbs, WatchdogProgram) {
  const Lines block = linesOf(PUSH_HVX6_WATCHDOG);
  const Lines program = programOf(block, "\t<STSource>", "\t\t\t</STSource>");
  // Three header comments plus the 35 lines of code.
  ASSERT_EQ(program.size(), 38u);
  checkProgram(program, declaredNames(block));
  const Lines body(program.begin() + 3, program.end());
  for (const std::string& line : body) {
    // An empty line or one of tabs only gives npos and fails as well, so this program may not
    // contain blank lines.
    const size_t first = line.find_first_not_of('\t');
    EXPECT_TRUE(first != std::string::npos && line[first] != ' ') << "nesting by tabs: " << line;
  }
  const std::vector<size_t> at = findInOrder(
      body, {"Now_SD20 := %SD20;",
             "WORD_AS_BYTE(INT_TO_WORD(HVX6Health.WatchdogTick),TickByte,StatusByte);",
             "StatusINT := BYTE_TO_INT(StatusByte);", "CASE StatusINT OF",
             "0:  Error := 1;  (* Monitor *);", "1:  Error := 0;  (* Good Token - No errors *);",
             "2:  Error := 2;  (* RX No Token *);", "3:  Error := 3;  (* Sole Station *);",
             "4:  Error := 4;  (* Duplicate Drop *);", "5:  Error := 5;  (* MBP in RESET *);",
             "END_CASE;", "Error := 6;  (* Tick Timeout *)", "Error := 7;  (* Good MBP Timeout *)",
             "If Error > 0 then"});
  ASSERT_EQ(at.size(), 14u);
  // findInOrder ignores indentation, so the depth of one CASE label is checked on the full line: a
  // single tab.
  EXPECT_EQ(body[at[6]], "\t2:  Error := 2;  (* RX No Token *);");
  // The freshness bitmaps are cleared while the device is in error.
  const Lines clearing(body.begin() + static_cast<long>(at[13]) + 1, body.end());
  for (const char* bitmap : {"GlobalInput", "SpecificOutput", "SpecificInput"}) {
    EXPECT_EQ(std::count(clearing.begin(), clearing.end(),
                         std::string("\t\tHVX6Health.") + bitmap + "[xxx] := 0;"),
              1);
  }
}

TEST(QdioFbs, ControlDeclarationsAndFrame) {
  Lines expected = {
      "\t<FBSource nameOfFBType=\"QDIO_Control\" version=\"1.01\" "
      "dateTime=\"dt#2024-09-11-16:32:17\">",
      "\t\t<attribute name=\"TypeCodeCheckSumString\" value=\"0000\"></attribute>",
      "\t\t<attribute name=\"TypeSignatureCheckSumString\" value=\"0000\"></attribute>",
      "\t\t<attribute name=\"UseNewTplSignAlgo\" value=\"TRUE\"></attribute>",
      "\t\t<inputParameters>",
      "\t\t\t<variables name=\"Enable\" typeName=\"BOOL\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"1\"></attribute>",
      "\t\t\t</variables>",
      "\t\t\t<variables name=\"HVX6Config\" typeName=\"HVX6_Config\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"2\"></attribute>",
      "\t\t\t</variables>",
      "\t\t\t<variables name=\"Config\" typeName=\"QDIO_Config\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"3\"></attribute>",
      "\t\t\t</variables>",
      "\t\t\t<variables name=\"Health\" typeName=\"HVX6_Health\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"4\"></attribute>",
      "\t\t\t</variables>",
      "\t\t</inputParameters>",
      "\t\t<inOutParameters>",
      "\t\t\t<variables name=\"Rack_Checksum\" typeName=\"INT\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"5\"></attribute>",
      "\t\t\t</variables>",
      "\t\t\t<variables name=\"Rack_Status\" typeName=\"INT\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"6\"></attribute>",
      "\t\t\t</variables>",
      "\t\t</inOutParameters>",
      "\t\t<outputParameters>",
      "\t\t\t<variables name=\"Config_Health\" typeName=\"QDIO_Config_Health\">",
      "\t\t\t\t<attribute name=\"PositionPin\" value=\"1\"></attribute>",
      "\t\t\t</variables>",
      "\t\t</outputParameters>",
      "\t\t\t<publicLocalVariables>",
  };
  // Appends to the expected list directly, so the calls below must stay in the order in which the
  // block declares its variables.
  auto local = [&](const std::string& name, const std::string& type) {
    expected.push_back("\t\t\t\t<variables name=\"" + name + "\" typeName=\"" + type +
                       "\"></variables>");
  };
  local("Config_Checksum", "INT");
  local("Block", "ARRAY[1..255] OF INT");
  local("Gest", "ARRAY[0..3] OF INT");
  local("Address", "string[30]");
  local("Emis", "ARRAY[0..20] OF INT");
  local("Cstep", "INT");
  local("Rxdata", "ARRAY[0..100] OF INT");
  local("Seconds", "INT");
  local("Node_SI_Freshness", "BOOL");
  local("Node_SO_Freshness", "BOOL");
  local("HVX6_Freshness", "BOOL");
  local("Module_Status_Reads", "DINT");
  // This variable is written out without the helper because its initial values are nested between
  // the opening and closing tags.
  expected.push_back("\t\t\t\t<variables name=\"Errors\" typeName=\"ARRAY[0..21] OF string[30]\">");
  // The position in this list is the error code, because the program builds its description from
  // Errors[Config_Health.Error]. Error 19, for example, reads "Config Write too LONG". Inserting a
  // text would shift the meaning of the codes after it.
  const char* const texts[] = {"No Errors",
                               "Not Enabled",
                               "Bad HVX6 IP Address",
                               "DIO Not Active on MB+",
                               "HVX6 Not Fresh",
                               "Bad Target Drop",
                               "Bad Hold Up",
                               "Bad Head Slot",
                               "Bad RWforDIO",
                               "Bad Module Count",
                               "Bad StatusTableStart",
                               "Bad Config Count",
                               "Unable to Connect HVX6",
                               "Unable to Connect DIO",
                               "Target not QDIO",
                               "Config Write Fail",
                               "Bad OutboundRoute",
                               "ID Read Fail",
                               "Config Write Fail",
                               "Config Write too LONG",
                               "Module Status Read Fail"};
  // Three lines for each of the 21 texts, 63 in all. The bound must match the length of the list
  // above.
  for (int i = 0; i <= 20; ++i) {
    expected.push_back("\t\t\t\t\t<instanceElementDesc name=\"[" + std::to_string(i) + "]\">");
    expected.push_back(std::string("\t\t\t\t\t\t<value>") + texts[i] + "</value>");
    expected.push_back("\t\t\t\t\t</instanceElementDesc>");
  }
  expected.push_back("\t\t\t\t</variables>");
  local("Sorted", "ARRAY[1..16] OF INT");
  local("Sortlist", "ARRAY[1..16] OF INT");
  local("SendBlock", "ARRAY[0..99] OF INT");
  expected.push_back("\t\t\t</publicLocalVariables>");
  expected.push_back("\t\t\t<privateLocalVariables>");
  for (const char* name : {"Reg"}) local(name, "INT");
  local("Additional_Errors", "string[20]");
  local("Mcount", "INT");
  local("Slot", "INT");
  local("Rack", "INT");
  local("cr", "INT");
  local("TempAddress0", "string[20]");
  local("IndexIN", "INT");
  local("IndexOUT", "INT");
  local("wcount", "INT");
  local("bcount", "INT");
  local("TempAddress1", "string[20]");
  local("tword", "WORD");
  local("Last_Module_Status_Reads", "DINT");
  local("LastSeconds", "INT");
  local("TempAddress2", "string[20]");
  local("TempAddress3", "string[20]");
  local("TempAddress4", "string[20]");
  for (int i = 0; i <= 6; ++i) local("QDIO_FixError_" + std::to_string(i), "QDIO_FixError");
  local("sortflag", "BOOL");
  local("minvalue", "UINT");
  local("minslot", "INT");
  local("listentry", "INT");
  local("xxx", "INT");
  local("lentry", "INT");
  local("NodeWord", "INT");
  local("NodeBit", "UINT");
  local("TempWord", "WORD");
  local("HVX6Hhi", "BYTE");
  local("HVX6Hlo", "BYTE");
  local("Last_SI_Freshness", "BOOL");
  local("Last_SO_Freshness", "BOOL");
  local("Local_Clear_Stats", "BOOL");
  local("RE_Clear_Stats", "BOOL");
  local("tReg", "INT");
  local("sentcount", "INT");
  local("startreg", "DINT");
  expected.push_back("\t\t\t</privateLocalVariables>");
  expected.push_back("\t\t<FBProgram name=\"QDIO_Config\">");
  expected.push_back("\t\t\t<STSource>");
  expected.push_back(header("QDIO_Control"));
  expected.push_back(kSecondHeader);
  expected.push_back(kBlankHeader);
  // Guards the expected list itself: a forgotten entry is reported here, before the comparison
  // with the generated lines. The same 163 is used below as the offset of the first statement.
  ASSERT_EQ(expected.size(), 163u);

  const Lines block = linesOf(PUSH_QDIO_CONTROL);
  // 163 lines up to the headers, 402 lines of code and 3 closing lines.
  ASSERT_EQ(block.size(), 568u);
  EXPECT_EQ(Lines(block.begin(), block.begin() + 163), expected);
  EXPECT_EQ(Lines(block.end() - 3, block.end()),
            (Lines{"\t\t\t</STSource>", "\t\t</FBProgram>", "\t</FBSource>"}));
  // Element 21 of Errors has no initial value.
  EXPECT_EQ(std::count(block.begin(), block.end(), "\t\t\t\t\t<instanceElementDesc name=\"[21]\">"),
            0);
}

TEST(QdioFbs, ControlProgram) {
  const Lines block = linesOf(PUSH_QDIO_CONTROL);
  const Lines program = programOf(block, "\t\t\t<STSource>", "\t\t\t</STSource>");
  ASSERT_EQ(program.size(), 405u);
  checkProgram(program, declaredNames(block));
  const Lines body(program.begin() + 3, program.end());
  for (const std::string& line : body) {
    // This program is indented by blanks, unlike the watchdog program, so a tab fails anywhere in
    // a line and not just at its start.
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    if (!line.empty()) {
      EXPECT_EQ(line.find_first_not_of(' ') % 3, 0u) << "three blanks a level: " << line;
    }
  }
  // The quoted statements, block by block.
  const std::vector<size_t> at = findInOrder(
      body, {"NodeWord := (Config.TargetDrop - 1) / 16;",
             "NodeBit := INT_TO_UINT((Config.TargetDrop - 1) mod 16);",
             "Last_SO_Freshness := Node_SO_Freshness;",
             "WORD_AS_BYTE(INT_TO_WORD(Health.WatchdogTick), HVX6Hlo, HVX6Hhi);",
             "Local_Clear_Stats := HVX6Config.Clear_Stats;",
             "Additional_Errors := '';",
             "QDIO_FixError_0 (1,Config_Health.Error);",
             "QDIO_FixError_1 (4,Config_Health.Error);",
             "QDIO_FixError_2 (3,Config_Health.Error);",
             "if (Config_Checksum = 0) or (Config_Checksum &lt;&gt; Rack_Checksum) or "
             "NOT(Node_SI_Freshness) or (Config_Health.GoodConfigDIOrx = 0) or (cstep = 0) then",
             "QDIO_FixError_3 (2,Config_Health.Error);",
             "QDIO_FixError_4 (16,Config_Health.Error);",
             "QDIO_FixError_5 (5,Config_Health.Error);",
             "QDIO_FixError_6 (6,Config_Health.Error);",
             "TempAddress0 := CONCAT_STR(HVX6Config.OutboundRoute,'{');",
             "TempAddress1 := CONCAT_STR(HVX6Config.HVX6_IPaddress,'}');",
             "TempAddress2 := int_to_string(Config.TargetDrop);",
             "TempAddress3 := RIGHT_INT(TempAddress2,2);",
             "EMIS[0] := 16#0008;",
             "EMIS[1] := 16#0015;",
             "EMIS[2] := 16#0003;",
             "GEST[2] := 10;",
             "GEST[3] := 5;",
             "DATA_EXCH (ADDMX(Address),1,EMIS,GEST,Rxdata); ",
             "(*  Sort the %I *)",
             "minvalue := 65535;",
             "Block[2] := 16#0200 + Config.TargetDrop;",
             "Block[3] := Config.HoldUp;",
             "Block[4] := HVX6Config.Orig_Slot * 256;",
             "Reg := 7;",
             "if sortlist[lentry] > 0 then",
             "Block[1] := Reg-1;",
             "Block[5] := Mcount;",
             "Block[reg] := Config_Checksum;",
             "if tReg &gt; 100 then",
             "GEST[2] := 10;",
             "GEST[3] := tReg;",
             "startreg := 200 + INT_TO_DINT(sentcount);",
             "WRITE_VAR (ADDMX(Address),'%MW',startreg,GEST[3],sendBlock,GEST); ",
             "Seconds := BCD_to_INT(SHR(%SW50,8));",
             "GEST[2] := 10;",
             "GEST[3] := 0;",
             "READ_VAR (ADDMX(Address),'%MW',456,8,GEST,RxData); ",
             "WORD_AS_BYTE(tword, "
             "Config_Health.Module_Status[bcount+1],Config_Health.Module_Status[bcount]);",
             "GEST[0] := 0;",
             "GEST[1] := 0;",
             "Config_Health.Error_Description := "
             "CONCAT_STR(Errors[Config_Health.Error],Additional_Errors);"});
  // The positions used below, up to at[30], exist only if the whole list was found.
  ASSERT_EQ(at.size(), 47u);
  // An empty line follows each of the first three blocks: node freshness,
  // device freshness (ending with its outer end_if) and the clear request.
  const auto deviceEnd = std::find(body.begin() + static_cast<long>(at[3]), body.end(), "end_if;");
  // The search is for an end_if without indentation, so nested ones are passed over. The iterator
  // is dereferenced below and therefore must not be the end.
  ASSERT_NE(deviceEnd, body.end());
  EXPECT_EQ(body[at[2] + 1], "");
  EXPECT_EQ(*(deviceEnd + 1), "");
  EXPECT_EQ(body[at[4] + 1], "");
  EXPECT_EQ(body[at[4] + 2], "(*  First scan or Clear_Stats: all counters to zero *)");
  // Fixes the nesting depth of this line, which the search above ignored.
  EXPECT_EQ(body[at[30]], "               if sortlist[lentry] > 0 then");

  // The comments and conditions the blocks carry.
  const std::string all = joined(body);
  for (const char* text :
       {"%S21", "(* Active input not TRUE *)", "(* DIO not Active on MB+ *)", "not(GEST[0].0)",
        "GEST[1] = 0", "Rxdata[3] = 6", "(* Target not DIO *)", "(* ID Read Fail *)",
        "(*  Force a Status Read *)", "(* Config too long *)", "(* Config Write Failed *)",
        "(* Module Status Read Failed *)", "IndexIN := 3;", "IndexOUT := 1;",
        "Config_Health.Freshness := False;", "Last_Module_Status_Reads := Module_Status_Reads;"}) {
    // These texts may stand anywhere and in any order; unlike the list above, this shows only that
    // they are present.
    EXPECT_NE(all.find(text), std::string::npos) << text;
  }
  // Four selection passes, each by ascending start below 65535.
  EXPECT_EQ(
      std::count_if(body.begin(), body.end(),
                    [](const std::string& l) { return withoutIndent(l) == "minvalue := 65535;"; }),
      4);
  for (const char* pass :
       {"(*  Sort the %I *)", "(*  Sort the %M *)", "(*  Sort the %IW *)", "(*  Sort the %MW *)"}) {
    // Exactly one heading per pass, so a duplicated pass fails as well as a missing one.
    EXPECT_EQ(std::count_if(body.begin(), body.end(),
                            [&](const std::string& l) { return withoutIndent(l) == pass; }),
              1)
        << pass;
  }
}

// Guards of the programs: no array index out of its bounds, no error that
// flips every cycle, no failed write left as "No Errors", no early timeout
// when the millisecond counter wraps.
TEST(QdioFbs, ProgramGuards) {
  // The searches below report their own failures, so their results are not kept. Each starts again
  // from the top of the given lines and proves order, not adjacency: other lines may stand between
  // two matches.
  const Lines control = linesOf(PUSH_QDIO_CONTROL);
  // Leaves the 402 lines of code. Two limits checked in them can be traced by hand. Drop 1 gives
  // bitmap word (1 - 1) / 16 = 0 and drop 64 gives 63 / 16 = 3. A module with wcount 51 is
  // accepted at Reg 197, as 197 + 7 + 51 = 255 is the last index of Block, and refused at Reg 198.
  const Lines body(control.begin() + 163, control.end() - 3);
  // The bitmaps are indexed only for a drop of 1..64.
  findInOrder(body, {"if (Config.TargetDrop &gt;= 1) and (Config.TargetDrop &lt;= 64) then",
                     "TempWord := INT_TO_WORD(Health.SpecificInput[NodeWord]);",
                     "TempWord := INT_TO_WORD(Health.SpecificOutput[NodeWord]);", "else",
                     "Node_SI_Freshness := FALSE;", "Node_SO_Freshness := FALSE;"});
  // A check sets its code only while the value is bad and clears it only
  // once the value is good.
  findInOrder(body,
              {"if LEN_INT(HVX6Config.HVX6_IPaddress) &gt;= 7 then",
               "QDIO_FixError_3 (2,Config_Health.Error);", "elsif Config_Health.Error = 0 then",
               "Config_Health.Error := 2;   (* Bad HVX6 IP Address *)"});
  // A module that would not fit the block (or a bad count) ends in error 19.
  findInOrder(body, {"wcount := Config.Slot[Slot].ConfigCount;",
                     "if (wcount &lt; 0) or (wcount &gt; 51) or ((Reg + 7 + wcount) &gt; 255) then",
                     "Config_Health.Error := 19;   (* Config too long *)", "else",
                     "Block[Reg] := (Rack * 256) + Slot;"});
  // A failed first chunk restarts with error 18, as a failed second chunk does.
  findInOrder(
      body, {"if (Config_Health.Error = 0) and (Cstep = 4) and not(GEST[0].0) then", "Cstep := 5;",
             "else", "Cstep := 0;", "Config_Health.Error := 18;   (* Config Write Failed *)",
             "if (Config_Health.Error = 0) and (Cstep = 5) and not(GEST[0].0) then"});
  const Lines watchdog = linesOf(PUSH_HVX6_WATCHDOG);
  // The sign of the difference is tested, not the two times directly. Suppose the expiry lies 10
  // ms ahead but has wrapped to -2147483646 while the counter reads 2147483640: a direct
  // comparison would time out at once, whereas the 32-bit difference is -10.
  findInOrder(watchdog, {"if (Now_SD20 - Tick_WatchDog_Expire) &gt; 0 then",
                         "if (Now_SD20 - Good_MBP_WatchDog_Expire) &gt; 0 then"});
}

TEST(QdioFbs, WholeFile) {
  const Lines all = linesOf(PUSH_ALL_FBS);
  // The sum of the three blocks: 25 + 77 + 568.
  ASSERT_EQ(all.size(), 670u);
  Lines parts = linesOf(PUSH_QDIO_FIXERROR);
  for (auto push : {PUSH_HVX6_WATCHDOG, PUSH_QDIO_CONTROL}) {
    const Lines more = linesOf(push);
    parts.insert(parts.end(), more.begin(), more.end());
  }
  // Equality shows that the blocks follow each other in this order with nothing before, between or
  // after them.
  EXPECT_EQ(all, parts);
  // The revision text stands only in the three first comment lines.
  std::vector<size_t> withRevision;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].find(kRevision) != std::string::npos) withRevision.push_back(i);
  }
  // Each position is the length of the preceding blocks plus the header's offset in its own block,
  // which gives 16, 61 and 262. A changed declaration count moves the later ones.
  EXPECT_EQ(withRevision, (std::vector<size_t>{16, 25 + 36, 25 + 77 + 160}));
  EXPECT_EQ(all[16], header("QDIO_FixError"));
  EXPECT_EQ(all[25 + 36], header("HVX6_Watchdog"));
  EXPECT_EQ(all[25 + 77 + 160], header("QDIO_Control"));
}

}  // namespace
}  // namespace trevanta
