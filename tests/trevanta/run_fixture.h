// Fixture archives and the converter run on them in a scratch folder, for
// the tests of whole runs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "program_support.h"

namespace trevanta::testing {

namespace fs = std::filesystem;
using testing_support::crlf;
using testing_support::ScratchDir;
using testing_support::ZipEntries;

// A project without hardware, variables or logic. The conversion has nothing to change in it, so
// tests can compare the output with this same text.
inline const std::string kProject = crlf({
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
    "<ZEFExchangeFile>",
    "\t<fileHeader company=\"Plant\" product=\"Exchange\" dateTime=\"date_and_time#2025-1-1\">",
    "\t</fileHeader>",
    "\t<section2 totalNum4x=\"1024\"></section2>",
    "</ZEFExchangeFile>",
});

// The project must stay last, because a test replaces it through back(). The first entry is a
// folder and has no content.
inline const ZipEntries kArchive = {
    {"DTM/", ""},
    {"DTM/FDTDTMTopology.xml", "<topology/>"},
    {"props.xml", "<props/>"},
    {"unitpro.xef", kProject},
};

inline std::vector<std::string> names(const ZipEntries& entries) {
  std::vector<std::string> result;
  for (const auto& entry : entries) result.push_back(entry.first);
  // Sorted, so that a comparison doesn't depend on the order in which the archive was packed.
  std::sort(result.begin(), result.end());
  return result;
}

inline std::string contentOf(const ZipEntries& entries, const std::string& name) {
  for (const auto& entry : entries) {
    if (entry.first == name) return entry.second;
  }
  // Differs from the empty text of an entry that exists without content, such as a folder.
  return "<missing>";
}

using testing_support::listing;

inline bool startsWith(const std::string& text, const std::string& prefix) {
  // A text shorter than the prefix compares as unequal, so no length check is needed here.
  return text.compare(0, prefix.size(), prefix) == 0;
}

inline bool endsWith(const std::string& text, const std::string& suffix) {
  // The length check must come first: without it, the subtraction would wrap around for a text
  // shorter than the suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A scratch folder for the archives and the converter run in it.
class RunTest : public ::testing::Test {
 protected:
  testing_support::ProgramResult trevanta(const std::vector<std::string>& args) {
    // The program runs in the scratch folder, so tests pass bare archive names and find the
    // outputs with at().
    return testing_support::runConverter(args, dir_.path());
  }
  fs::path at(const std::string& name) const { return dir_.path() / name; }

  ScratchDir dir_;
};

}  // namespace trevanta::testing
