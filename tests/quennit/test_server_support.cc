#include <chrono>
#include <stdexcept>

#include "quennit/loopback.h"
#include "quennit/test_server.h"

namespace quennit::testing {
namespace {

constexpr int kPollMs = 20;

void putWord(std::string& frame, int word) {
  frame.push_back(static_cast<char>((word >> 8) & 0xFF));
  frame.push_back(static_cast<char>(word & 0xFF));
}

int byteAt(const std::string& frame, size_t i) {
  return i < frame.size() ? static_cast<unsigned char>(frame[i]) : 0;
}

// Transaction of `request`, protocol 0, the length of `pdu` + 1, the unit.
std::string frameFor(const std::string& request, const std::string& pdu) {
  std::string frame = request.substr(0, 2);
  putWord(frame, 0);
  putWord(frame, static_cast<int>(pdu.size()) + 1);
  frame.push_back(request.size() > 6 ? request[6] : '\xFF');
  return frame + pdu;
}

std::string exceptionPdu(int function, int code) {
  return {static_cast<char>(function | 0x80), static_cast<char>(code)};
}

}  // namespace

TestServer::TestServer() : listener_(listenLoopback(port_)) {}

TestServer::~TestServer() {
  stop();
  closePeer(listener_);
}

void TestServer::start() {
  thread_ = std::thread([this] { serve(); });
}

void TestServer::stop() {
  stopping_ = true;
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
    while (pending.size() >= 6) {
      const size_t size = 6 + static_cast<size_t>(byteAt(pending, 4) * 256 + byteAt(pending, 5));
      if (pending.size() < size) break;
      const std::string request = pending.substr(0, size);
      pending.erase(0, size);
      {
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
      }
      std::string reply;
      bool split = false;
      if (!answer(request, reply, split)) return;
      if (split && reply.size() > 5) {
        sendPeer(connection, reply.substr(0, 5));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sendPeer(connection, reply.substr(5));
      } else {
        sendPeer(connection, reply);
      }
    }
  }
}

bool TestServer::answer(const std::string& request, std::string& reply, bool& split) const {
  const int function = byteAt(request, 7);
  if (function == 0x2B) {
    if (identityException != 0) {
      reply = frameFor(request, exceptionPdu(function, identityException));
      return true;
    }
    const int count =
        objectCountOverride >= 0 ? objectCountOverride : static_cast<int>(objects.size());
    std::string pdu = {0x2B, 0x0E, 0x01, 0x01, 0x00, 0x00, static_cast<char>(count)};
    for (size_t i = 0; i < objects.size(); ++i) {
      pdu.push_back(static_cast<char>(i));
      pdu.push_back(static_cast<char>(objects[i].size()));
      pdu += objects[i];
    }
    reply = frameFor(request, pdu);
    return true;
  }
  const int address = byteAt(request, 8) * 256 + byteAt(request, 9);
  const int count = byteAt(request, 10) * 256 + byteAt(request, 11);
  if (closeAt.count(address) != 0) return false;
  if (silentAt.count(address) != 0) return true;
  if (function != 0x03) {
    reply = frameFor(request, exceptionPdu(function, 1));
    return true;
  }
  if (auto found = exceptions.find(address); found != exceptions.end()) {
    reply = frameFor(request, exceptionPdu(function, found->second));
    return true;
  }
  std::string pdu = {0x03, static_cast<char>(2 * count)};
  for (int k = 0; k < count; ++k) {
    const auto found = registers.find(address + k);
    putWord(pdu, found == registers.end() ? 0 : found->second);
  }
  reply = frameFor(request, pdu);
  if (auto cut = shortAt.find(address); cut != shortAt.end()) {
    // A complete frame that carries fewer bytes than were asked for.
    reply.resize(static_cast<size_t>(cut->second));
    if (reply.size() >= 6) {
      reply[4] = static_cast<char>(((reply.size() - 6) >> 8) & 0xFF);
      reply[5] = static_cast<char>((reply.size() - 6) & 0xFF);
    }
  }
  split = splitAt.count(address) != 0;
  return true;
}

}  // namespace quennit::testing
