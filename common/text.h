// Text formatting helpers shared by both programs: left padding to a
// minimum width and file-name-safe IP address texts. Texts are byte strings;
// widths count bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace common {

/// Puts blanks in front of `text` until it is at least `width` bytes long.
/// The caller's variable is padded in place (a record field stays padded);
/// the padded text is also returned. Nothing is ever cut.
std::string& spacePad(std::string& text, int32_t width);

/// Like SPACEPAD, with "0" characters.
std::string& zeroPad(std::string& text, int32_t width);

/// Padded copies for callers that keep their argument unchanged.
std::string spacePadded(std::string_view text, int32_t width);
std::string zeroPadded(std::string_view text, int32_t width);

/// A number's decimal text padded with blanks to `width` (a table column).
std::string spacePadded(int64_t value, int32_t width);

/// The blanks that spacePadded() puts before `text`, for a line written in
/// parts: at most kMaxBlanksPadding of them.
inline constexpr int32_t kMaxBlanksPadding = 16;
std::string_view blanksPadding(std::string_view text, int32_t width);

/// A number's decimal text, held in place: for a line written in parts,
/// with no string made for the number.
class DecimalText {
 public:
  /// The most characters an int64_t takes, its sign included.
  static constexpr size_t kMostCharacters = 20;

  explicit DecimalText(int64_t value);
  std::string_view view() const { return {digits_, size_}; }

 private:
  char digits_[kMostCharacters];
  size_t size_;
};

/// The text without its leading blanks.
std::string_view withoutLeadingBlanks(std::string_view text);
/// The text without the blanks, tabs and carriage returns at its end.
std::string_view withoutTrailingSpace(std::string_view text);

/// The text in upper case (ASCII letters only).
std::string upperCase(std::string_view text);

/// Whether two texts are equal ignoring the case of ASCII letters.
bool equalIgnoringCase(std::string_view a, std::string_view b);

/// The position of the first `needle` in `text` at or after `from`, ignoring
/// the case of ASCII letters; npos when there is none.
size_t findIgnoringCase(std::string_view text, std::string_view needle, size_t from = 0);

/// The text with every full stop replaced by "_" (192.168.10.55 gives
/// 192_168_10_55).
std::string underscoredIp(std::string_view text);

/// Whether `c` is a control character that no page, CSV field or generated
/// source carries as it is: 0x00-0x1F but the tab, and 0x7F.
constexpr bool isControlCharacter(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

/// Appends `c` to `out`; a control character as "\x" and two upper-case
/// hexadecimal digits instead.
void appendVisible(std::string& out, char c);

}  // namespace common
