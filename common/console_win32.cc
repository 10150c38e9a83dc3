// Windows side of the console: the standard handles, console detection,
// the single key wait (_getch), the bell (Beep), the screen clearing
// (console buffer calls), the wide command line and the console's output
// code page.
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h:
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <iostream>

#include "common/console.h"
#include "common/wide_text.h"

namespace common {
namespace {

// The output code page to put back when the operator breaks the run off
// (Ctrl+C, closing the window): the console outlives the program.
std::atomic<unsigned> codePageToRestore{0};

BOOL WINAPI restoreCodePage(DWORD) {
  if (const unsigned previous = codePageToRestore.exchange(0); previous != 0) {
    SetConsoleOutputCP(previous);
  }
  return FALSE;  // the system's own handling goes on
}

// Whether the standard handle `which` is a console (not a file, pipe or
// the NUL device).
bool isConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

void openMissingStandardFiles() {
  struct Standard {
    DWORD which;
    std::FILE* stream;
    const char* mode;
  };
  const Standard standards[] = {
      {STD_INPUT_HANDLE, stdin, "rb"},
      {STD_OUTPUT_HANDLE, stdout, "wb"},
      {STD_ERROR_HANDLE, stderr, "wb"},
  };
  for (const Standard& s : standards) {
    const HANDLE handle = GetStdHandle(s.which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    const bool reopened = std::freopen("NUL", s.mode, s.stream) != nullptr;
    // Without a handle to read, standard input is at its end all the same.
    if (!reopened && s.which == STD_INPUT_HANDLE) std::cin.setstate(std::ios::eofbit);
  }
}

Console Console::standard() {
  // Every line carries its own CR LF: output in text mode would turn it
  // into CR CR LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  Console console(std::cout, std::cin, std::cerr);
  console.inputIsTerminal = isConsole(STD_INPUT_HANDLE);
  console.outputIsTerminal = isConsole(STD_OUTPUT_HANDLE);
  console.errorIsTerminal = isConsole(STD_ERROR_HANDLE);
  return console;
}

std::vector<std::string> programArguments(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(toUtf8(wide[i]));
  LocalFree(wide);
  return args;
}

Utf8ConsoleOutput::Utf8ConsoleOutput() {
  const unsigned current = GetConsoleOutputCP();  // 0 without a console
  if (current == 0 || current == CP_UTF8 || !SetConsoleOutputCP(CP_UTF8)) return;
  previous_ = current;
  codePageToRestore = current;
  SetConsoleCtrlHandler(restoreCodePage, TRUE);
}

Utf8ConsoleOutput::~Utf8ConsoleOutput() {
  if (previous_ == 0) return;
  std::cout.flush();
  std::fflush(nullptr);
  SetConsoleCtrlHandler(restoreCodePage, FALSE);
  codePageToRestore = 0;
  SetConsoleOutputCP(previous_);
}

void Console::waitKey() {
  out_.flush();
  if (!inputIsTerminal) return;
  _getch();
}

void Console::bell() {
  if (!errorIsTerminal) return;
  out_.flush();
  Beep(1000, 250);
}

void Console::clearScreen() {
  if (!outputIsTerminal) return;
  out_.flush();
  const HANDLE screen = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(screen, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD home = {0, 0};
  DWORD written = 0;
  FillConsoleOutputCharacterA(screen, ' ', cells, home, &written);
  FillConsoleOutputAttribute(screen, info.wAttributes, cells, home, &written);
  SetConsoleCursorPosition(screen, home);
}

}  // namespace common
