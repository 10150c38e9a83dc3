// The POSIX side of the test support: programs run in a child process, and
// unzip and xmllint.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "program_support.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// Starts `program` with `args` in `cwd`, its standard input read from
// `inFd` (closed when -1), its standard output written to `outPath`, and
// the standard files named in `closed` closed.
pid_t startChild(const std::string& program, const std::vector<std::string>& args,
                 const fs::path& cwd, int inFd, const fs::path& outPath,
                 const std::vector<int>& closed = {}) {
  // The argument list is built before fork, so the child makes only system calls until execv. argv
  // points into argvText, which must not change once the pointers are taken, and the null pointer
  // ends the list.
  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Opened before chdir, so a relative outPath still counts from the parent's folder, while a
    // relative program is looked up from cwd. The child leaves with _exit, which skips the exit
    // handlers and buffered output it shares with the test.
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    if (inFd >= 0) dup2(inFd, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    // Closing comes after the redirections, so naming 0 or 1 here takes away the stream just set
    // up.
    for (int fd : closed) close(fd);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  return child;
}

int waitForExit(pid_t child) {
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  // A program killed by a signal gives -1. A failed start shows as the ordinary status 127.
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const fs::path& cwd, const std::string& input) {
  ScratchDir io;
  const fs::path inPath = io.path() / "stdin";
  const fs::path outPath = io.path() / "stdout";
  // Input goes through a file instead of a pipe, so its size cannot block the test before the
  // program reads it.
  writeFile(inPath, input);
  const int in = open(inPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw std::runtime_error("cannot open " + inPath.string());
  const pid_t child = startChild(program, args, cwd, in, outPath);
  close(in);
  ProgramResult result;
  result.status = waitForExit(child);
  result.out = readFile(outPath);
  return result;
}

ProgramResult runProgramWithout(const std::string& program, const std::vector<std::string>& args,
                                const fs::path& cwd, const std::vector<int>& closed) {
  ScratchDir io;
  const fs::path outPath = io.path() / "stdout";
  const pid_t child = startChild(program, args, cwd, -1, outPath, closed);
  ProgramResult result;
  result.status = waitForExit(child);
  result.out = readFile(outPath);
  return result;
}

// What a running program needs until it is waited for: input is -1 once closed, and ended is true
// once the exit status has been collected.
struct StartedProgram::Process {
  ScratchDir io;
  pid_t child = -1;
  int input = -1;  // the pipe's end that writes to the program
  bool ended = false;
};

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args,
                               const fs::path& cwd)
    : process_(std::make_unique<Process>()) {
  std::signal(SIGPIPE, SIG_IGN);  // a program that ended takes no input: a failed write
  int pipeEnds[2];
  // Close-on-exec matters for the writing end: if the program kept a copy, it would never see the
  // end of its own input.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  process_->child = startChild(program, args, cwd, pipeEnds[0], process_->io.path() / "stdout");
  close(pipeEnds[0]);
  process_->input = pipeEnds[1];
}

StartedProgram::~StartedProgram() {
  // Closing comes first, so a program that reads to the end of its input can stop. Waiting first
  // could block forever.
  if (process_->input >= 0) close(process_->input);
  if (!process_->ended) waitForExit(process_->child);
}

bool StartedProgram::waitForOutput(const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < deadline) {
    if (readFile(process_->io.path() / "stdout").find(text) != std::string::npos) return true;
    siginfo_t ended{};
    // WNOWAIT leaves the child to be collected later by finish or the destructor. With WNOHANG a
    // running child leaves si_pid at 0, hence the zeroed struct.
    if (waitid(P_PID, static_cast<id_t>(process_->child), &ended, WEXITED | WNOHANG | WNOWAIT) !=
            0 ||
        ended.si_pid != 0) {
      // Ended (or unknown): what it wrote last still counts.
      return readFile(process_->io.path() / "stdout").find(text) != std::string::npos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Call it once, as it closes the pipe and collects the child. Output is read only after the exit,
// so it is complete.
ProgramResult StartedProgram::finish(const std::string& input) {
  if (!input.empty() &&
      write(process_->input, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    ADD_FAILURE() << "the program took not all of its input";
  }
  close(process_->input);
  process_->input = -1;
  ProgramResult result;
  result.status = waitForExit(process_->child);
  process_->ended = true;
  result.out = readFile(process_->io.path() / "stdout");
  return result;
}

void rewriteKeepingTime(const fs::path& path, const std::string& content) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // Opened without truncation, so content shorter than the old file leaves the old tail in place.
  const int file = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(file, 0);
  EXPECT_EQ(::write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(file);
  // Set after the write, which itself moves the modification time.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

void expectStandardZip(const fs::path& path) {
  const auto tested = runProgram("/usr/bin/unzip", {"-tq", path.string()}, path.parent_path());
  EXPECT_EQ(tested.status, 0) << tested.out;  // setup installs unzip
}

void expectWellFormedXml(const fs::path& file) {
  std::string xmllint;
  std::istringstream folders(std::getenv("PATH") ? std::getenv("PATH") : "");
  // The first folder in PATH order that has the tool wins. An unset PATH reads as empty and ends
  // in the assertion below.
  for (std::string folder; xmllint.empty() && std::getline(folders, folder, ':');) {
    if (fs::is_regular_file(fs::path(folder) / "xmllint")) xmllint = folder + "/xmllint";
  }
  ASSERT_FALSE(xmllint.empty()) << "xmllint is missing (scripts/setup.sh installs it)";
  // The program runs in the file's own folder, so the bare file name is enough.
  EXPECT_EQ(runProgram(xmllint, {"--noout", file.filename().string()}, file.parent_path()).status,
            0)
      << file;
}

}  // namespace testing_support
