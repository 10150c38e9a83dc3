// Paths as the operator writes them (Windows style, upper-cased, "\" or "/"
// between folders) turned into paths of this host. Where a component does
// not exist in the exact case, the existing entry whose name matches it
// ignoring case is used, as Windows would; the first such entry in byte
// order wins. Components that do not exist yet are kept as written.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace trevanta {

std::filesystem::path hostPath(std::string_view windowsPath);

/// The path with every backtick removed: the backticks that the printed
/// folder names put before blanks name no real character.
std::string withoutBackticks(std::string_view text);

}  // namespace trevanta
