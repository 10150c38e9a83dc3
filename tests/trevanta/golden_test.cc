// Whole conversions compared with their recorded outputs. The files in
// fixtures/golden were written by the converter as it stood before its
// reading, merging and packing were made faster (every other test passing);
// they prove that the faster converter writes the same console text and the
// same files, byte for byte (the members of the new archive and of the
// working folder, not their compressed bytes). The cases: the bundled
// example; the three-heads fixture (Peer Cop data of every kind, several DIO
// buses); and a synthetic project made by bench/make_project.py as it stood
// then (size 0.4, seed 7: 0.6 MB of text, without its binary member; the
// generator has since changed where it locates variables): located
// variables of every kind, data types, Structured Text and FBD sections
// with %MW words, status words and topological references. The Windows
// build writes the same, byte for byte. When the review report came, the
// recordings gained its two files and the console its last line; every
// other member and line stayed byte for byte what it was. When the review
// came to list the status words of nodes without a rack, the synthetic
// project's report gained its five, and nothing else changed. When the
// review came to identify the conversion, the report gained its top (the
// input archive, the addresses and their sources, the restore files) and its
// sign-off block, and the console its digest line. The console's
// last line names the new archive's SHA-256: the archive records the times
// of its files, so its digest is that of this run's archive, and the
// recording's line holds the recorded archive's.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "program_support.h"

namespace trevanta {
namespace {

namespace fs = std::filesystem;
using testing_support::archiveDigestLine;
using testing_support::readFile;
using testing_support::readZip;
using testing_support::runProgram;
using testing_support::ScratchDir;
using testing_support::ZipEntries;

const fs::path kGolden = fs::path(TEST_SOURCE_DIR) / "trevanta/fixtures/golden";

// The device addresses of each case: every device's node is one that no
// DIO drop and no Peer Cop data of its network use.
struct Case {
  const char* name;
  const char* nodes[3];
};
const Case kCases[] = {
    {"PLANT", {"-cpuhvx6drop1", "-nom1hvx6drop2", "-nom2hvx6drop3"}},
    {"HEADS", {"-cpuhvx6drop63", "-nom1hvx6drop2", "-nom2hvx6drop3"}},
    {"SYNTH", {"-cpuhvx6drop63", "-nom1hvx6drop62", "-nom2hvx6drop57"}},
};

std::vector<std::string> arguments(const Case& c) {
  return {std::string(c.name) + ".zef",
          "-cpuip192.168.10.20",
          "-cpuindex1",
          "-cpuhvx6ip192.168.10.30",
          c.nodes[0],
          "-nom1hvx6ip192.168.10.31",
          c.nodes[1],
          "-nom2hvx6ip192.168.10.32",
          c.nodes[2]};
}

ZipEntries sorted(ZipEntries entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The entries without the folder entries.
ZipEntries filesOf(ZipEntries entries) {
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const auto& entry) { return entry.first.back() == '/'; }),
                entries.end());
  return entries;
}

// The files under `folder`, named relative to it with "/", sorted.
ZipEntries folderFiles(const fs::path& folder) {
  ZipEntries files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    files.emplace_back(entry.path().lexically_relative(folder).generic_string(),
                       readFile(entry.path()));
  }
  std::sort(files.begin(), files.end());
  return files;
}

constexpr std::string_view kDigestLabel = "New archive SHA-256: ";

// The console text with the digits of the new archive's digest left out.
std::string withoutDigest(std::string text) {
  const size_t at = text.find(kDigestLabel);
  if (at != std::string::npos) text.erase(at + kDigestLabel.size(), 64);
  return text;
}

// The first line where two texts part, for a readable failure.
std::string firstDifference(const std::string& got, const std::string& want) {
  const auto [g, w] = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
  const size_t at = static_cast<size_t>(g - got.begin());
  const size_t lineStart = got.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
  const size_t line = static_cast<size_t>(std::count(got.begin(), got.begin() + from, '\n')) + 1;
  return "line " + std::to_string(line) + ": got '" + got.substr(from, at - from + 40) +
         "', want '" + want.substr(from, static_cast<size_t>(w - want.begin()) - from + 40) + "'";
}

void expectSameFiles(const ZipEntries& got, const ZipEntries& want, const std::string& what) {
  std::vector<std::string> gotNames, wantNames;
  for (const auto& entry : got) gotNames.push_back(entry.first);
  for (const auto& entry : want) wantNames.push_back(entry.first);
  ASSERT_EQ(gotNames, wantNames) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_TRUE(got[i].second == want[i].second) << what << " " << got[i].first << " differs at "
                                                 << firstDifference(got[i].second, want[i].second);
  }
}

TEST(GoldenTest, ConversionsWriteTheRecordedOutputs) {
  for (const Case& c : kCases) {
    const char* name = c.name;
    SCOPED_TRACE(name);
    ScratchDir dir;
    const std::string archive = std::string(name) + ".zef";
    fs::copy_file(kGolden / archive, dir.path() / archive);
    const auto result = runProgram(TREVANTA_EXE, arguments(c), dir.path());
    ASSERT_EQ(result.status, 0) << result.out;
    const std::string wantConsole = readFile(kGolden / (std::string(name) + "_console.txt"));
    const std::string gotConsole = withoutDigest(result.out);
    EXPECT_TRUE(gotConsole == withoutDigest(wantConsole))
        << firstDifference(gotConsole, withoutDigest(wantConsole));
    EXPECT_TRUE(result.out.ends_with(
        archiveDigestLine(dir.path() / (std::string(name) + "_MBP.zef")) + "\r\n"))
        << result.out;

    const ZipEntries want = sorted(readZip(kGolden / (std::string(name) + "_MBP.zef")));
    expectSameFiles(sorted(readZip(dir.path() / (std::string(name) + "_MBP.zef"))), want,
                    "archive");
    expectSameFiles(folderFiles(dir.path() / name), filesOf(want), "working folder");
  }
}

}  // namespace
}  // namespace trevanta
