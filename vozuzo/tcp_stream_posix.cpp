/*
 * Connects to the first address of a host that answers and moves bytes over the socket. The kernel
 * does the waiting: the send limit is set once at opening, and readSome changes the receive limit
 * when its caller asks for another. The stream owns the descriptor and closes it when destroyed.
 */
#include <netdb.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include "vozuzo/raw_stream.h"
#include "vozuzo/vozuzo.h"

namespace vozuzo {

namespace {

constexpr uint32_t kWriteTimeoutMs = 5000;

// The microsecond part must stay below one million, so whole seconds are split off: 1250 ms
// becomes 1 s and 250000 us.
timeval toTimeval(uint32_t ms) {
  return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
}

// A blocking socket whose waits are the send and receive calls themselves,
// bounded by the socket's time-outs: one system call a transfer.
class TcpStream final : public RawStream {
 public:
  explicit TcpStream(int fd) : fd_(fd) {}
  ~TcpStream() override { ::close(fd_); }

  int32_t writeAll(const uint8_t* data, size_t length) override {
    while (length > 0) {
      // MSG_NOSIGNAL: a peer gone away is an error, not SIGPIPE.
      const ssize_t n = ::send(fd_, data, length, MSG_NOSIGNAL);
      if (n > 0) {
        data += n;
        length -= static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // On a blocking socket this means that the send time-out ran out, not that a retry is due.
      // Part of the data may already have left, and the caller is not told how much.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return VOZUZO_ERR_TRANSMIT_TIMEOUT;
      return VOZUZO_ERR_COMMUNICATION;
    }
    return VOZUZO_OK;
  }

  int32_t readSome(uint8_t* data, size_t capacity, uint32_t timeoutMs, size_t& got) override {
    got = 0;
    // A socket time-out of zero would mean waiting without end, so 0 is never set here;
    // MSG_DONTWAIT makes that call return at once instead.
    if (timeoutMs > 0 && !setReceiveTimeout(timeoutMs)) return VOZUZO_ERR_COMMUNICATION;
    for (;;) {
      const ssize_t n = ::recv(fd_, data, capacity, timeoutMs == 0 ? MSG_DONTWAIT : 0);
      if (n > 0) {
        got = static_cast<size_t>(n);
        return VOZUZO_OK;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return VOZUZO_OK;  // nothing came in time
      return VOZUZO_ERR_COMMUNICATION;                                           // 0: the peer closed the line
    }
  }

  // Fails without touching the socket: the caller has to put the break into the data through
  // writeAll.
  int32_t sendLineBreak() override { return VOZUZO_ERR_COMMUNICATION; }

 private:
  bool setReceiveTimeout(uint32_t ms) {
    // Repeated reads with the same time-out skip the system call. The remembered value changes
    // only after success, so a refused setting is tried again next time.
    if (ms == receiveTimeoutMs_) return true;
    const timeval tv = toTimeval(ms);
    if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return false;
    receiveTimeoutMs_ = ms;
    return true;
  }

  int fd_;
  uint32_t receiveTimeoutMs_ = 0;  // 0: not set yet
};

}  // namespace

std::unique_ptr<RawStream> openTcpStream(const std::string& host, uint16_t port, int32_t& error) {
  addrinfo hints{};
  // Accepts both IPv4 and IPv6 addresses, tried below in the order the resolver gives them.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    error = VOZUZO_ERR_CANNOT_CONNECT;
    return nullptr;
  }
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      // Back to -1 so that the loop goes on to the next address, and so that a list with no
      // success is seen as a failure afterwards.
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) {
    error = VOZUZO_ERR_CANNOT_CONNECT;
    return nullptr;
  }
  // Single command bytes must leave at once: the protocol is strictly request and reply.
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // Set after connecting, so this limit bounds sends only and the connection attempt keeps the
  // system's own.
  const timeval writeTimeout = toTimeval(kWriteTimeoutMs);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &writeTimeout, sizeof writeTimeout);
  error = VOZUZO_OK;
  return std::make_unique<TcpStream>(fd);
}

}  // namespace vozuzo
