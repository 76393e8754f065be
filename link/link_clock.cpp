/*
 * Supplies ticks, pauses and log times from the standard library. Ticks use the steady clock, so
 * setting the system time does not disturb a wait.
 */
#include "link/link_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace melotax {

uint32_t SystemLinkClock::tickMs() {
  using namespace std::chrono;
  // The cast keeps the low 32 bits, which wrap after about 49.7 days; an unsigned difference of
  // two ticks stays right across one wrap.
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemLinkClock::wait(uint32_t ms) {
  if (ms == 0)
    std::this_thread::yield();
  else
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

LogTime SystemLinkClock::localTime() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // One thread uses the link, so the shared result of std::localtime is safe here.
  const std::tm tm = *std::localtime(&seconds);
  LogTime t;
  t.year = static_cast<unsigned>(tm.tm_year + 1900);
  t.month = static_cast<unsigned>(tm.tm_mon + 1);
  t.day = static_cast<unsigned>(tm.tm_mday);
  t.hour = static_cast<unsigned>(tm.tm_hour);
  t.minute = static_cast<unsigned>(tm.tm_min);
  t.second = static_cast<unsigned>(tm.tm_sec);
  // time_t carries no milliseconds here, so they come from the same instant, now.
  t.millisecond = static_cast<unsigned>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  return t;
}

}  // namespace melotax
