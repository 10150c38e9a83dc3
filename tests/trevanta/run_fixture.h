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

// A Quantum project with its CPU alone in the local rack: one head, the
// CPU's own port, without Peer Cop data or drops, and nothing that the
// conversion changes.
inline const std::string kProject = crlf({
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>",
    "<ZEFExchangeFile>",
    "\t<fileHeader company=\"Plant\" product=\"Exchange\" dateTime=\"date_and_time#2025-1-1\">",
    "\t</fileHeader>",
    "\t<IOConf>",
    "\t\t<PLC>",
    "\t\t\t<partItem family=\"Quantum\" partNumber=\"140CPU43412A\" version=\"02.30\"></partItem>",
    "\t\t\t<configQuantum>",
    "\t\t\t\t<IOMapBlock>",
    "\t\t\t\t\t<busQuantum busType=\"Local Quantum Bus\" busNumber=\"1\" headSlotLocation=\"2\">",
    "\t\t\t\t\t\t<dropQuantum dropNumber=\"1\" dropType=\"0\" headSlotLocation=\"2\">",
    "\t\t\t\t\t\t\t<rackQuantum>",
    "\t\t\t\t\t\t\t\t<partItem family=\"Rack\" partNumber=\"140XBP01000\"></partItem>",
    "\t\t\t\t\t\t\t\t<equipInfo topoAddress=\"\\1.1\\1\" position=\"1\"></equipInfo>",
    "\t\t\t\t\t\t\t\t<moduleQuantum>",
    "\t\t\t\t\t\t\t\t\t<partItem family=\"Quantum\" partNumber=\"140CPU43412A\" "
    "version=\"02.30\"></partItem>",
    "\t\t\t\t\t\t\t\t\t<equipInfo topoAddress=\"\\1.1\\1.2\" position=\"2\"></equipInfo>",
    "\t\t\t\t\t\t\t\t\t<section2 totalNum4x=\"1024\"></section2>",
    "\t\t\t\t\t\t\t\t</moduleQuantum>",
    "\t\t\t\t\t\t\t</rackQuantum>",
    "\t\t\t\t\t\t</dropQuantum>",
    "\t\t\t\t\t</busQuantum>",
    "\t\t\t\t</IOMapBlock>",
    "\t\t\t</configQuantum>",
    "\t\t</PLC>",
    "\t</IOConf>",
    "</ZEFExchangeFile>",
});

// Every device address of the fixture project's head, so that a run asks
// for none.
inline const std::vector<std::string> kHeadAddresses = {"-cpuip10.0.0.1", "-cpuhvx6ip10.0.0.2",
                                                        "-cpuhvx6drop1"};
inline const char* const kRestoreFile = "HVX6_10_0_0_2_Partial_Restore.hvx6";

inline std::vector<std::string> withAddresses(std::vector<std::string> args) {
  args.insert(args.end(), kHeadAddresses.begin(), kHeadAddresses.end());
  return args;
}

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
