// Modbus/TCP requests of the proxy reader and access to the bytes of a
// reply. Reply positions count from 1, as the frame's bytes are numbered;
// a position beyond the received bytes reads as 0.
#pragma once

#include <cstdint>
#include <string>

namespace quennit {

/// Read device identification (function 43/14), basic, from object 0.
std::string identityRequest(uint16_t transaction, int32_t unit);

/// Read holding registers (function 3) from `address`, `count` registers.
std::string readRequest(uint16_t transaction, int32_t unit, int32_t address, int32_t count);

/// Byte `position` (from 1) of `reply`, 0 beyond its end.
int32_t replyByte(const std::string& reply, int32_t position);

/// Whether the reply is a Modbus exception (bit 7 of the function byte).
bool isExceptionReply(const std::string& reply);

/// " Error Reply, error code = x" + the exception code as two hex digits.
std::string exceptionLine(const std::string& reply);

/// " RX:" followed by " " + two hex digits for every byte from byte 7 on.
std::string receivedLine(const std::string& reply);

/// The register `k` (from 0) of a read reply: byte 10 + 2k times 256 plus
/// byte 11 + 2k.
int32_t replyRegister(const std::string& reply, int32_t k);

/// Why `reply` cannot be the answer to `request`, or empty when it can: the
/// connection ended before it or within it (the frame is shorter than its
/// header and length field say), or it carries another transaction
/// identifier.
std::string frameFault(const std::string& request, const std::string& reply);

/// Why the read reply `reply` (not an exception) cannot hold `count`
/// registers, or empty when it can: its byte count and its size must both
/// give exactly 2 x `count` bytes of registers ("holds 2 register bytes and
/// the byte count 2 where 4 were asked for").
std::string registerFault(const std::string& reply, int32_t count);

}  // namespace quennit
