#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "common/text.h"
#include "trevanta/hostpath.h"

namespace trevanta {
namespace {

// The entry of `folder` that matches `name`: the exact one when it exists,
// else the first in byte order that matches ignoring case, else `name`.
std::string matchEntry(const std::filesystem::path& folder, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::exists(folder / name, ec)) return name;
  std::vector<std::string> matches;
  for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
       !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (common::equalIgnoringCase(entry, name)) matches.push_back(std::move(entry));
  }
  if (matches.empty()) return name;
  return *std::min_element(matches.begin(), matches.end());
}

}  // namespace

std::string withoutBackticks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c != '`') result.push_back(c);
  }
  return result;
}

std::filesystem::path hostPath(std::string_view windowsPath) {
  if (windowsPath.empty()) return ".";
  std::filesystem::path result;
  std::string component;
  bool first = true;
  auto flush = [&]() {
    if (first) {
      first = false;
      if (component.empty()) {
        result = "/";  // the path began with a separator
        return;
      }
    }
    if (component.empty() || component == ".") return;
    if (component == "..") {
      result /= component;
    } else {
      result /= matchEntry(result, component);
    }
  };
  for (char c : windowsPath) {
    if (c == '\\' || c == '/') {
      flush();
      component.clear();
    } else {
      component.push_back(c);
    }
  }
  flush();
  if (result.empty()) result = ".";
  return result;
}

}  // namespace trevanta
