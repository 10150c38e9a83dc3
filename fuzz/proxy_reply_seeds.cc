// Writes the seed corpus of proxy_reply_fuzz into the folder named by its
// argument: the replies of the tests' proxy to a whole run of the reader, as
// one stream, for the proxy of the run tests and for a few of its
// variations.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "quennit/modbus.h"
#include "quennit/proxy_image.h"
#include "quennit/read_table.h"
#include "quennit/test_server.h"

namespace {

namespace fs = std::filesystem;
using quennit::testing::TestServer;

// What `server` sends to a whole run.
std::string replies(const TestServer& server) {
  constexpr int kUnit = 255;
  uint16_t transaction = 0;
  std::string stream = server.replyTo(quennit::identityRequest(++transaction, kUnit));
  quennit::ReadTable table{"item"};
  const int32_t rows = quennit::buildReadTable(table);
  for (int32_t row = 0; row < rows; ++row) {
    stream += server.replyTo(
        quennit::readRequest(++transaction, kUnit, table[row].address, table[row].count));
  }
  return stream;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const fs::path folder = argv[1];
  fs::create_directories(folder);
  const std::pair<const char*, std::function<void(TestServer&)>> variations[] = {
      {"proxy", [](TestServer&) {}},
      {"exceptions",
       [](TestServer& server) {
         server.identityException = 1;
         server.exceptions[22002] = 2;
         server.exceptions[22644] = 2;
       }},
      {"few_objects", [](TestServer& server) { server.objects = {"Schneider-Electric"}; }},
  };
  for (const auto& [name, vary] : variations) {
    TestServer server;
    quennit::testing::loadProxyImage(server);
    vary(server);
    std::ofstream(folder / name, std::ios::binary) << replies(server);
  }
  return 0;
}
