// Serves a scripted monitor on 127.0.0.1 over TCP with the Telnet framing the
// driver speaks, so the whole path (link, driver, sockets) can be exercised.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "vozuzo/loopback.h"

namespace linktest {

class TcpMonitorServer {
 public:
  explicit TcpMonitorServer(vozuzo::LoopbackPeer& peer);
  ~TcpMonitorServer();
  TcpMonitorServer(const TcpMonitorServer&) = delete;
  TcpMonitorServer& operator=(const TcpMonitorServer&) = delete;

  uint16_t port() const { return port_; }

 private:
  void serve();
  void serveConnection(int fd);

  vozuzo::LoopbackPeer& peer_;
  int listener_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace linktest
