/*
 * Runs ipOctet over a table of dotted strings with zero-based indexes: missing or non-numeric
 * parts give 0, 300 is returned unclamped, and index 4 of six parts gives the last.
 */
#include "trevanta/generate/qdio_restore.h"

#include <gtest/gtest.h>

namespace trevanta {
namespace {

TEST(IpStringToValueTest, OctetsOfADottedAddress) {
  struct Case {
    const char* ip;
    int index;
    int32_t value;
  };
  const Case cases[] = {
      {"192.168.1.20", 0, 192},
      {"192.168.1.20", 3, 20},
      {"192.168.1.20", 4, 0},
      {"1.2.3.4.5.6", 4, 6},
      {"a.b.c.d", 1, 0},
      {"10.1", 2, 0},
      {"", 0, 0},
      {"7.8.9.300", 3, 300},
  };
  for (const Case& c : cases) EXPECT_EQ(ipOctet(c.ip, c.index), c.value) << c.ip;
}

}  // namespace
}  // namespace trevanta
