// Helpers for tests that drive the built programs and their files: a
// scratch folder per test, zip fixtures, a converter run with its console
// captured, and a structure checker for generated Structured Text. The
// platform parts are in program_posix_support.cc and
// program_win32_support.cc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

/// A fresh folder under the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

using ZipEntries = std::vector<std::pair<std::string, std::string>>;

/// Writes a zip archive holding `entries` (name, content); a name ending in
/// "/" is a folder entry.
void writeZip(const std::filesystem::path& path, const ZipEntries& entries);

/// Marks the entry `name` of the zip archive at `path` as a symbolic link
/// (its content is the link's target).
void markSymbolicLink(const std::filesystem::path& path, const std::string& name);

/// Replaces every `from` in the bytes of the file at `path` by `to`, of the
/// same length: an archive whose entries share a name, which a zip writer
/// would refuse to make.
void replaceBytes(const std::filesystem::path& path, const std::string& from,
                  const std::string& to);

/// The entries of a zip archive (name, content), in archive order.
ZipEntries readZip(const std::filesystem::path& path);

/// A member of a zip archive as the archive holds it: its data as they are
/// (compressed or stored), their method, and the CRC and size recorded for
/// its content.
struct RawMember {
  std::string data;
  int method = -1;
  uint32_t crc = 0;
  uint64_t size = 0;
};

/// The member `name` of the zip archive at `path`; the method is -1 when
/// there is no such member.
RawMember rawMember(const std::filesystem::path& path, const std::string& name);

/// The bundled example project's files (props.xml, unitpro.xef) as entries.
ZipEntries exampleEntries();

/// The converter's arguments for `archive` with every device address of the
/// example's two heads.
std::vector<std::string> exampleArguments(const std::string& archive);

/// The names in `folder`, sorted.
std::vector<std::string> listing(const std::filesystem::path& folder);

std::string readFile(const std::filesystem::path& path);
void writeFile(const std::filesystem::path& path, const std::string& content);

/// Lines joined with CR LF after each.
std::string crlf(const std::vector<std::string>& lines);

/// The console's last line after a complete run that wrote the new archive
/// `archive`: "New archive SHA-256: " and the digest of the file.
std::string archiveDigestLine(const std::filesystem::path& archive);

struct ProgramResult {
  int status = -1;
  std::string out;
};

/// Runs `program` with `args` in the folder `cwd`, with `input` on its
/// standard input, and returns its exit status and standard output. On
/// Windows the arguments reach it as the wide command line.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& cwd, const std::string& input = "");

/// Runs `program` as runProgram does, with no input, and with each of the
/// standard files named in `closed` (0 input, 1 output, 2 error) closed (on
/// Windows: no handle); what goes to a closed output is lost.
ProgramResult runProgramWithout(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& cwd, const std::vector<int>& closed);

/// A program started with a pipe on its standard input, for what happens
/// while it waits for an answer. Its standard output is gathered as it
/// comes. The destructor waits for its end.
class StartedProgram {
 public:
  StartedProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& cwd);
  ~StartedProgram();
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;

  /// Waits until its output holds `text`; false when it ended first, or
  /// after a minute.
  bool waitForOutput(const std::string& text);
  /// Gives it `input` and the end of its input, and waits for its end.
  ProgramResult finish(const std::string& input);

 private:
  struct Process;
  std::unique_ptr<Process> process_;
};

/// Runs the built converter with `args` in the folder `cwd` as runProgram
/// does.
ProgramResult runConverter(const std::vector<std::string>& args, const std::filesystem::path& cwd,
                           const std::string& input = "");

/// Checks `file` with xmllint (POSIX hosts; Windows has none, and the
/// POSIX build checks the same output).
void expectWellFormedXml(const std::filesystem::path& file);

/// Checks that the zip archive at `path` is one that unzip tests clean
/// (POSIX hosts; the Windows build packs with the same code).
void expectStandardZip(const std::filesystem::path& path);

/// Writes `content` over the first bytes of the file at `path` (the same
/// file) and sets its last write time back to what it was, to the host's
/// finest unit: a change that only the content shows.
void rewriteKeepingTime(const std::filesystem::path& path, const std::string& content);

/// Console input that runs `action` when the program first reads it, then
/// gives `text`: something done to the files while a run waits for the
/// operator.
class ActingInput : public std::streambuf {
 public:
  ActingInput(std::string text, std::function<void()> action);

 protected:
  int_type underflow() override;

 private:
  std::string text_;
  std::function<void()> action_;
};

/// `folder` as the current folder for the life of the object: the folder
/// of a run in the test's own process.
class InFolder {
 public:
  explicit InFolder(const std::filesystem::path& folder);
  ~InFolder();
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

/// Text of `size` bytes that deflates like a project: lines of a few words,
/// numbered, drawn with `seed`.
std::string projectLikeText(size_t size, unsigned seed);

/// The line without its leading blanks and tabs.
std::string withoutIndent(const std::string& line);

/// The Structured Text lines of a block: between its first line `open` and
/// its first line `close`.
std::vector<std::string> programOf(const std::vector<std::string>& block, const std::string& open,
                                   const std::string& close);

/// Every name that `<variables name="...">` lines declare, in upper case,
/// up to the first program of a function block: a block's parameters and
/// local variables, or all the variables of a variables source.
std::set<std::string> declaredNames(const std::vector<std::string>& block);

/// Finds `wanted` (exact lines after their indentation) in `program` in this
/// order; the line index of each.
std::vector<size_t> findInOrder(const std::vector<std::string>& program,
                                const std::vector<std::string>& wanted);

/// Checks that a program is well formed Structured Text written for the XML
/// file: comparisons as entities (no raw "<", "&" only in an entity), comments
/// closed on their line, IF/CASE/FOR/WHILE nested and closed, THEN/DO/OF in
/// their places, every statement ended by a semicolon, brackets balanced, and
/// every name either in `declared` (upper case) or a word of the language or
/// a function of the target. Each fault is a test failure.
void checkProgram(const std::vector<std::string>& program, const std::set<std::string>& declared);

}  // namespace testing_support
