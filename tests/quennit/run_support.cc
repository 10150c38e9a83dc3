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

std::map<int, uint16_t> proxyImage() {
  TestServer server;
  server.set(24816, {0x0C00});          // node 12
  server.set(22002, {0xC0A8, 0x0A14});  // target 192.168.10.20
  server.set(22004, {10, 5, 1, 399});   // 1x, 3x, legacy offset / framing, health start
  server.set(22008, {0x0A00, 0x0000, 0x0003, 0x0400, 0x0000});  // entries 1 and 2
  server.set(22013, {0x050C, 0x0000, 0x0000});                  // entry 3: 5, 12
  server.set(24007, {0xC0A8, 0x0A37, 0xFFFF, 0xFF00, 0xC0A8, 0x0A01});
  server.set(22643, {0x0103});        // maintain 1, timeout 3 x 20
  server.set(22644, {2999, 0x0048});  // global output %MW 3000, 8 words
  server.set(22662, {499, 0x0144});   // node 2 sub-field 1
  server.set(23670, {1999, 0x8006});  // specific output node 1
  server.set(23798, {99, 0x8045});    // specific input node 1
  return server.registers;
}

void loadProxyImage(TestServer& server) { server.registers = proxyImage(); }

void ProxyRunTest::SetUp() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder_ = fs::temp_directory_path() /
            ("quennit_" + std::string(info->name()) + "_" + std::to_string(std::random_device{}()));
  fs::remove_all(folder_);
  fs::create_directories(folder_);
  previous_ = fs::current_path();
  fs::current_path(folder_);
}

void ProxyRunTest::TearDown() {
  server_.stop();
  fs::current_path(previous_);
  fs::remove_all(folder_);
}

int ProxyRunTest::runWith(std::vector<std::string> args, const std::string& input) {
  for (std::string& arg : args) {
    const size_t at = arg.find('@');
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
