// melotax-script's heartbeat, in place of the window program's 55 ms timer:
// each tick shows a deferred error, lets the status bar take a status text
// and steps the task. The window program's timer never stops; the script's
// runs only while the task has something to go on with.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "kernel/task/headless_front_end.h"

namespace melotax {

inline constexpr std::uint32_t kHeartbeatTickMs = 55;

enum class HeartbeatEnd { Resting, StopKeyDue, TimedOut };

// Ticks until the task rests at a key wait: it is not busy, took no status
// text it was waiting on at this tick, and no free run of the target is left
// for its caret to poll. A busy command is waited for as long as it takes,
// or until `deadline` (real time) has passed; a free run, which may never
// end, is polled for at most freeRunTicks ticks. When the next key is one
// that stops a busy command (stopKeyNext), a busy command gets as many ticks
// as a free run before that key is typed into it, as a user would stop a
// command that runs on. The clock moves a tick each.
HeartbeatEnd RunHeartbeat(HeadlessFrontEnd& frontEnd, int freeRunTicks,
                          std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
                          bool stopKeyNext = false);

}  // namespace melotax
