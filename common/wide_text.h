// UTF-8, the programs' text inside, and UTF-16, the text of the Windows
// system calls (wide_text_win32.cc; Windows only).
#pragma once

#include <string>
#include <string_view>

namespace common {

/// `text` (UTF-8) as UTF-16; a byte that is no UTF-8 becomes U+FFFD.
std::wstring toWide(std::string_view text);

/// `text` (UTF-16) as UTF-8; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view text);

}  // namespace common
