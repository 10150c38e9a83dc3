#include "trevanta/generate/source_text.h"

#include "common/text.h"

namespace trevanta {

std::string outsideText(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
        safe += "&amp;";
        break;
      case '<':
        safe += "&lt;";
        break;
      case '>':
        safe += "&gt;";
        break;
      case '"':
        safe += "&quot;";
        break;
      default:
        common::appendVisible(safe, c);
    }
    // A blank between the two characters of a comment mark; "(*)" gives
    // "( * )", as its two marks share the "*".
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    if ((c == '(' && next == '*') || (c == '*' && next == ')')) safe += ' ';
  }
  return safe;
}

}  // namespace trevanta
