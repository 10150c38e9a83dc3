// The Windows side of the test support: programs run as child processes
// with their arguments on the wide command line, as a user's command
// interpreter starts them.
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "common/wide_text.h"
#include "program_support.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// `arg` as the command line holds it for the program's parser to give it
// back whole: quoted when it has blanks or quotes, with the backslashes
// before a quote doubled.
std::wstring quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  out.push_back(L'"');
  return out;
}

// A file handle that the child inherits.
HANDLE inheritedFile(const fs::path& path, DWORD access, DWORD creation) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  &inherit, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open " + path.string());
  return file;
}

// Starts `program` with `args` in `cwd` on the standard handles given (a
// null one: none).
PROCESS_INFORMATION startChild(const std::string& program, const std::vector<std::string>& args,
                               const fs::path& cwd, HANDLE in, HANDLE out, HANDLE err) {
  const fs::path executable = fs::absolute(fs::path(program));
  std::wstring commandLine = quoted(executable.native());
  for (const std::string& arg : args) commandLine += L" " + quoted(common::toWide(arg));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION child{};
  const fs::path folder = fs::absolute(cwd);
  // Under wine a start has failed once in a fresh prefix, seemingly while
  // the prefix was still being set up: a few more tries before giving up.
  constexpr int kTries = 5;
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                       folder.c_str(), &startup, &child)) {
      break;
    }
    const DWORD error = GetLastError();
    if (attempt == kTries) {
      throw std::runtime_error("cannot start " + program + ": error " + std::to_string(error));
    }
    std::fprintf(stderr, "starting %s failed with error %lu, trying again\n", program.c_str(),
                 static_cast<unsigned long>(error));
    Sleep(200);
  }
  CloseHandle(child.hThread);
  return child;
}

int waitForExit(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process, &status);
  CloseHandle(process);
  return static_cast<int>(status);
}

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const fs::path& cwd, const std::string& input) {
  ScratchDir io;
  const fs::path inPath = io.path() / "stdin";
  const fs::path outPath = io.path() / "stdout";
  writeFile(inPath, input);
  const HANDLE in = inheritedFile(inPath, GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = inheritedFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION child{};
  try {
    child = startChild(program, args, cwd, in, out, GetStdHandle(STD_ERROR_HANDLE));
  } catch (...) {
    CloseHandle(in);
    CloseHandle(out);
    throw;
  }
  CloseHandle(in);
  CloseHandle(out);
  ProgramResult result;
  result.status = waitForExit(child.hProcess);
  result.out = readFile(outPath);
  return result;
}

ProgramResult runProgramWithout(const std::string& program, const std::vector<std::string>& args,
                                const fs::path& cwd, const std::vector<int>& closed) {
  auto isClosed = [&](int fd) {
    return std::find(closed.begin(), closed.end(), fd) != closed.end();
  };
  ScratchDir io;
  const fs::path outPath = io.path() / "stdout";
  const HANDLE out = inheritedFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  const PROCESS_INFORMATION child =
      startChild(program, args, cwd, nullptr, isClosed(1) ? nullptr : out,
                 isClosed(2) ? nullptr : GetStdHandle(STD_ERROR_HANDLE));
  CloseHandle(out);
  ProgramResult result;
  result.status = waitForExit(child.hProcess);
  result.out = readFile(outPath);
  return result;
}

struct StartedProgram::Process {
  ScratchDir io;
  HANDLE process = nullptr;
  HANDLE input = nullptr;  // the pipe's end that writes to the program
};

StartedProgram::StartedProgram(const std::string& program, const std::vector<std::string>& args,
                               const fs::path& cwd)
    : process_(std::make_unique<Process>()) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE read = nullptr;
  if (!CreatePipe(&read, &process_->input, &inherit, 0)) throw std::runtime_error("no pipe");
  SetHandleInformation(process_->input, HANDLE_FLAG_INHERIT, 0);
  const HANDLE out = inheritedFile(process_->io.path() / "stdout", GENERIC_WRITE, CREATE_ALWAYS);
  const PROCESS_INFORMATION child =
      startChild(program, args, cwd, read, out, GetStdHandle(STD_ERROR_HANDLE));
  CloseHandle(read);
  CloseHandle(out);
  process_->process = child.hProcess;
}

StartedProgram::~StartedProgram() {
  if (process_->input != nullptr) CloseHandle(process_->input);
  if (process_->process != nullptr) waitForExit(process_->process);
}

bool StartedProgram::waitForOutput(const std::string& text) {
  const fs::path out = process_->io.path() / "stdout";
  for (int waited = 0; waited < 60000; waited += 20) {
    if (readFile(out).find(text) != std::string::npos) return true;
    if (WaitForSingleObject(process_->process, 20) == WAIT_OBJECT_0) {
      return readFile(out).find(text) != std::string::npos;
    }
  }
  return false;
}

ProgramResult StartedProgram::finish(const std::string& input) {
  DWORD written = 0;
  if (!input.empty() && (!WriteFile(process_->input, input.data(), static_cast<DWORD>(input.size()),
                                    &written, nullptr) ||
                         written != input.size())) {
    ADD_FAILURE() << "the program took not all of its input";
  }
  CloseHandle(process_->input);
  process_->input = nullptr;
  ProgramResult result;
  result.status = waitForExit(process_->process);
  process_->process = nullptr;
  result.out = readFile(process_->io.path() / "stdout");
  return result;
}

void rewriteKeepingTime(const fs::path& path, const std::string& content) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME written{};
  EXPECT_TRUE(GetFileTime(file, nullptr, nullptr, &written));
  DWORD done = 0;
  EXPECT_TRUE(WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &done, nullptr));
  EXPECT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
  CloseHandle(file);
}

void expectStandardZip(const fs::path& path) {
  // No unzip here: the POSIX build packs with the same code and tests it.
  ::testing::Test::RecordProperty("unzip", "not run on Windows: " + path.filename().string());
}

void expectWellFormedXml(const fs::path& file) {
  // No xmllint here: the POSIX build checks the same converted project.
  ::testing::Test::RecordProperty("xmllint", "not run on Windows: " + file.filename().string());
}

}  // namespace testing_support
