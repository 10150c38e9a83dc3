// The Windows build of the proxy reader, run under wine against the loopback
// test server, writes what this build's program writes: the console output,
// the log, the register dump and the configuration file, byte for byte but
// for the digits of the extraction time. The Windows build's tests run this
// with QUENNIT_WINDOWS_EXE and QUENNIT_WINE_PREFIX set; elsewhere it is
// skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "quennit/run_support.h"

namespace quennit::testing {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The files of `folder` by name, each with the digits of its extraction
// time line (the only line that may differ between two runs) set to 9.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string text = readFile(entry.path());
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (isExtractDateLine(line)) {
        for (size_t i = start; i < start + line.size(); ++i) {
          if (text[i] >= '0' && text[i] <= '9') text[i] = '9';
        }
      }
      start = end + 1;
    }
    files[entry.path().filename().string()] = text;
  }
  return files;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

TEST(WindowsProgramTest, WritesWhatThisBuildWrites) {
  const char* exe = std::getenv("QUENNIT_WINDOWS_EXE");
  const char* prefix = std::getenv("QUENNIT_WINE_PREFIX");
  if (exe == nullptr || prefix == nullptr) {
    GTEST_SKIP() << "run by the Windows build's tests (scripts/test.sh)";
  }
  const fs::path root =
      fs::temp_directory_path() / ("quennit_windows_" + std::to_string(std::random_device{}()));
  const fs::path posix = root / "posix";
  const fs::path windows = root / "windows";
  fs::create_directories(posix);
  fs::create_directories(windows);

  TestServer server;
  loadProxyImage(server);
  server.start();
  const std::string target = " 127.0.0.1:" + std::to_string(server.port()) + " </dev/null";
  const std::string wine = std::string(TEST_SOURCE_DIR) + "/../scripts/wine.sh";
  const int posixStatus = std::system(
      ("cd " + quoted(posix.string()) + " && " + quoted(QUENNIT_EXE) + target + " >console.txt")
          .c_str());
  const int windowsStatus = std::system(
      ("cd " + quoted(windows.string()) + " && " + quoted(wine) + " " + quoted(prefix) + " " +
       quoted(exe) + target + " >console.txt 2>" + quoted((root / "wine-errors.txt").string()))
          .c_str());
  server.stop();

  const auto expected = filesOf(posix);
  const auto written = filesOf(windows);
  const std::string wineErrors = readFile(root / "wine-errors.txt");
  fs::remove_all(root);

  EXPECT_EQ(posixStatus, 0);
  EXPECT_EQ(windowsStatus, 0) << wineErrors;
  ASSERT_EQ(expected.size(), 4u);  // the console output and the three files
  ASSERT_EQ(written.size(), expected.size()) << wineErrors;
  for (const auto& [name, text] : expected) {
    const auto found = written.find(name);
    ASSERT_NE(found, written.end()) << name;
    EXPECT_EQ(found->second, text) << name;
  }
}

}  // namespace
}  // namespace quennit::testing
