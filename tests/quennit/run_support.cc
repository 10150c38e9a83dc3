/*
 * Gives each proxy reader test a folder of its own and runs the reader there against the fixture's
 * server. SetUp makes the new folder the working folder, runWith runs the reader and keeps its
 * console text, and the file helpers then read by relative name. TearDown undoes this in reverse.
 */
#include "quennit/run_support.h"

#include <fstream>
#include <random>
#include <sstream>

#include "common/console.h"
#include "quennit/run.h"

namespace quennit::testing {

namespace fs = std::filesystem;

bool isExtractDateLine(const std::string& line) {
  const std::string pattern = "# Extract Date 99-99-9999  at 99:99:99";
  if (line.size() != pattern.size()) return false;
  for (size_t i = 0; i < line.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    // A 9 in the pattern takes any digit and other characters must match exactly. Ranges are not
    // checked, so month 99 passes.
    if (pattern[i] == '9' ? !digit : line[i] != pattern[i]) return false;
  }
  return true;
}

std::vector<std::string> tableHeaders(const std::vector<std::string>& lines) {
  std::vector<std::string> headers;
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[') headers.push_back(line);
  }
  return headers;
}

void ProxyRunTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The random number keeps two runs of the same test from sharing a folder.
  folder_ = fs::temp_directory_path() /
            ("quennit_" + std::string(info->name()) + "_" + std::to_string(std::random_device{}()));
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  previous_ = fs::current_path();
  fs::current_path(folder_);
}

void ProxyRunTest::TearDown() {
  server_.stop();
  // The working folder is restored before the removal, since Windows does not delete a folder that
  // is in use as the current one.
  fs::current_path(previous_);
  fs::remove_all(folder_);
}

int ProxyRunTest::runWith(std::vector<std::string> args, const std::string& input) {
  for (std::string& arg : args) {
    const size_t at = arg.find('@');
    // Only the first "@" of an argument is replaced. The port is asked for before start, so the
    // server must already have it.
    if (at != std::string::npos) arg.replace(at, 1, std::to_string(server_.port()));
  }
  server_.start();
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in(input);
  common::Console console(out, in, err);
  const int status = runProxyReader(console, args);
  console_ = out.str();
  return status;
}

std::vector<std::string> ProxyRunTest::fileLines(const std::string& name) const {
  std::ifstream file(name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return crlfLines(text.str());
}

bool ProxyRunTest::exists(const std::string& name) const { return fs::exists(name); }

}  // namespace quennit::testing
