// A small Modbus/TCP server for the proxy reader's tests: listens on
// 127.0.0.1 on a port the system picks, answers read device identification
// (43/14) with configurable objects and read holding registers (3) from a
// register image, and misbehaves on request: exceptions, replies split
// across two sends, a closed connection, silence, short replies, replies
// rewritten in any way (cut, lengthened, another transaction) and a
// connection closed after a reply. Configure it, then start(); it stops
// when stopped or destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "quennit/loopback.h"

namespace quennit::testing {

class TestServer {
 public:
  TestServer();
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  int port() const { return port_; }
  void start();
  void stop();

  /// Sets consecutive registers from `address` on.
  void set(int address, std::initializer_list<uint16_t> values);

  /// The requests received so far, whole frames.
  std::vector<std::string> requests() const;

  /// The bytes sent for `request`, faults that rewrite a reply included
  /// (empty when the server would send nothing).
  std::string replyTo(const std::string& request) const;

  /// The key of the identity request in the maps keyed by read address.
  static constexpr int kIdentity = -1;

  // Set before start().
  std::vector<std::string> objects{"Schneider-Electric", "TCSEGDB23F24Fx", "V1.2"};
  int objectCountOverride = -1;  // announced object count instead of objects.size()
  int identityException = 0;     // answer 43/14 with this exception code
  std::map<int, uint16_t> registers;
  std::map<int, int> exceptions;  // read address -> exception code
  std::set<int> splitAt;          // read address -> reply sent in two pieces
  std::set<int> closeAt;          // read address -> connection closed, no reply
  std::set<int> silentAt;         // read address -> no reply
  std::map<int, int> shortAt;     // read address -> only the first n bytes of the reply
  // Read address or kIdentity -> the reply as sent instead of the right one.
  std::map<int, std::function<std::string(const std::string&)>> rewriteAt;
  std::set<int> closeAfterAt;  // read address or kIdentity -> closed after the reply

 private:
  void serve();
  void serveConnection(Peer connection);
  // What to send for `request` and what to do after it.
  enum class Then { Go, Split, Close };
  std::string answer(const std::string& request, Then& then) const;
  // The reply of a server that behaves, but for exceptions and short replies.
  std::string rightReply(const std::string& request, int address) const;

  int port_ = 0;
  Peer listener_ = kNoPeer;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace quennit::testing
