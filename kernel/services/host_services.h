// The few host facilities the portable kernel needs from the platform: message
// boxes, the beep and the clock. The window front end implements them with
// Win32; the headless front end implements them for tests and scripts.
#pragma once

#include <cstdint>
#include <string_view>

namespace melotax {

enum class BoxButtons { Ok, OkCancel, YesNo };
enum class BoxIcon { Exclamation, Stop };

struct LocalTime {
  int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
};

class HostServices {
 public:
  virtual ~HostServices() = default;
  // Shows a modal message box (text and caption in CP932); true when OK or Yes was chosen.
  virtual bool ShowBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) = 0;
  virtual void Beep() = 0;
  // Milliseconds since system start.
  virtual std::uint32_t Ticks() = 0;
  virtual LocalTime Now() = 0;
  virtual void Sleep(std::uint32_t ms) = 0;
};

// The installed host; a plain one (no boxes, steady clock) until one is installed.
HostServices& Host();
void InstallHost(HostServices* host);  // nullptr puts the plain one back

}  // namespace melotax
