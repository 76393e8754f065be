#include "kernel/task/gui_side_call.h"

#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/command_task.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

void RunAsGuiSideCall(const std::function<void()>& body) {
  const std::uint32_t inTask = InCmdTask;
  const std::uint32_t forced = ForceGuiStackSwitch;
  const int pushed = ScreenWindowStackDepth();
  InCmdTask = 0;
  ForceGuiStackSwitch = 1;
  RunUnderNestedErrorTrap(body);
  ForceGuiStackSwitch = forced;
  InCmdTask = inTask;
  // An unwind may have skipped the pop of a message window the body pushed.
  if (ScreenWindowStackDepth() > pushed) PushScreenWindow(AttrNormal, 1);
  if (KeyEvent.deferredError != 0) {
    SetError(KeyEvent.deferredError, ErrorKind::Raw);
    KeyEvent.deferredError = 0;
  }
}

}  // namespace melotax
