/*
 * Answers Modbus/TCP requests from one thread, one connection at a time. The constructor opens the
 * listener, so the port is known before start(). The thread accepts, cuts the byte stream into
 * frames, and builds each reply with its faults applied. The mutex covers only requests_; the
 * register and fault maps are read without it and must be complete before start().
 */
#include <chrono>
#include <stdexcept>

#include "quennit/loopback.h"
#include "quennit/test_server.h"

namespace quennit::testing {
namespace {

// Bounds each wait for data, so stopping_ is looked at again soon even when nothing arrives.
constexpr int kPollMs = 20;

// High byte first, as Modbus sends words: 24816 goes out as 0x60 0xF0.
void putWord(std::string& frame, int word) {
  frame.push_back(static_cast<char>((word >> 8) & 0xFF));
  frame.push_back(static_cast<char>(word & 0xFF));
}

// The cast keeps 0xFF at 255 where char is signed; 0 past the end lets short requests be parsed.
int byteAt(const std::string& frame, size_t i) {
  return i < frame.size() ? static_cast<unsigned char>(frame[i]) : 0;
}

// Transaction of `request`, protocol 0, the length of `pdu` + 1, the unit.
std::string frameFor(const std::string& request, const std::string& pdu) {
  std::string frame = request.substr(0, 2);
  putWord(frame, 0);
  // The length counts the unit byte too: a PDU of 4 bytes gives 5.
  putWord(frame, static_cast<int>(pdu.size()) + 1);
  frame.push_back(request.size() > 6 ? request[6] : '\xFF');
  return frame + pdu;
}

std::string exceptionPdu(int function, int code) {
  return {static_cast<char>(function | 0x80), static_cast<char>(code)};
}

}  // namespace

// port_ is declared before listener_, so its initial 0 cannot overwrite the port stored here.
TestServer::TestServer() : listener_(listenLoopback(port_)) {}

TestServer::~TestServer() {
  // The thread uses the listener, so it has to end before the close.
  stop();
  closePeer(listener_);
}

void TestServer::start() {
  thread_ = std::thread([this] { serve(); });
}

void TestServer::stop() {
  stopping_ = true;
  // Not joinable when never started or already stopped, so the destructor can call stop() again.
  if (thread_.joinable()) thread_.join();
}

void TestServer::set(int address, std::initializer_list<uint16_t> values) {
  for (uint16_t value : values) registers[address++] = value;
}

std::vector<std::string> TestServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void TestServer::serve() {
  while (!stopping_) {
    if (!readableWithin(listener_, kPollMs)) continue;
    const Peer connection = acceptPeer(listener_);
    if (connection == kNoPeer) continue;
    serveConnection(connection);
    closePeer(connection);
  }
}

void TestServer::serveConnection(Peer connection) {
  std::string pending;
  char buffer[512];
  while (!stopping_) {
    if (!readableWithin(connection, kPollMs)) continue;
    const int got = receivePeer(connection, buffer, sizeof buffer);
    if (got <= 0) return;
    pending.append(buffer, static_cast<size_t>(got));
    // Bytes 4 and 5 hold the length of what follows: 6 makes a frame of 12 bytes. An incomplete
    // frame waits for more data; several in one read are answered in turn.
    while (pending.size() >= 6) {
      const size_t size = 6 + static_cast<size_t>(byteAt(pending, 4) * 256 + byteAt(pending, 5));
      if (pending.size() < size) break;
      const std::string request = pending.substr(0, size);
      pending.erase(0, size);
      {
        // Recorded before the reply goes out, so a client that has its reply finds the request in
        // requests().
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
      }
      Then then = Then::Go;
      const std::string reply = answer(request, then);
      // Five bytes end inside the length field, so the first piece does not yet tell the frame's
      // size.
      if (then == Then::Split && reply.size() > 5) {
        sendPeer(connection, reply.substr(0, 5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sendPeer(connection, reply.substr(5));
      } else {
        sendPeer(connection, reply);
      }
      if (then == Then::Close) return;
    }
  }
}

std::string TestServer::replyTo(const std::string& request) const {
  Then then = Then::Go;
  return answer(request, then);
}

std::string TestServer::answer(const std::string& request, Then& then) const {
  const int function = byteAt(request, 7);
  // kIdentity is -1, outside the addresses 0 to 65535.
  const int address = function == 0x2B ? kIdentity : byteAt(request, 8) * 256 + byteAt(request, 9);
  if (closeAt.count(address) != 0) {
    then = Then::Close;
    return std::string();
  }
  if (silentAt.count(address) != 0) return std::string();
  std::string reply = rightReply(request, address);
  // The function receives the reply with exceptions and cuts already applied.
  if (auto rewrite = rewriteAt.find(address); rewrite != rewriteAt.end()) {
    reply = rewrite->second(reply);
  }
  if (splitAt.count(address) != 0) then = Then::Split;
  // Replaces Split when both are set, so the reply goes out whole.
  if (closeAfterAt.count(address) != 0) then = Then::Close;
  return reply;
}

std::string TestServer::rightReply(const std::string& request, int address) const {
  const int function = byteAt(request, 7);
  if (address == kIdentity) {
    if (identityException != 0) return frameFor(request, exceptionPdu(function, identityException));
    const int count =
        objectCountOverride >= 0 ? objectCountOverride : static_cast<int>(objects.size());
    std::string pdu = {0x2B, 0x0E, 0x01, 0x01, 0x00, 0x00, static_cast<char>(count)};
    for (size_t i = 0; i < objects.size(); ++i) {
      pdu.push_back(static_cast<char>(i));
      pdu.push_back(static_cast<char>(objects[i].size()));
      pdu += objects[i];
    }
    return frameFor(request, pdu);
  }
  const int count = byteAt(request, 10) * 256 + byteAt(request, 11);
  // Comes before the exceptions map, which therefore applies to reads only.
  if (function != 0x03) return frameFor(request, exceptionPdu(function, 1));
  if (auto found = exceptions.find(address); found != exceptions.end()) {
    return frameFor(request, exceptionPdu(function, found->second));
  }
  std::string pdu = {0x03, static_cast<char>(2 * count)};
  for (int k = 0; k < count; ++k) {
    const auto found = registers.find(address + k);
    putWord(pdu, found == registers.end() ? 0 : found->second);
  }
  std::string reply = frameFor(request, pdu);
  if (auto cut = shortAt.find(address); cut != shortAt.end()) {
    // A complete frame that carries fewer bytes than were asked for.
    reply.resize(static_cast<size_t>(cut->second));
    // The length is made to fit the cut: 10 bytes announce 4. Below 6 bytes there is no whole
    // length field to set.
    if (reply.size() >= 6) {
      reply[4] = static_cast<char>(((reply.size() - 6) >> 8) & 0xFF);
      reply[5] = static_cast<char>((reply.size() - 6) & 0xFF);
    }
  }
  return reply;
}

}  // namespace quennit::testing
