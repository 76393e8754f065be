// A platform byte stream under a port: a TCP socket or a serial device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vozuzo {

class RawStream {
 public:
  virtual ~RawStream() = default;
  virtual int32_t writeAll(const uint8_t* data, size_t length) = 0;
  // Waits up to `timeoutMs` for input and reads what is there (got = 0 on time-out).
  virtual int32_t readSome(uint8_t* data, size_t capacity, uint32_t timeoutMs, size_t& got) = 0;
  // The serial line break; TCP streams carry the break in band instead.
  virtual int32_t sendLineBreak() = 0;
};

std::unique_ptr<RawStream> openTcpStream(const std::string& host, uint16_t port, int32_t& error);
std::unique_ptr<RawStream> openSerialStream(const std::string& device, uint32_t baud, int32_t& error);

}  // namespace vozuzo
