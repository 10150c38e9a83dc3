#include "trevanta/run_names.h"

#include <string_view>

namespace trevanta {
namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

std::string withBackticks(std::string_view text) {
  std::string result;
  for (char c : text) {
    if (c == ' ') result.push_back('`');
    result.push_back(c);
  }
  return result;
}

// The text before `separator` without trailing separators; "." when there
// is no separator.
std::string folderPart(const std::string& name, size_t separator) {
  if (separator == std::string::npos) return std::string(1, '.');
  // A name directly under the root, such as \PLANT, leaves this empty, so powershellPath still
  // begins with a single backslash: \PLANT\.
  std::string folder = name.substr(0, separator);
  while (!folder.empty() && isSeparator(folder.back())) folder.pop_back();
  return folder;
}

}  // namespace

RunNames splitRunNames(const std::string& fileToOpen) {
  RunNames n;
  n.fileToOpen = fileToOpen;
  // The extension follows the last full stop of the file's own name, so
  // that full stops in folders (".\\", "J.DOE\\") and inside the name are
  // part of the name.
  const size_t lastSeparator = fileToOpen.find_last_of("\\/");
  const size_t nameStart = lastSeparator == std::string::npos ? 0 : lastSeparator + 1;
  const size_t lastStop = fileToOpen.rfind('.');
  const size_t stop =
      lastStop != std::string::npos && lastStop >= nameStart ? lastStop : std::string::npos;
  n.zefExtension = stop == std::string::npos ? "ZEF" : fileToOpen.substr(stop + 1);
  n.zefFileName = fileToOpen.substr(0, stop);
  n.origZefFileName = n.zefFileName;
  const size_t separator = n.zefFileName.find_last_of("\\/");
  const size_t base = separator == std::string::npos ? 0 : separator + 1;
  n.baseName = n.zefFileName.substr(base);
  n.zefFilePath = folderPart(n.zefFileName, separator);
  n.powershellName = withBackticks(n.baseName);
  n.powershellPath = withBackticks(n.zefFilePath) + "\\" + n.powershellName + "\\";
  n.plainPath = n.zefFilePath + "\\" + n.baseName + "\\";
  return n;
}

}  // namespace trevanta
