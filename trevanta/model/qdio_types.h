// Record types of the Quantum structure and of the Modbus Plus heads.
#pragma once

#include <cstdint>
#include <string>

namespace trevanta {

/// Highest head number: head 0 is the CPU's own Modbus Plus port, heads 1
/// to 6 are NOM modules in the CPU's rack.
constexpr int kMaxHead = 6;

/// One Modbus Plus head and the HVX6 device that replaces it.
struct NomHead {
  std::string HeadIP;     // the M580 CPU's IP address
  int32_t head_index = 0;  // the M580 CPU's Modbus/TCP index
  std::string HVX6_IP;    // the replacing device's IP address
  int32_t HVX6_Drop = 0;  // the replacing device's Modbus Plus node
};

}  // namespace trevanta
