/*
 * Opens a serial device in raw mode at one of five rates and moves bytes through it.
 * openSerialStream checks the rate before it touches the device, sets up the line and then hands
 * the descriptor to a SerialStream, which closes it in the end. A refused rate, open or attribute
 * read gives null and VOZUZO_ERR_CANNOT_CONNECT.
 */
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "vozuzo/raw_stream.h"
#include "vozuzo/vozuzo.h"

namespace vozuzo {

namespace {

constexpr int kWriteTimeoutMs = 5000;

// A serial device opened non-blocking: every wait is a poll.
class SerialStream final : public RawStream {
 public:
  explicit SerialStream(int fd) : fd_(fd) {}
  ~SerialStream() override { ::close(fd_); }

  int32_t writeAll(const uint8_t* data, size_t length) override {
    // Write first: the device almost always has room, so poll only when it has none.
    while (length > 0) {
      const ssize_t n = ::write(fd_, data, length);
      if (n > 0) {
        data += n;
        length -= static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      // errno counts only after a negative return, so n == 0 is tested first. Of the errors, only
      // a full output queue is worth waiting for.
      if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return VOZUZO_ERR_COMMUNICATION;
      pollfd p{fd_, POLLOUT, 0};
      const int ready = ::poll(&p, 1, kWriteTimeoutMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return VOZUZO_ERR_TRANSMIT_TIMEOUT;
      if (ready < 0 || (p.revents & (POLLERR | POLLHUP | POLLNVAL))) return VOZUZO_ERR_COMMUNICATION;
    }
    return VOZUZO_OK;
  }

  int32_t readSome(uint8_t* data, size_t capacity, uint32_t timeoutMs, size_t& got) override {
    got = 0;
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(timeoutMs));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) return VOZUZO_OK;
      // A hang-up is left to the read below, which still delivers queued bytes before it reports
      // the end.
      if (ready < 0 || (p.revents & POLLNVAL)) return VOZUZO_ERR_COMMUNICATION;
      const ssize_t n = ::read(fd_, data, capacity);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      // End of stream: the device went away.
      if (n <= 0) return VOZUZO_ERR_COMMUNICATION;
      got = static_cast<size_t>(n);
      return VOZUZO_OK;
    }
  }

  // A duration of 0 asks termios for a break of between 0.25 and 0.5 seconds.
  int32_t sendLineBreak() override { return ::tcsendbreak(fd_, 0) == 0 ? VOZUZO_OK : VOZUZO_ERR_COMMUNICATION; }

 private:
  int fd_;
};

// termios takes its own B* constants, which need not equal the rate in numbers, so the rate is
// looked up. An unlisted rate returns false and leaves `speed` as it was.
bool speedFor(uint32_t baud, speed_t& speed) {
  struct Rate {
    uint32_t baud;
    speed_t speed;
  };
  static constexpr Rate kRates[] = {
      {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
  for (const Rate& r : kRates) {
    if (r.baud == baud) {
      speed = r.speed;
      return true;
    }
  }
  return false;  // 76800 has no termios speed
}

}  // namespace

std::unique_ptr<RawStream> openSerialStream(const std::string& device, uint32_t baud, int32_t& error) {
  speed_t speed{};
  if (!speedFor(baud, speed)) {
    error = VOZUZO_ERR_CANNOT_CONNECT;
    return nullptr;
  }
  // O_NONBLOCK keeps the open from waiting for a carrier and makes a full queue show up as EAGAIN,
  // on which writeAll relies. O_NOCTTY keeps the device from becoming the process's controlling
  // terminal.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = VOZUZO_ERR_CANNOT_CONNECT;
    return nullptr;
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    ::close(fd);
    error = VOZUZO_ERR_CANNOT_CONNECT;
    return nullptr;
  }
  ::cfmakeraw(&tio);
  // CLOCAL ignores the modem status lines and CREAD turns the receiver on. Clearing the other two
  // gives one stop bit and no RTS/CTS handshake, so a cable without those wires still works.
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSTOPB | CRTSCTS);
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  ::tcsetattr(fd, TCSANOW, &tio);
  ::tcflush(fd, TCIOFLUSH);
  error = VOZUZO_OK;
  return std::make_unique<SerialStream>(fd);
}

}  // namespace vozuzo
