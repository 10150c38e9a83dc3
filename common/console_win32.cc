// Windows side of the console: console detection, the single key wait
// (_getch), the bell (Beep) and the screen clearing (console buffer calls).
#include <conio.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <iostream>

#include "common/console.h"

namespace common {
namespace {

// Whether the standard handle `which` is a console (not a file, pipe or
// the NUL device).
bool isConsole(DWORD which) {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

}  // namespace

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
