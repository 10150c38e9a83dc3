#include "quennit/proxy_image.h"

namespace quennit::testing {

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

}  // namespace quennit::testing
