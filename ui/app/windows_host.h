#pragma once
// The host facilities the command kernel asks for, on Win32: message boxes
// over the main frame, the beep and the clock.
#include "kernel/services/host_services.h"

namespace melotax {

class WindowsHost : public HostServices {
 public:
  bool ShowBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) override;
  void Beep() override;
  std::uint32_t Ticks() override;
  LocalTime Now() override;
  void Sleep(std::uint32_t ms) override;
};

// Installs the Windows host into the kernel (the debugger itself joins it
// once the link is open, StartEmulatorLink).
void InstallSubsystems();

}  // namespace melotax
