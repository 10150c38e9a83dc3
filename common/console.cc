/*
 * Moves the operator's text through three streams it refers to but does not own, so they must
 * outlive it. Lines may stay buffered until a prompt, a read or a key wait flushes them.
 */
#include "common/console.h"

#include <istream>
#include <ostream>

#include "common/fatal.h"

namespace common {

Console::Console(std::ostream& out, std::istream& in, std::ostream& err)
    : out_(out), in_(in), err_(err) {}

void Console::line(std::string_view text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.write("\r\n", 2);
}

void Console::write(std::string_view text) {
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
  out_.flush();
}

std::optional<std::string> Console::readLine() {
  out_.flush();
  std::string text;
  if (!std::getline(in_, text)) return std::nullopt;
  // getline removes only the LF, so "abc\r" becomes "abc".
  if (!text.empty() && text.back() == '\r') text.pop_back();
  return text;
}

void endRunAfterKey(Console& console) {
  console.waitKey();
  endRun(1);
}

}  // namespace common
