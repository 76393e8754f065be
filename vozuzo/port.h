// The driver's view of one open port. The exported functions forward to the port
// that LumOpenCommonDriver opened; tests replace the opener with an in-process one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace vozuzo {

class Port {
 public:
  virtual ~Port() = default;
  virtual int32_t write(const uint8_t* data, size_t length) = 0;
  // Receives exactly `length` bytes within `timeoutMs`, or fails with a time-out.
  virtual int32_t read(uint8_t* data, size_t length, uint32_t timeoutMs) = 0;
  virtual size_t available() = 0;
  virtual int32_t sendBreak() = 0;
};

// Opens the port for a kind and value; on failure returns null and sets `error`.
using PortOpener = std::function<std::unique_ptr<Port>(int32_t kind, int32_t value, int32_t& error)>;

// Replaces how LumOpenCommonDriver opens ports (null restores the configured ports).
// Not exported from the DLL: for in-process tests only.
void setPortOpener(PortOpener opener);

// The configured opener: port mapping, serial devices and TCP peers.
std::unique_ptr<Port> openConfiguredPort(int32_t kind, int32_t value, int32_t& error);

}  // namespace vozuzo
