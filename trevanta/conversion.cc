#include "trevanta/conversion.h"

#include "trevanta/hostpath.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;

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
  std::string folder = name.substr(0, separator);
  while (!folder.empty() && isSeparator(folder.back())) folder.pop_back();
  return folder;
}

}  // namespace

RunNames splitRunNames(const std::string& filetoopen) {
  RunNames n;
  n.filetoopen = filetoopen;
  const size_t stop = filetoopen.find('.');
  n.zeffextension = stop == std::string::npos ? "ZEF" : filetoopen.substr(stop + 1);
  n.zeffilename = filetoopen.substr(0, stop);
  n.orig_zeffilename = n.zeffilename;
  const size_t separator = n.zeffilename.find_last_of("\\/");
  const size_t base = separator == std::string::npos ? 0 : separator + 1;
  n.basename = n.zeffilename.substr(base);
  n.zeffilepath = folderPart(n.zeffilename, separator);
  n.powershellname = withBackticks(n.basename);
  n.powershellpath = withBackticks(n.zeffilepath) + "\\" + n.powershellname + "\\";
  return n;
}

fs::path Conversion::hostFile(std::string_view file) const { return hostEntry(workFolder, file); }

void PRINTBOTH(Conversion& run, std::string_view text, common::LineSink& file, int echo) {
  if (echo == 1) run.console.line(text);
  file.line(text);
}

}  // namespace trevanta
