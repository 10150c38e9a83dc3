#include "trevanta/generate/generate_support.h"

#include <gtest/gtest.h>

namespace trevanta::testing {

std::vector<std::string> linesOf(const std::function<void(common::LineSink&)>& push) {
  common::StringSink sink;
  push(sink);
  const std::string& text = sink.text();
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find("\r\n", begin);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text does not end with CR LF";
      break;
    }
    lines.push_back(text.substr(begin, end - begin));
    begin = end + 2;
  }
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace trevanta::testing
