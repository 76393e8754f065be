// The task's idle and busy polls (its yield points) and the hang check of a
// running target. Time comes from GetTicks, i.e. the host's clock.
#pragma once

#include <cstdint>

namespace melotax {

struct PollClockState {
  std::uint32_t start = 0;
  std::uint32_t interval = 300;
  std::uint16_t lastResult = 0;
};
extern PollClockState PollClock;

struct CheckClockState {
  std::uint32_t start = 0;  // 0: start counting at the next check
  std::uint32_t interval = 1000;
  std::uint32_t lastCheck = 0;  // when the check last ran
};
extern CheckClockState CheckClock;

extern std::uint16_t HangNotice;
// The history window's refresh: pending while the trace cannot be read (a
// run records it), due once it can; the idle poll then asks for it.
enum : std::uint16_t { HistoryRefreshPending = 1, HistoryRefreshDue = 2 };
extern std::uint16_t HistoryRefresh;

// Sets CoreState, yields, and on resume moves an ordinary key from the
// KeyEvent mailbox into KeyState. 1 when a key or core command is waiting.
int PollIdle(std::uint16_t state);

void StartPollTimer();
// Yields with CoreState 9 at most every 100 ms, the first time 300 ms after
// StartPollTimer; returns the last PollIdle result.
int PollTimerTick();

void ResetCheckClock();
void SetCheckInterval(std::uint32_t ms);
// The hang check; 0, or the hang-notice state.
int PollTargetStatus();

}  // namespace melotax
