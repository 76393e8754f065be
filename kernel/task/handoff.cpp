/*
 * Holds the records shared by the GUI and the task, with the functions that fill and clear them. A
 * key goes into KeyEvent, StepCmdTask switches to the task, and the task yields, with a code in
 * GuiRequest when it wants something served. The server answers in the parameter block, and the
 * code is cleared before the next switch.
 */
#include "kernel/task/handoff.h"

#include <cstring>

#include "kernel/task/command_task.h"

namespace melotax {

KeyEventRecord KeyEvent;
CellPosition PaneCells;
CellPosition ClickCell;
char ExprText[ExprTextSize];
KeyStateRecord KeyState;
std::uint16_t StopRequestCode = StopNone;
std::uint16_t TargetRunState = 0;
GuiRequestRecord GuiRequest;
IdeRequestRecord IdeRequest;

void SendKeyEvent(std::uint16_t character, std::uint16_t keyCode, std::uint16_t modifiers, std::uint16_t windowKind) {
  // Overwrites a key not yet taken, but leaves deferredError and scrollPosition alone.
  KeyEvent.character = character;
  KeyEvent.keyCode = keyCode;
  KeyEvent.modifiers = modifiers;
  KeyEvent.windowKind = windowKind;
}

void PostRunKey(std::uint16_t runKey, std::uint16_t windowKind) {
  struct RunKeyMapping {
    std::uint16_t character, keyCode, modifiers;
  };
  // Indexed by run key: the key each menu run command stands for.
  static constexpr RunKeyMapping kRunKeys[] = {
      {0, 0, 0},            // (none)
      {0, KeyF10, 0},       // step
      {0, KeyF8, 0},        // trace
      {0, KeyF5, 0},        // go
      {27, 0, 0},           // stop: Esc
      {0, KeyF7, 0},        // come
      {0, KeyF5, ModCtrl},  // return
      {0, KeyF9, 0},        // break at the cursor
  };
  if (runKey & 0x8000) {
    SendKeyEvent(0, runKey, 0, windowKind);
    return;
  }
  // Run key 0 and values from 8 up leave the mailbox untouched.
  if (runKey == 0 || runKey >= std::size(kRunKeys)) return;
  const RunKeyMapping& key = kRunKeys[runKey];
  if (runKey == RunKeyStop && StopRequestCode == StopFreeRunWaiting) StopRequestCode = StopRequested;
  SendKeyEvent(key.character, key.keyCode, key.modifiers, windowKind);
}

namespace {
std::uint16_t stopRequestBeforeEnding = StopNone;
}

void BeginProgramEnding() {
  // A second call must not save StopClosing itself, or cancelling could not bring back the earlier
  // code.
  if (StopRequestCode != StopClosing) stopRequestBeforeEnding = StopRequestCode;
  StopRequestCode = StopClosing;
}

void CancelProgramEnding() {
  if (StopRequestCode == StopClosing) StopRequestCode = stopRequestBeforeEnding;
}

void PostGuiRequest(GuiRequestCode code) {
  if (!InCmdTask) return;
  GuiRequest.code = code;
  YieldToGui();
}

void LeaveGuiRequest(GuiRequestCode code) {
  if (!InCmdTask) return;
  GuiRequest.code = code;
}

void ServePendingGuiRequest(GuiRequestServer& server, bool frameSettingUp) {
  if (GuiRequest.code == GuiRequestCode::None) return;
  if (!frameSettingUp || GuiRequest.code == GuiRequestCode::ErrorBox) server.ServeGuiRequest(GuiRequest);
  GuiRequest.code = GuiRequestCode::None;
}

void StepCmdTask(GuiRequestServer& server, bool frameSettingUp) {
  if (KeyEvent.deferredError != 0) return;
  // CmdTaskExists ends the loop for a task whose entry has returned: switching to it runs nothing,
  // and CoreState could stay 0 for ever. CoreState values 1, 5 and 9 end it too.
  do {
    SwitchToCmdTask();
    ServePendingGuiRequest(server, frameSettingUp);
  } while ((CoreState & 1) == 0 && KeyEvent.deferredError == 0 && CmdTaskExists());
}

void LeaveIdeRequest(std::uint32_t code, std::uint32_t parameter, const char* text) {
  IdeRequest.parameter = parameter;
  const std::size_t n = strnlen(text, IdeRequestTextSize - 1);
  std::memcpy(IdeRequest.text, text, n);
  IdeRequest.text[n] = '\0';
  // Set last, when the parameter and text it announces are complete.
  IdeRequest.code = code;
}

}  // namespace melotax
