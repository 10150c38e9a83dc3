// A whole conversion ties its review page and its console to what it read
// and wrote: the digests the page and the console name are those that
// sha256sum finds for the files, and the addresses say where they came from.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "run_fixture.h"

namespace trevanta::testing {
namespace {

using testing_support::readFile;
using testing_support::runProgram;
using testing_support::writeZip;

// The digest of `file` as sha256sum gives it.
std::string sha256sum(const fs::path& file) {
  const std::string command = "sha256sum '" + file.string() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "<no sha256sum>";
  char digits[65] = {};
  const size_t got = std::fread(digits, 1, 64, pipe);
  pclose(pipe);
  return std::string(digits, got);
}

TEST_F(RunTest, TheTopOfThePageAndTheLastLineIdentifyWhatWasConverted) {
  writeZip(at("plant.zef"), kArchive);
  // The M580's address on the command line, the device's at the prompts.
  const auto result =
      runProgram(TREVANTA_EXE, {"plant.zef", "-cpuip10.0.0.1"}, dir_.path(), "10.0.0.2\n1\n");
  ASSERT_EQ(result.status, 0) << result.out;
  const std::string page = readFile(at("PLANT/conversion_report.html"));
  const std::string expected[] = {
      "<tr><th>Converter</th><td>Trevanta Rev 21FEB2025</td></tr>",
      "<tr><th>Input archive</th><td>PLANT.ZEF</td></tr>",
      "<td class=\"n\" id=\"archive-size\">" + std::to_string(fs::file_size(at("plant.zef"))) +
          " bytes</td>",
      "<code id=\"archive-sha256\">" + sha256sum(at("plant.zef")) + "</code>",
      "<tr class=\"address\"><td>CPU</td><td>M580 IP</td><td><code>10.0.0.1</code></td>"
      "<td>command line</td></tr>\r\n"
      "<tr class=\"address\"><td>CPU</td><td>HVX6 IP</td><td><code>10.0.0.2</code></td>"
      "<td>prompt</td></tr>\r\n"
      "<tr class=\"address\"><td>CPU</td><td>HVX6 node</td><td><code>1</code></td>"
      "<td>prompt</td></tr>\r\n</table>",
      std::string("<tr class=\"restore-file\"><td>CPU</td><td><code>") + kRestoreFile +
          "</code></td><td><code>" + sha256sum(at(std::string("PLANT/") + kRestoreFile)) +
          "</code></td></tr>\r\n</table>",
  };
  const size_t top = page.find("<section id=\"conversion\">");
  ASSERT_NE(top, std::string::npos);
  EXPECT_LT(top, page.find("<section id=\"attention\">"));
  for (const std::string& part : expected) {
    EXPECT_NE(page.find(part, top), std::string::npos) << part << "\n" << page.substr(top, 2000);
  }
  EXPECT_TRUE(endsWith(result.out,
                       "\r\nReview report: .\\PLANT\\conversion_report.html\r\n"
                       "New archive SHA-256: " +
                           sha256sum(at("PLANT_MBP.zef")) + "\r\n"))
      << result.out;

  // The same archive and answers in another folder give the same page:
  // it holds no time and no path of the host.
  const fs::path elsewhere = at("another folder/deeper");
  fs::create_directories(elsewhere);
  fs::copy_file(at("plant.zef"), elsewhere / "plant.zef");
  const auto again =
      runProgram(TREVANTA_EXE, {"plant.zef", "-cpuip10.0.0.1"}, elsewhere, "10.0.0.2\n1\n");
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_TRUE(readFile(elsewhere / "PLANT/conversion_report.html") == page);
}

}  // namespace
}  // namespace trevanta::testing
