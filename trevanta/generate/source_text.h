// Small helpers for the generated XML source lines.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace trevanta {

/// The parts joined into one line, as they stand (no XML escaping).
inline std::string joinText(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text.append(part);
  return text;
}

/// A text from outside the project (the archive's name, an operator's
/// answer) in the form a generated source may carry it, in a Structured
/// Text comment or anywhere in the XML: every "(*" written "( *" and every
/// "*)" written "* )", so that it can neither close the comment it stands
/// in nor open one, then "&", "<", ">" and '"' as XML entities, and a
/// control character (a POSIX file name may hold one, and no XML line may)
/// as "\x" and two hexadecimal digits. Texts copied from the project are
/// escaped already and never go through here.
std::string outsideText(std::string_view text);

}  // namespace trevanta
