/*
 * Turns the output of a generator into lists of lines that tests can compare, and back again.
 * linesOf runs the writer into a StringSink and splits the text, joined reverses that split, and
 * structuredTextOf picks the program bodies out of such a list.
 */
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
    // Steps over both characters of the line end: "ab\r\ncd\r\n" moves begin from 0 to 4 to 8, the
    // size, which ends the loop.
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

std::vector<std::vector<std::string>> structuredTextOf(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> programs;
  bool inside = false;
  for (const std::string& line : lines) {
    if (!inside && line.find_first_not_of('\t') != std::string::npos &&
        line.substr(line.find_first_not_of('\t')) == "<STSource>") {
      // Added at the opening line, so a program without any lines still gets its own empty entry.
      programs.emplace_back();
      inside = true;
    } else if (inside && line == "\t\t</STSource>") {
      inside = false;
    } else if (inside) {
      programs.back().push_back(line);
    }
  }
  EXPECT_FALSE(inside) << "a program without its closing line";
  return programs;
}

}  // namespace trevanta::testing
