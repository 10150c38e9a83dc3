// The POSIX side of the test support: programs run in a child process, and
// unzip and xmllint.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "program_support.h"

namespace testing_support {

namespace fs = std::filesystem;

// Hands input and output over through files in a scratch folder, not pipes, so a large input or
// output can't block either process. A set-up step that fails in the child shows up as status 127.
ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const fs::path& cwd, const std::string& input) {
  ScratchDir io;
  const fs::path inPath = io.path() / "stdin";
  const fs::path outPath = io.path() / "stdout";
  writeFile(inPath, input);

  std::vector<std::string> argvText{program};
  argvText.insert(argvText.end(), args.begin(), args.end());
  // These pointers lead into argvText, which therefore must not change until execv has used them.
  std::vector<char*> argv;
  for (std::string& arg : argvText) argv.push_back(arg.data());
  argv.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int in = open(inPath.c_str(), O_RDONLY);
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips destructors, so the child can't remove the scratch folder that the parent still
    // reads from.
    if (in < 0 || out < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(child, &wstatus, 0);
  ProgramResult result;
  // An exit with 3 gives 3; a child ended by a signal gives -1.
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = readFile(outPath);
  return result;
}

void rewriteKeepingTime(const fs::path& path, const std::string& content) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  // Without O_TRUNC the bytes past the new content stay: "AB" over "wxyz" leaves "AByz".
  const int file = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(file, 0);
  EXPECT_EQ(::write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
  ::close(file);
  // Restored last, because the write itself moves the modification time.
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
  // execv doesn't search PATH, so the full path is worked out here; the first folder holding the
  // program wins.
  for (std::string folder; xmllint.empty() && std::getline(folders, folder, ':');) {
    if (fs::is_regular_file(fs::path(folder) / "xmllint")) xmllint = folder + "/xmllint";
  }
  ASSERT_FALSE(xmllint.empty()) << "xmllint is missing (scripts/setup.sh installs it)";
  EXPECT_EQ(runProgram(xmllint, {"--noout", file.filename().string()}, file.parent_path()).status,
            0)
      << file;
}

}  // namespace testing_support
