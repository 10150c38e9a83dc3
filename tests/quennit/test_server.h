// A small Modbus/TCP server for the proxy reader's tests: listens on
// 127.0.0.1 on a port the system picks, answers read device identification
// (43/14) with configurable objects and read holding registers (3) from a
// register image, and misbehaves on request: exceptions, replies split
// across two sends, a closed connection, silence, short replies. Configure
// it, then start(); it stops when stopped or destroyed.
#pragma once

#include <atomic>
#include <cstdint>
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

 private:
  void serve();
  void serveConnection(Peer connection);
  // What to send for `request`; false when the connection is to be closed.
  bool answer(const std::string& request, std::string& reply, bool& split) const;

  int port_ = 0;
  Peer listener_ = kNoPeer;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
};

}  // namespace quennit::testing
