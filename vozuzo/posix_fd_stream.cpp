/*
 * Moves bytes over one descriptor, socket or device, and turns each outcome into a VOZUZO_* code.
 * Writes are tried at once and wait in poll only when refused, while reads wait in poll first and
 * then take a single chunk. The object owns the descriptor and closes it when destroyed.
 */
#include "vozuzo/posix_fd_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include <sys/socket.h>

#include "vozuzo/vozuzo.h"

namespace vozuzo {

namespace {
constexpr int kWriteTimeoutMs = 5000;
}

PosixFdStream::~PosixFdStream() { ::close(fd_); }

int32_t PosixFdStream::writeAll(const uint8_t* data, size_t length) {
  // Write first: the descriptor is non-blocking and almost always has room,
  // so poll only when it has none.
  while (length > 0) {
    const ssize_t n = socket_ ? ::send(fd_, data, length, MSG_NOSIGNAL) : ::write(fd_, data, length);
    if (n > 0) {
      data += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return VOZUZO_ERR_COMMUNICATION;
    // The 5000 ms limit covers one wait for room, not the whole call: each time some bytes leave,
    // the next wait starts afresh.
    pollfd p{fd_, POLLOUT, 0};
    const int ready = ::poll(&p, 1, kWriteTimeoutMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return VOZUZO_ERR_TRANSMIT_TIMEOUT;
    if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return VOZUZO_ERR_COMMUNICATION;
  }
  return VOZUZO_OK;
}

int32_t PosixFdStream::readSome(uint8_t* data, size_t capacity, uint32_t timeoutMs, size_t& got) {
  got = 0;
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(timeoutMs));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return VOZUZO_OK;
    // POLLHUP is not an error here, so bytes still queued at a hang-up are read before the loss is
    // reported.
    if (ready < 0 || (p.revents & POLLNVAL)) return VOZUZO_ERR_COMMUNICATION;
    const ssize_t n = ::read(fd_, data, capacity);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // End of stream: the peer went away.
    if (n <= 0) return VOZUZO_ERR_COMMUNICATION;
    got = static_cast<size_t>(n);
    return VOZUZO_OK;
  }
}

}  // namespace vozuzo
