// The Windows side of the test support: programs run as child processes
// with their arguments on the wide command line, as a user's command
// interpreter starts them.
#include <windows.h>
// After windows.h:
#include <gtest/gtest.h>

#include <stdexcept>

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

}  // namespace

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const fs::path& cwd, const std::string& input) {
  ScratchDir io;
  const fs::path inPath = io.path() / "stdin";
  const fs::path outPath = io.path() / "stdout";
  writeFile(inPath, input);

  const fs::path executable = fs::absolute(fs::path(program));
  std::wstring commandLine = quoted(executable.native());
  for (const std::string& arg : args) commandLine += L" " + quoted(common::toWide(arg));

  const HANDLE in = inheritedFile(inPath, GENERIC_READ, OPEN_EXISTING);
  const HANDLE out = inheritedFile(outPath, GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  const fs::path folder = fs::absolute(cwd);
  const bool started = CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr,
                                      TRUE, 0, nullptr, folder.c_str(), &startup, &child);
  CloseHandle(in);
  CloseHandle(out);
  if (!started) throw std::runtime_error("cannot start " + program);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);

  ProgramResult result;
  result.status = static_cast<int>(status);
  result.out = readFile(outPath);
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
