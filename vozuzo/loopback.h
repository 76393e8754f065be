// An in-process port for tests: the bytes the host sends go to a peer object that
// answers synchronously, and time-outs advance an injected clock instead of waiting.
#pragma once

#include <cstdint>
#include <deque>

#include "vozuzo/port.h"

namespace vozuzo {

class LoopbackClock {
 public:
  virtual ~LoopbackClock() = default;
  // Lets `ms` milliseconds pass (a test clock just advances).
  virtual void advance(uint32_t ms) = 0;
};

// The far end of the loopback: a scripted monitor.
class LoopbackPeer {
 public:
  virtual ~LoopbackPeer() = default;
  // One byte from the host; answers go out through `replies`.
  virtual void onHostByte(uint8_t byte, std::deque<uint8_t>& replies) = 0;
  // The host signalled a break.
  virtual void onBreak(std::deque<uint8_t>& replies) = 0;
};

class LoopbackPort final : public Port {
 public:
  LoopbackPort(LoopbackPeer& peer, LoopbackClock& clock) : peer_(peer), clock_(clock) {}
  int32_t write(const uint8_t* data, size_t length) override;
  int32_t read(uint8_t* data, size_t length, uint32_t timeoutMs) override;
  size_t available() override;
  int32_t sendBreak() override;

 private:
  LoopbackPeer& peer_;
  LoopbackClock& clock_;
  std::deque<uint8_t> replies_;
};

}  // namespace vozuzo
