/*
 * Checks the Modbus/TCP helpers on byte strings alone, with no socket. Requests are compared byte
 * for byte, and replies are built by hand, whole, cut short or contradicting themselves, then
 * given to the parsing and checking functions. What those functions must do with a short reply is
 * pinned down as firmly as the good case.
 */
#include "quennit/modbus.h"

#include <gtest/gtest.h>

#include "quennit/query.h"

namespace quennit {
namespace {

// The string counts its length, so zero bytes stay in it, where a plain literal would end at the
// first one.
std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text.push_back(static_cast<char>(value));
  return text;
}

TEST(ModbusTest, Requests) {
  EXPECT_EQ(identityRequest(1, 255), bytes({0, 1, 0, 0, 0, 5, 0xFF, 0x2B, 0x0E, 0x01, 0x00}));
  // 24816 is 0x60F0 and goes out high byte first. The 6 counts what follows the length field:
  // unit, function, two address bytes and two count bytes.
  EXPECT_EQ(readRequest(0x1234, 255, 24816, 16),
            bytes({0x12, 0x34, 0, 0, 0, 6, 0xFF, 0x03, 0x60, 0xF0, 0x00, 0x10}));
}

TEST(ModbusTest, ReplyBytesBeyondTheEndReadAsZero) {
  const std::string reply = bytes({0, 2, 0, 0, 0, 5, 0xFF, 0x03, 2, 0x0A, 0x00});
  // Byte numbers start at 1: byte 7 is the unit 0xFF and byte 11 the last one. Numbers 0 and 12
  // lie outside the reply and give 0.
  EXPECT_EQ(replyByte(reply, 1), 0);
  EXPECT_EQ(replyByte(reply, 7), 0xFF);
  EXPECT_EQ(replyByte(reply, 11), 0);
  EXPECT_EQ(replyByte(reply, 12), 0);
  EXPECT_EQ(replyByte(reply, 0), 0);
  // Register 0 starts at byte 10, after the byte count, so 0x0A and 0x00 make 0x0A00.
  EXPECT_EQ(replyRegister(reply, 0), 0x0A00);
  EXPECT_EQ(replyRegister(reply, 1), 0);
  EXPECT_EQ(replyRegister("", 0), 0);
  EXPECT_FALSE(isExceptionReply(reply));
  EXPECT_EQ(receivedLine(reply), " RX: FF 03 02 0A 00");
  EXPECT_EQ(receivedLine(""), " RX:");
}

TEST(ModbusTest, ExceptionReply) {
  // Function 0x83 is 0x03 with the top bit set, the Modbus mark of an exception; the code follows
  // it.
  const std::string reply = bytes({0, 3, 0, 0, 0, 3, 0xFF, 0x83, 0x02});
  EXPECT_TRUE(isExceptionReply(reply));
  EXPECT_EQ(exceptionLine(reply), " Error Reply, error code = x02");
}

TEST(ModbusTest, IdentityObjectsWithinTheReplyOnly) {
  // These 13 bytes end just before the object count; each object is then an id, a length and its
  // text. The length field is left at 0 and the objects are still found, so the end of the string
  // sets the limit.
  const std::string head = bytes({0, 1, 0, 0, 0, 0, 0xFF, 0x2B, 0x0E, 0x01, 0x01, 0, 0});
  common::FixedTable<std::string, kMaxObject> objects{"objectString"};

  // Three objects announced and present.
  std::string reply = head + bytes({3, 0, 2}) + "AB" + bytes({1, 3}) + "CDE" + bytes({2, 0});
  EXPECT_EQ(parseIdentityObjects(reply, objects), 3);
  EXPECT_EQ(objects[0], "AB");
  EXPECT_EQ(objects[1], "CDE");
  EXPECT_EQ(objects[2], "");

  // Five announced, the second cut short by the end of the reply.
  reply = head + bytes({5, 0, 2}) + "AB" + bytes({1, 9}) + "CD";
  EXPECT_EQ(parseIdentityObjects(reply, objects), 2);
  EXPECT_EQ(objects[1], "CD");

  // A length byte missing: the object is not there.
  reply = head + bytes({2, 0, 1}) + "A" + bytes({1});
  EXPECT_EQ(parseIdentityObjects(reply, objects), 1);

  // More than eleven objects: eleven are kept.
  reply = head + bytes({13});
  // Object i holds one letter, so the last one kept, number 10, is "k"; ids 11 and 12 find no
  // room.
  for (int i = 0; i < 13; ++i) reply += bytes({i, 1}) + std::string(1, static_cast<char>('a' + i));
  EXPECT_EQ(parseIdentityObjects(reply, objects), 11);
  EXPECT_EQ(objects[10], "k");

  EXPECT_EQ(parseIdentityObjects("", objects), 0);
}

TEST(ModbusTest, FramesThatCannotAnswerTheRequest) {
  // The transaction 0x0102 is 258. The matching reply has 13 bytes, 6 up to the length field and
  // the 7 it announces, so its first 12 bytes are still an unfinished frame.
  const std::string request = readRequest(0x0102, 255, 24007, 2);
  const std::string reply = bytes({1, 2, 0, 0, 0, 7, 0xFF, 0x03, 4, 0xC0, 0xA8, 0x0A, 0x37});
  struct Case {
    std::string reply;
    std::string fault;
  };
  const Case cases[] = {
      {reply, ""},
      {"", "The proxy closed the connection."},
      {reply.substr(0, 5), "The proxy closed the connection within a reply."},
      {reply.substr(0, 12), "The proxy closed the connection within a reply."},
      {bytes({1, 2, 0, 0, 0, 0}), ""},  // a frame; what it lacks is for the caller
      {bytes({1, 3}) + reply.substr(2),
       "The proxy's reply carries the transaction identifier 259 instead of 258."},
      {bytes({2, 1}) + reply.substr(2),
       "The proxy's reply carries the transaction identifier 513 instead of 258."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frameFault(request, c.reply), c.fault) << c.reply.size() << " bytes";
  }
}

TEST(ModbusTest, RegisterBytesMustBeWhatWasAskedFor) {
  // The length field says 7 in each case, right or not: the check compares the byte count and the
  // bytes really there with twice the register count.
  const std::string head = bytes({0, 2, 0, 0, 0, 7, 0xFF, 0x03});
  struct Case {
    std::string reply;
    int32_t count;
    std::string fault;
  };
  const Case cases[] = {
      {head + bytes({4, 1, 2, 3, 4}), 2, ""},
      {head + bytes({0}), 0, ""},
      {head + bytes({4, 1, 2}), 2,
       "holds 2 register bytes and the byte count 4 where 4 were asked for"},
      {head + bytes({2, 1, 2, 3, 4}), 2,
       "holds 4 register bytes and the byte count 2 where 4 were asked for"},
      {head + bytes({6, 1, 2, 3, 4, 5, 6}), 2,
       "holds 6 register bytes and the byte count 6 where 4 were asked for"},
      {head, 1, "holds 0 register bytes and the byte count 0 where 2 were asked for"},
      {head.substr(0, 6), 1, "holds 0 register bytes and the byte count 0 where 2 were asked for"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(registerFault(c.reply, c.count), c.fault) << receivedLine(c.reply);
  }
}

TEST(ModbusTest, RouteNumberFromTheName) {
  // The number is padded to three places in the name, so the spaces after the bracket must be
  // skipped.
  EXPECT_EQ(routeNumber("Routing Entry[  1]"), 1);
  EXPECT_EQ(routeNumber("Routing Entry[250]"), 250);
}

}  // namespace
}  // namespace quennit
