// Reading back what the device configuration writer wrote, for the tests of
// both programs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace common::testing {

/// The lines of `text`; every line must end with CR LF and hold no other
/// line feed.
inline std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text without CR LF at its end: " << text.substr(start);
      lines.push_back(text.substr(start));
      break;
    }
    const std::string line = text.substr(start, end - start);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "bare line feed in: " << line;
    lines.push_back(line);
    start = end + 2;
  }
  return lines;
}

/// The value of entry `index` of the table with header `header` in `lines`,
/// up to the next table header; "" when there is none.
inline std::string entryOf(const std::vector<std::string>& lines, const std::string& header,
                           int index) {
  bool inTable = false;
  const std::string prefix = std::to_string(index) + "=";
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[') {
      inTable = line == header;
      continue;
    }
    if (inTable && line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
  }
  return "";
}

}  // namespace common::testing
