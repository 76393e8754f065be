/*
 * Connects to the first address of a host that answers and moves bytes over a Winsock socket. The
 * connection is made in blocking mode, then the socket turns non-blocking and select does the
 * waiting for both directions. The stream owns the socket and closes it when destroyed.
 */
#include <winsock2.h>

#include <ws2tcpip.h>

#include <string>

#include "vozuzo/raw_stream.h"
#include "vozuzo/vozuzo.h"

namespace vozuzo {

namespace {

constexpr long kWriteTimeoutMs = 5000;

// Winsock must be started before any other socket call. The static runs WSAStartup once, on first
// use, and keeps the result, so a failed start is not tried again.
bool startWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

// Splits off whole seconds to keep the microseconds below one million: 1500 ms becomes 1 s and
// 500000 us.
timeval toTimeval(uint32_t ms) {
  timeval tv;
  tv.tv_sec = static_cast<long>(ms / 1000);
  tv.tv_usec = static_cast<long>((ms % 1000) * 1000);
  return tv;
}

class TcpStream final : public RawStream {
 public:
  explicit TcpStream(SOCKET s) : socket_(s) {}
  ~TcpStream() override { closesocket(socket_); }

  int32_t writeAll(const uint8_t* data, size_t length) override {
    // Send first: the socket is non-blocking and almost always has room, so
    // wait only when it has none.
    while (length > 0) {
      const int n = send(socket_, reinterpret_cast<const char*>(data), static_cast<int>(length), 0);
      if (n > 0) {
        data += n;
        length -= static_cast<size_t>(n);
        continue;
      }
      // Only a full send buffer is worth waiting for; any other error ends the transfer.
      if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) return VOZUZO_ERR_COMMUNICATION;
      // select overwrites the set, so it is built anew for each wait. The time-out too starts
      // afresh, which makes it a limit on one wait and not on the whole call.
      fd_set set;
      FD_ZERO(&set);
      FD_SET(socket_, &set);
      timeval tv = toTimeval(kWriteTimeoutMs);
      const int ready = select(0, nullptr, &set, nullptr, &tv);
      if (ready == 0) return VOZUZO_ERR_TRANSMIT_TIMEOUT;
      if (ready < 0) return VOZUZO_ERR_COMMUNICATION;
    }
    return VOZUZO_OK;
  }

  int32_t readSome(uint8_t* data, size_t capacity, uint32_t timeoutMs, size_t& got) override {
    got = 0;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket_, &set);
    timeval tv = toTimeval(timeoutMs);
    const int ready = select(0, &set, nullptr, nullptr, &tv);
    if (ready == 0) return VOZUZO_OK;
    if (ready < 0) return VOZUZO_ERR_COMMUNICATION;
    const int n = recv(socket_, reinterpret_cast<char*>(data), static_cast<int>(capacity), 0);
    // A socket reported as readable may still have nothing to give. That counts as a time-out with
    // got = 0, not as a broken line.
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return VOZUZO_OK;
    // A return of 0 means that the peer closed its side in an orderly way.
    if (n <= 0) return VOZUZO_ERR_COMMUNICATION;
    got = static_cast<size_t>(n);
    return VOZUZO_OK;
  }

  int32_t sendLineBreak() override { return VOZUZO_ERR_COMMUNICATION; }

 private:
  SOCKET socket_;
};

}  // namespace

std::unique_ptr<RawStream> openTcpStream(const std::string& host, uint16_t port, int32_t& error) {
  // Holds for each early return below; only a finished connection replaces it.
  error = VOZUZO_ERR_CANNOT_CONNECT;
  if (!startWinsock()) return nullptr;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return nullptr;
  SOCKET s = INVALID_SOCKET;
  for (addrinfo* a = found; a != nullptr && s == INVALID_SOCKET; a = a->ai_next) {
    s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
    if (s != INVALID_SOCKET && connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
      closesocket(s);
      // Marks the attempt as failed, so the loop tries the next address and the check after it
      // sees when none was left.
      s = INVALID_SOCKET;
    }
  }
  freeaddrinfo(found);
  if (s == INVALID_SOCKET) return nullptr;
  // Single command bytes must leave at once: the protocol is strictly request and reply.
  BOOL one = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  u_long nonBlocking = 1;
  // Must follow the connect: on a non-blocking socket connect returns at once with an error, and
  // the loop above would drop each address.
  ioctlsocket(s, FIONBIO, &nonBlocking);
  error = VOZUZO_OK;
  return std::make_unique<TcpStream>(s);
}

}  // namespace vozuzo
