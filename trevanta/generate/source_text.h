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

}  // namespace trevanta
