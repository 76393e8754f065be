// Raw TCP exchanges on the loopback interface: the anchor that the link's
// and the debugger's figures are measured against in the same run. A peer
// thread answers each request of a given size with a reply of a given size,
// as the monitor answers the link, but with nothing in between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <thread>

namespace melotax::bench {

class TcpAnchor {
 public:
  // Listens on 127.0.0.1:port (0 picks a free port); throws
  // std::runtime_error when that fails.
  explicit TcpAnchor(uint16_t port = 0);
  ~TcpAnchor();
  TcpAnchor(const TcpAnchor&) = delete;
  TcpAnchor& operator=(const TcpAnchor&) = delete;

  uint16_t port() const { return port_; }

  // Request/reply exchanges per second over about `seconds`: the client
  // writes requestBytes in one write and reads the whole reply before the
  // next request.
  double exchangesPerSecond(size_t requestBytes, size_t replyBytes, double seconds);

 private:
  int listener_ = -1;
  uint16_t port_ = 0;
};

}  // namespace melotax::bench
