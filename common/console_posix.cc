// POSIX side of the console: the standard descriptors, terminal detection,
// the single key wait, the bell and the screen clearing.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

#include "common/console.h"

namespace common {

void openMissingStandardFiles() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is this one: those below it are open.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

Console Console::standard() {
  Console console(std::cout, std::cin, std::cerr);
  console.inputIsTerminal = isatty(STDIN_FILENO) == 1;
  console.outputIsTerminal = isatty(STDOUT_FILENO) == 1;
  console.errorIsTerminal = isatty(STDERR_FILENO) == 1;
  return console;
}

std::vector<std::string> programArguments(int argc, char** argv) {
  // With argc 0 there is no name to skip, and a start at argv + 1 would lie past the end.
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

Utf8ConsoleOutput::Utf8ConsoleOutput() = default;

Utf8ConsoleOutput::~Utf8ConsoleOutput() = default;

void Console::waitKey() {
  // Comes before the terminal test, so pending lines go out even when no key is awaited.
  out_.flush();
  if (!inputIsTerminal) return;
  termios saved{};
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
  termios raw = saved;
  // Without ICANON the read returns on one key instead of after Enter; without ECHO the key is not
  // shown.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char key = 0;
  [[maybe_unused]] ssize_t n = read(STDIN_FILENO, &key, 1);
  // The settings belong to the terminal and would outlast the program.
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

void Console::bell() {
  if (!errorIsTerminal) return;
  err_.put('\a');
  err_.flush();
}

void Console::clearScreen() {
  if (!outputIsTerminal) return;
  // The first sequence erases but leaves the cursor in place; the second moves it home.
  out_ << "\x1b[2J\x1b[H";
  out_.flush();
}

}  // namespace common
