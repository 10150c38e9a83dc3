// The proxy query: the identity check and the reading and decoding of every
// item of the read table.
#pragma once

#include <cstdint>
#include <string>

#include "quennit/run.h"

namespace quennit {

/// The identity objects of a device identification reply, stored from
/// object 0 on (at most kMaxObject + 1); only the received bytes are read.
/// Returns the number stored.
int32_t parseIdentityObjects(const std::string& reply,
                             common::FixedTable<std::string, kMaxObject>& objects);

/// The number of a routing entry row: characters 15 to 17 of its name.
int32_t routeNumber(const std::string& name);

/// Asks the target for its identity and ends the run when it is not a
/// proxy.
void checkIdentity(ProxyRun& run);

/// Reads and decodes every row of the read table, in order.
void readItems(ProxyRun& run);

}  // namespace quennit
