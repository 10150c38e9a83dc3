#include "common/text.h"

#include <algorithm>
#include <cctype>

namespace common {
namespace {

std::string& padLeft(std::string& text, int32_t width, char pad) {
  if (width > 0 && text.size() < static_cast<size_t>(width)) {
    text.insert(0, static_cast<size_t>(width) - text.size(), pad);
  }
  return text;
}

}  // namespace

std::string& SPACEPAD(std::string& text, int32_t width) { return padLeft(text, width, ' '); }

std::string& ZEROPAD(std::string& text, int32_t width) { return padLeft(text, width, '0'); }

std::string spacePadded(std::string_view text, int32_t width) {
  std::string copy(text);
  return padLeft(copy, width, ' ');
}

std::string zeroPadded(std::string_view text, int32_t width) {
  std::string copy(text);
  return padLeft(copy, width, '0');
}

std::string spacePadded(int64_t value, int32_t width) {
  return spacePadded(std::to_string(value), width);
}

std::string upperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

size_t findIgnoringCase(std::string_view text, std::string_view needle, size_t from) {
  for (size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (equalIgnoringCase(text.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

std::string UNDERSCOREIP(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c == '.') c = '_';
  }
  return result;
}

}  // namespace common
