// A clock for tests over real sockets: real ticks, but the link's fixed waits
// (500 ms before a probe, and so on) shortened ten-fold.
#pragma once

#include <chrono>
#include <thread>

#include "link/link_clock.h"

namespace melotax::test {

class ScaledClock final : public LinkClock {
 public:
  uint32_t tickMs() override { return system_.tickMs(); }
  void wait(uint32_t ms) override {
    if (ms == 0)
      std::this_thread::yield();
    else
      std::this_thread::sleep_for(std::chrono::microseconds(ms * 1000 / 10));
  }
  LogTime localTime() override { return system_.localTime(); }

 private:
  SystemLinkClock system_;
};

}  // namespace melotax::test
