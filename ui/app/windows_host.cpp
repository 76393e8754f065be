#include "ui/app/windows_host.h"

#include <windows.h>

#include <string>

#include "ui/app/message_box.h"
#include "ui/frame/frame_state.h"

namespace melotax {

bool WindowsHost::ShowBox(std::string_view text, std::string_view caption, BoxButtons buttons, BoxIcon icon) {
  // Two-button boxes ask whether to go on; Cancel is the safe default.
  UINT style = MB_TASKMODAL | (icon == BoxIcon::Stop ? MB_ICONSTOP : MB_ICONEXCLAMATION) |
               (buttons == BoxButtons::OkCancel ? MB_OKCANCEL | MB_DEFBUTTON2 : MB_OK);
  return ShowMessageBox(ui::MainFrameHandle(), std::string(text), std::string(caption), style) == IDOK;
}

void WindowsHost::Beep() { MessageBeep(MB_OK); }

std::uint32_t WindowsHost::Ticks() { return GetTickCount(); }

LocalTime WindowsHost::Now() {
  SYSTEMTIME t{};
  GetLocalTime(&t);
  return {t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

void WindowsHost::Sleep(std::uint32_t ms) { ::Sleep(ms); }

void InstallSubsystems() {
  static WindowsHost host;
  InstallHost(&host);
}

}  // namespace melotax
