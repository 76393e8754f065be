#include <fcntl.h>
#include <netdb.h>
#include <unistd.h>

#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include "vozuzo/posix_fd_stream.h"
#include "vozuzo/vozuzo.h"

namespace vozuzo {

namespace {

class TcpStream final : public PosixFdStream {
 public:
  explicit TcpStream(int fd) : PosixFdStream(fd, true) {}
  int32_t sendLineBreak() override { return VOZUZO_ERR_COMMUNICATION; }
};

}  // namespace

std::unique_ptr<RawStream> openTcpStream(const std::string& host, uint16_t port, int32_t& error) {
  addrinfo hints{};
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
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  error = VOZUZO_OK;
  return std::make_unique<TcpStream>(fd);
}

}  // namespace vozuzo
