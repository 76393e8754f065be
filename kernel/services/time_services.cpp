// Delays, ticks and the lap timer, all through the host's clock.
#include "kernel/screen/console.h"
#include "kernel/services/file_services.h"
#include "kernel/services/host_services.h"

namespace melotax {

std::uint32_t LapMark = 0;

namespace {
constexpr std::uint32_t kMsPerDay = 24u * 60 * 60 * 1000;
}

void DelayMs(std::uint32_t ms) { Host().Sleep(ms); }
void SleepMs(std::uint32_t ms) { Host().Sleep(ms); }
std::uint32_t GetTicks() { return Host().Ticks(); }

void PrintLapTime(bool restart) {
  const LocalTime now = Host().Now();
  const std::uint32_t msOfDay =
      ((static_cast<std::uint32_t>(now.hours) * 60 + now.minutes) * 60 + now.seconds) * 1000 + now.milliseconds;
  if (restart || LapMark == 0) LapMark = msOfDay;
  // A lap across midnight counts on from the previous day.
  const std::uint32_t lap = (msOfDay + kMsPerDay - LapMark) % kMsPerDay;
  Print("\n%02d:%02d:%02d.%03d", now.hours, now.minutes, now.seconds, now.milliseconds);
  Print("  (LapTime= %d.%03d sec)", lap / 1000, lap % 1000);
}

}  // namespace melotax
