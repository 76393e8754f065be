/*
 * Answers the kernel's host calls with Win32 calls and keeps no state between them.
 */
#include "ui/app/windows_host.h"

#include <windows.h>

#include <string>

#include "ui/app/message_box.h"
#include "ui/frame/frame_state.h"

namespace melotax {

bool WindowsHost::ShowBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) {
  // OK/Cancel asks whether to go on, Cancel the safe default; Yes/No offers
  // a remedy, Yes the default.
  UINT style = MB_TASKMODAL | (icon == BoxIcon::Stop ? MB_ICONSTOP : MB_ICONEXCLAMATION);
  if (buttons == BoxButtons::OkCancel)
    style |= MB_OKCANCEL | MB_DEFBUTTON2;
  else if (buttons == BoxButtons::YesNo)
    style |= MB_YESNO;
  const int answer = ShowMessageBox(ui::MainFrameHandle(), std::string(text), std::string(caption), style);
  // OK and Yes both count as agreement and other answers give false, so callers need not know
  // which button set was shown.
  return answer == IDOK || answer == IDYES;
}

void WindowsHost::Beep() { MessageBeep(MB_OK); }

// Milliseconds since the system started, wrapping to 0 after about 49.7 days; intervals hold
// across the wrap only by unsigned subtraction.
std::uint32_t WindowsHost::Ticks() { return GetTickCount(); }

LocalTime WindowsHost::Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

void WindowsHost::Sleep(std::uint32_t ms) { ::Sleep(ms); }

void InstallSubsystems() {
  // The kernel is handed a pointer, so the host is static and outlives this call.
  static WindowsHost host;
  InstallHost(&host);
}

}  // namespace melotax
