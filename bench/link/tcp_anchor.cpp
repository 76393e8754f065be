/*
 * Measures how many request/reply exchanges a second plain loopback TCP manages. The constructor
 * opens one listening socket, which lasts as long as the object; each measurement then starts a
 * peer thread that accepts a single connection on it while the calling thread connects as the
 * client. The client first sends the two sizes, and from then on both sides move fixed-size
 * messages in strict turn, with no framing. When the time is up the client closes its socket,
 * which ends the peer's loop and lets the thread be joined.
 */
#include "bench/link/tcp_anchor.h"

#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace melotax::bench {

namespace {

// TCP may deliver a message in pieces, so this loops until all of it has arrived. A read of 0
// means the other side closed, and it counts as failure just as an error does.
bool readExactly(int fd, uint8_t* data, size_t length) {
  while (length > 0) {
    const ssize_t n = ::read(fd, data, length);
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool writeAll(int fd, const uint8_t* data, size_t length) {
  while (length > 0) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would end the whole process.
    const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// Turns off Nagle's algorithm on this end, so small messages leave at once instead of waiting for
// earlier data to be acknowledged.
void noDelay(int fd) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// The peer's side of one measurement: the sizes first, then requests until
// the client closes.
void answer(int fd) {
  // Sent as raw 64-bit integers in host byte order, which works because both ends run in the same
  // process.
  uint64_t sizes[2] = {};
  if (!readExactly(fd, reinterpret_cast<uint8_t*>(sizes), sizeof sizes)) return;
  std::vector<uint8_t> request(sizes[0]), reply(sizes[1], 0x5A);
  while (readExactly(fd, request.data(), request.size()) && writeAll(fd, reply.data(), reply.size())) {
  }
}

}  // namespace

TcpAnchor::TcpAnchor(uint16_t port) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 1) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("the raw TCP anchor cannot listen on port " + std::to_string(port));
  }
  // With port 0 the system chose the port at bind, so the real number is read back for port_,
  // which the client connects to.
  socklen_t length = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length);
  port_ = ntohs(addr.sin_port);
}

TcpAnchor::~TcpAnchor() { ::close(listener_); }

double TcpAnchor::exchangesPerSecond(size_t requestBytes, size_t replyBytes, double seconds) {
  std::thread peer([this] {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    noDelay(fd);
    answer(fd);
    ::close(fd);
  });
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port_);
  double rate = 0;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
    noDelay(fd);
    const uint64_t sizes[2] = {requestBytes, replyBytes};
    std::vector<uint8_t> request(requestBytes, 0xA5), reply(replyBytes);
    if (writeAll(fd, reinterpret_cast<const uint8_t*>(sizes), sizeof sizes)) {
      using Clock = std::chrono::steady_clock;
      const auto start = Clock::now();
      const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
      long exchanges = 0;
      // The clock is checked only between exchanges, so the last one may run past the end.
      while (Clock::now() < end && writeAll(fd, request.data(), request.size()) &&
             readExactly(fd, reply.data(), reply.size()))
        ++exchanges;
      // Divides by the time really spent, not the time asked for, so that overrun doesn't inflate
      // the rate.
      rate = exchanges / std::chrono::duration<double>(Clock::now() - start).count();
    }
  }
  ::close(fd);
  // Once connected, the peer sits in a read until the close above ends it; joining before that
  // close would wait forever.
  peer.join();
  return rate;
}

}  // namespace melotax::bench
