#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "vozuzo/posix_fd_stream.h"
#include "vozuzo/vozuzo.h"

namespace vozuzo {

namespace {

class SerialStream final : public PosixFdStream {
 public:
  explicit SerialStream(int fd) : PosixFdStream(fd, false) {}
  int32_t sendLineBreak() override { return ::tcsendbreak(fd_, 0) == 0 ? VOZUZO_OK : VOZUZO_ERR_COMMUNICATION; }
};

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
