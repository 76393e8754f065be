#pragma once
// Frame-wide state every window part tests before touching windows or the task.
#include <windows.h>

#include <cstdint>
#include <string>

#include "kernel/services/error_report.h"

namespace melotax::win {
class FrameWindow;
}  // namespace melotax::win

namespace melotax::ui {

// Set once the task's start-up has run; owns the program's boxes and dialogs.
extern win::FrameWindow* MainFrame;
extern HINSTANCE AppInstance;
// The help file beside the program.
extern std::string HelpPath;
// 1 once the first paint has created the windows.
extern std::uint16_t WindowsCreated;
// 1 once the first paint has also placed them where the layout wants them.
extern std::uint16_t StartUpLaidOut;
// The first code window (kind 11), whose heartbeat the IDE link's wake-ups step.
extern HWND CodeWindowHandle;
// ExitFlag (the program is ending; boxes ask whether to end) is the kernel's.

HWND MainFrameHandle();

}  // namespace melotax::ui
