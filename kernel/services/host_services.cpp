/*
 * Keeps one pointer to the host that Host() hands out. It starts at a built-in plain host, so
 * kernel code can call Host() before InstallHost has run and needs no null test.
 */
#include "kernel/services/host_services.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace melotax {

namespace {

// Until the front end installs itself: boxes are answered OK unseen, the beep
// is silent, and the clock is the system's.
class PlainHost final : public HostServices {
 public:
  bool ShowBox(std::string_view, std::string_view, BoxButtons, BoxIcon) override { return true; }
  void Beep() override {}
  std::uint32_t Ticks() override {
    using namespace std::chrono;
    // The cast keeps the low 32 bits, so the count wraps after about 49.7 days; compare ticks by
    // unsigned difference.
    return static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  LocalTime Now() override {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    std::tm parts{};
    // If the conversion fails, parts stays zero and the time reads 00:00:00.
    if (const std::tm* local = std::localtime(&seconds)) parts = *local;
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return {parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(ms)};
  }
  void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

PlainHost plainHost;
HostServices* installedHost = &plainHost;

}  // namespace

HostServices& Host() { return *installedHost; }

// The host is not owned and must outlive its installation.
void InstallHost(HostServices* host) { installedHost = host != nullptr ? host : &plainHost; }

}  // namespace melotax
