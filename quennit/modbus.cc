/*
 * Builds the reader's two Modbus/TCP requests and takes the replies apart. Replies are read
 * through replyByte, which gives 0 past the end, so a short reply can be decoded without reading
 * outside it. The decoders report no fault themselves: frameFault compares a reply with its
 * request, and registerFault tells whether a register reply has the size asked for.
 */
#include "quennit/modbus.h"

#include <algorithm>

#include "common/devconf.h"

namespace quennit {
namespace {

constexpr int32_t kFunctionByte = 8;
constexpr int32_t kExceptionCodeByte = 9;
constexpr int32_t kUnitByte = 7;
constexpr int32_t kFirstRegisterByte = 10;
constexpr int32_t kByteCountByte = 9;
constexpr size_t kLengthEnd = 6;  // the header up to its length field

// High byte first: 0x01 and 0x2C give 1 * 256 + 44 = 300.
int32_t word(const std::string& frame, int32_t position) {
  return replyByte(frame, position) * 256 + replyByte(frame, position + 1);
}

void putWord(std::string& frame, int32_t word) {
  frame.push_back(static_cast<char>((word >> 8) & 0xFF));
  frame.push_back(static_cast<char>(word & 0xFF));
}

// Transaction, protocol 0, the length of what follows, the unit.
std::string header(uint16_t transaction, int32_t length, int32_t unit) {
  std::string frame;
  putWord(frame, transaction);
  putWord(frame, 0);
  putWord(frame, length);
  frame.push_back(static_cast<char>(unit & 0xFF));
  return frame;
}

}  // namespace

std::string identityRequest(uint16_t transaction, int32_t unit) {
  // The length 5 is the unit byte plus the four bytes appended below, and must change with them.
  std::string frame = header(transaction, 5, unit);
  // The list form keeps the final zero byte, where a C string would end before it.
  frame.append({0x2B, 0x0E, 0x01, 0x00});
  return frame;
}

std::string readRequest(uint16_t transaction, int32_t unit, int32_t address, int32_t count) {
  // Six bytes follow the length field: unit, function, and two words of two bytes.
  std::string frame = header(transaction, 6, unit);
  frame.push_back(0x03);
  putWord(frame, address);
  putWord(frame, count);
  return frame;
}

int32_t replyByte(const std::string& reply, int32_t position) {
  if (position < 1 || static_cast<size_t>(position) > reply.size()) return 0;
  // Without the unsigned cast, bytes from 0x80 up could come out negative.
  return static_cast<unsigned char>(reply[static_cast<size_t>(position) - 1]);
}

bool isExceptionReply(const std::string& reply) {
  // A refused function 0x03 is answered as 0x83, which has this bit set.
  return (replyByte(reply, kFunctionByte) & 0x80) != 0;
}

std::string exceptionLine(const std::string& reply) {
  return " Error Reply, error code = x" + common::hex2(replyByte(reply, kExceptionCodeByte));
}

std::string receivedLine(const std::string& reply) {
  std::string line = " RX:";
  for (int32_t position = kUnitByte; static_cast<size_t>(position) <= reply.size(); ++position) {
    line += " " + common::hex2(replyByte(reply, position));
  }
  return line;
}

int32_t replyRegister(const std::string& reply, int32_t k) {
  return replyByte(reply, kFirstRegisterByte + 2 * k) * 256 +
         replyByte(reply, kFirstRegisterByte + 2 * k + 1);
}

std::string frameFault(const std::string& request, const std::string& reply) {
  if (reply.empty()) return "The proxy closed the connection.";
  // The first test makes sure the length field has arrived. A length of 7 then asks for at least 6
  // + 7 = 13 bytes.
  if (reply.size() < kLengthEnd ||
      reply.size() < kLengthEnd + static_cast<size_t>(word(reply, 5))) {
    return "The proxy closed the connection within a reply.";
  }
  const int32_t sent = word(request, 1);
  const int32_t received = word(reply, 1);
  if (received != sent) {
    return "The proxy's reply carries the transaction identifier " + std::to_string(received) +
           " instead of " + std::to_string(sent) + ".";
  }
  return std::string();
}

std::string registerFault(const std::string& reply, int32_t count) {
  const int64_t wanted = 2 * static_cast<int64_t>(count);
  const int64_t counted = replyByte(reply, kByteCountByte);
  // For two registers a reply of 13 bytes carries 13 - 9 = 4, as wanted; one shorter than nine
  // bytes counts as 0, not as negative.
  const int64_t carried = std::max<int64_t>(static_cast<int64_t>(reply.size()) - kByteCountByte, 0);
  if (counted == wanted && carried == wanted) return std::string();
  return "holds " + std::to_string(carried) + " register bytes and the byte count " +
         std::to_string(counted) + " where " + std::to_string(wanted) + " were asked for";
}

}  // namespace quennit
