// The names of one conversion, derived from the archive token of its command
// line: the archive, its folder and the working folder beside it.
#pragma once

#include <string>

namespace trevanta {

/// The names derived from the archive token. Printed names keep the
/// operator's spelling (upper case, backslashes, backticks before blanks).
/// Files are found by the names as typed: `zefFileName` and `baseName` hold
/// no inserted backtick, and a backtick that the operator typed is part of
/// the name.
struct RunNames {
  std::string fileToOpen;       // the archive token as typed
  std::string zefExtension;     // after the last full stop of the file's own name (none in its
                                // folders); "ZEF" when that name has none
  std::string zefFileName;      // the token before that full stop
  std::string zefFilePath;      // the folder part of zefFileName; "." when it has none
  std::string origZefFileName;  // zefFileName, kept for the messages that name the archive
  std::string powershellName;   // baseName with a backtick before every blank
  std::string powershellPath;   // the working folder as the command lines name it, ending in "\"
  std::string plainPath;        // the working folder as plain text: powershellPath without the
                                // inserted backticks
  std::string baseName;         // the archive's name without its folder; empty when the name
                                // ends in a separator
};

/// Splits `fileToOpen` into the run names; "\" and "/" both separate folders.
RunNames splitRunNames(const std::string& fileToOpen);

}  // namespace trevanta
