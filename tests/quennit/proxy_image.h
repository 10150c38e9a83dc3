// The register image of a proxy that the proxy reader's tests and the seeds
// of its fuzz target read.
#pragma once

#include <cstdint>
#include <map>

#include "quennit/test_server.h"

namespace quennit::testing {

/// A proxy at node 12, 192.168.10.55, with three routing entries, Peer Cop
/// entries and a legacy offset of 1 (the registers of the run tests).
std::map<int, uint16_t> proxyImage();
void loadProxyImage(TestServer& server);

}  // namespace quennit::testing
