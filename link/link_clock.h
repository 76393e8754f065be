// Time as the link sees it: the millisecond tick count of its waits and time-outs,
// the pause it takes while waiting, and the local time stamped on log lines.
// The command task replaces the default with one that yields to the GUI while it
// waits; tests inject a clock that only advances when asked.
#pragma once

#include <cstdint>

namespace melotax {

struct LogTime {
  unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

class LinkClock {
 public:
  virtual ~LinkClock() = default;
  virtual uint32_t tickMs() = 0;
  // Lets at least `ms` milliseconds pass; 0 gives way once (a busy poll's pause).
  virtual void wait(uint32_t ms) = 0;
  virtual LogTime localTime() = 0;
};

class SystemLinkClock final : public LinkClock {
 public:
  uint32_t tickMs() override;
  void wait(uint32_t ms) override;
  LogTime localTime() override;
};

}  // namespace melotax
