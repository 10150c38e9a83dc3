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

}  // namespace

RunNames splitRunNames(const std::string& filetoopen) {
  RunNames n;
  n.filetoopen = filetoopen;
  const size_t stop = filetoopen.find('.');
  n.zeffextension = stop == std::string::npos ? "ZEF" : filetoopen.substr(stop + 1);
  n.zeffilename = filetoopen.substr(0, stop);
  n.orig_zeffilename = n.zeffilename;
  const size_t separator = n.zeffilename.find_last_of("\\/");
  if (separator == std::string::npos) {
    n.zeffilepath = ".";
    n.powershellname = withBackticks(n.zeffilename);
  } else {
    n.zeffilepath = n.zeffilename.substr(0, separator);
    while (!n.zeffilepath.empty() && isSeparator(n.zeffilepath.back())) n.zeffilepath.pop_back();
    n.powershellname = withBackticks(n.zeffilename.substr(separator + 1));
  }
  n.powershellpath = withBackticks(n.zeffilepath) + "\\" + n.powershellname + "\\";
  return n;
}

fs::path Conversion::hostFile(std::string_view file) const {
  return hostPath(withoutBackticks(fullName(file)));
}

void PRINTBOTH(Conversion& run, std::string_view text, common::LineSink& file, int echo) {
  if (echo == 1) run.console.line(text);
  file.line(text);
}

}  // namespace trevanta
