// Running the proxy reader in the test process against the test server, in
// a fresh working folder, and reading what it wrote.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/devconf_lines.h"
#include "quennit/proxy_image.h"
#include "quennit/test_server.h"

namespace quennit::testing {

using common::testing::crlfLines;
using common::testing::entryOf;

/// Whether `line` is "# Extract Date MM-DD-YYYY  at HH:MM:SS" (digits
/// anywhere the pattern has a letter).
bool isExtractDateLine(const std::string& line);

/// The table headers of `lines` in order.
std::vector<std::string> tableHeaders(const std::vector<std::string>& lines);

/// The output files of a run against the test server at node 12 are named
/// after this.
inline constexpr const char* kBase = "Proxy_127_0_0_1_Node_12";

class ProxyRunTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Starts the server and runs with `args`; "@" in an argument stands for
  /// the server's port. Returns the exit status.
  int runWith(std::vector<std::string> args, const std::string& input = "");

  std::vector<std::string> consoleLines() const { return crlfLines(console_); }
  /// The lines of a file in the working folder ("" when it does not exist).
  std::vector<std::string> fileLines(const std::string& name) const;
  bool exists(const std::string& name) const;

  TestServer server_;
  std::string console_;

 private:
  std::filesystem::path folder_;
  std::filesystem::path previous_;
};

}  // namespace quennit::testing
