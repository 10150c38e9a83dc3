/*
 * Tests the program's socket layer over real loopback connections. The fixture connects a client
 * socket to a listener and accepts the far end, which then sends, stays silent or closes while the
 * client's calls are checked. The connection failures are tested apart, without the fixture, since
 * they need no far end.
 */
#include "quennit/netwin.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "quennit/loopback.h"

namespace quennit {
namespace {

using testing::acceptPeer;
using testing::closePeer;
using testing::kNoPeer;
using testing::listenLoopback;
using testing::Peer;
using testing::receivePeer;
using testing::sendPeer;

// A listening loopback socket and the one connection accepted from it: the
// far end of the client socket under test.
class NetwinTest : public ::testing::Test {
 protected:
  // Connecting before accepting works on one thread because the listener's queue completes the
  // connection. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    int port = 0;
    listener_ = listenLoopback(port);
    client_ = openSocket();
    ASSERT_NE(client_, kNoSocket);
    ASSERT_TRUE(connectSocket(client_, "127.0.0.1", port));
    peer_ = acceptPeer(listener_);
    ASSERT_NE(peer_, kNoPeer);
  }
  void TearDown() override {
    closeSocket(client_);
    closePeer(peer_);
    closePeer(listener_);
  }
  void peerSends(const std::string& data) { ASSERT_TRUE(sendPeer(peer_, data)); }
  void peerCloses() {
    closePeer(peer_);
    // Forgetting the handle keeps TearDown from closing it a second time, when the system may have
    // given its number to another socket.
    peer_ = kNoPeer;
  }

  Peer listener_ = kNoPeer;
  Peer peer_ = kNoPeer;
  NetSocket client_ = kNoSocket;
};

TEST_F(NetwinTest, SendAndReceiveBytesWithZeros) {
  EXPECT_EQ(sendString(client_, ""), 0);
  // The explicit length is needed: the first byte is zero, and without it the string would be
  // empty.
  const std::string data("\x00\x01\x00\xFF", 4);
  EXPECT_EQ(sendString(client_, data), 4);
  char buffer[8];
  EXPECT_EQ(receivePeer(peer_, buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), data);

  peerSends(data);
  std::string received = "old";
  EXPECT_EQ(receiveString(client_, received), 4);
  EXPECT_EQ(received, data);
}

TEST_F(NetwinTest, ClosedPeerGivesAnEmptyReply) {
  peerCloses();
  std::string received = "old";
  EXPECT_EQ(receiveString(client_, received), 0);
  EXPECT_EQ(received, "");
  EXPECT_EQ(receiveFrame(client_, received), 0);
  EXPECT_EQ(received, "");
}

TEST_F(NetwinTest, FrameOverSeveralPiecesAndNothingBeyondIt) {
  // The length field says 5, so the frame is 6 + 5 = 11 bytes. The pieces break at 3, before the
  // length is known, and at 8, within the body; the last piece runs on into other data.
  const std::string frame("\x00\x07\x00\x00\x00\x05\xFF\x03\x02\x0A\x00", 11);
  // Sending from a second thread lets receiveFrame wait on an unfinished frame; the pauses make it
  // likely that the pieces arrive apart.
  std::thread sender([&] {
    peerSends(frame.substr(0, 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    peerSends(frame.substr(3, 5));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    peerSends(frame.substr(8) + "NEXT");
  });
  std::string received;
  EXPECT_EQ(receiveFrame(client_, received), 11);
  sender.join();
  EXPECT_EQ(received, frame);
  // The bytes after the frame stay for the next receive.
  EXPECT_EQ(receiveString(client_, received), 4);
  EXPECT_EQ(received, "NEXT");
}

TEST_F(NetwinTest, PeerClosingWithinTheFrameGivesTheBytesThatCame) {
  // 8 of the 11 announced bytes: a close within a frame gives the count that came, not an error.
  peerSends(std::string("\x00\x07\x00\x00\x00\x05\xFF\x03", 8));
  peerCloses();
  std::string received;
  EXPECT_EQ(receiveFrame(client_, received), 8);
  EXPECT_EQ(received.size(), 8u);
}

TEST_F(NetwinTest, IncompleteFrameIsAnErrorAtTheDeadline) {
  // The peer sends 7 bytes and stays open, so no end of data arrives and only the 200 ms limit can
  // end the receive.
  peerSends(std::string("\x00\x07\x00\x00\x00\x05\xFF", 7));
  std::string received;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_LT(receiveFrame(client_, received, 200), 0);
  const auto waited = std::chrono::steady_clock::now() - start;
  // The lower bound leaves 10 ms for coarse timers; the upper one is wide so that a busy machine
  // still passes.
  EXPECT_GE(waited, std::chrono::milliseconds(190));
  EXPECT_LT(waited, std::chrono::milliseconds(2000));
}

TEST_F(NetwinTest, SendToAClosedPeerIsAnErrorNotASignal) {
  peerCloses();
  // The first send may still be taken by the system; the reset makes a
  // later one fail. The process must not be ended by a signal.
  int32_t result = 0;
  // Up to 50 sends 5 ms apart give the reset about a quarter of a second to arrive.
  for (int i = 0; i < 50 && result >= 0; ++i) {
    result = sendString(client_, std::string(1024, 'x'));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LT(result, 0);
}

TEST(NetwinConnectTest, RefusedBadAddressAndBadPort) {
  // A port that was free a moment ago: nothing listens there.
  int freePort = 0;
  // Listening and closing at once yields a port number that the system had free.
  closePeer(listenLoopback(freePort));

  struct Case {
    const char* ip;
    int32_t port;
  };
  // 65536 + freePort has the same low 16 bits as freePort, and -1 would become 65535, so a port
  // cut to 16 bits would pass for a valid one.
  const Case cases[] = {{"127.0.0.1", freePort},
                        {"NOT.AN.ADDRESS", 502},
                        {"127.0.0.1", 0},
                        {"127.0.0.1", 65536 + freePort},
                        {"127.0.0.1", -1}};
  for (const Case& c : cases) {
    const NetSocket socket = openSocket();
    ASSERT_NE(socket, kNoSocket);
    EXPECT_FALSE(connectSocket(socket, c.ip, c.port)) << c.ip << ":" << c.port;
    closeSocket(socket);
  }
}

}  // namespace
}  // namespace quennit
