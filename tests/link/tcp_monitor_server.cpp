/*
 * Accepts one connection at a time on a background thread and hands its bytes to the peer with the
 * Telnet escaping removed; replies go back with 0xFF doubled. The same peer object serves
 * successive connections and is called from that thread, while the decoding state starts afresh
 * each time. Both loops poll with a short timeout so that stop_ is noticed even on a silent line.
 */
#include "tests/link/tcp_monitor_server.h"

#include <poll.h>
#include <unistd.h>

#include <deque>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace linktest {

namespace {
constexpr int kPollMs = 20;
constexpr uint8_t kIac = 0xFF, kBrk = 0xF3;
}  // namespace

TcpMonitorServer::TcpMonitorServer(vozuzo::LoopbackPeer& peer) : peer_(peer) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // sin_port stays 0, so the system picks a free port, which getsockname then reads back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener_, 4);
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, because serve() uses listener_ at once.
  thread_ = std::thread([this] { serve(); });
}

TcpMonitorServer::~TcpMonitorServer() {
  stop_ = true;
  // The thread must have ended before the descriptor it polls is closed.
  thread_.join();
  ::close(listener_);
}

void TcpMonitorServer::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    serveConnection(fd);
    ::close(fd);
  }
}

void TcpMonitorServer::serveConnection(int fd) {
  // Kept outside the read loop, because an IAC and the byte after it may arrive in different
  // chunks.
  bool command = false;
  std::deque<uint8_t> replies;
  std::vector<uint8_t> chunk(65536);
  while (!stop_) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kPollMs) <= 0) continue;
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const uint8_t b = chunk[static_cast<size_t>(i)];
      if (command) {
        command = false;
        if (b == kIac)
          peer_.onHostByte(b, replies);
        else if (b == kBrk)
          peer_.onBreak(replies);
      } else if (b == kIac) {
        command = true;
      } else {
        peer_.onHostByte(b, replies);
      }
    }
    std::vector<uint8_t> wire;
    for (uint8_t b : replies) {
      wire.push_back(b);
      if (b == kIac) wire.push_back(kIac);
    }
    replies.clear();
    for (size_t sent = 0; sent < wire.size();) {
      const ssize_t w = ::write(fd, wire.data() + sent, wire.size() - sent);
      if (w <= 0) return;
      sent += static_cast<size_t>(w);
    }
  }
}

}  // namespace linktest
