// A command task run headless for tests: started through the hand-off as
// the window front end starts it, typed into key by key, and read back from
// the TextScreen.
#pragma once

#include <cstring>
#include <string>

#include "kernel/screen/text_screen.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/cmd_task_main.h"
#include "kernel/task/command_task.h"
#include "kernel/task/handoff.h"
#include "kernel/task/headless_front_end.h"

namespace melotax {

// Its clock creeps forward each time the task reads it, as a real clock
// does while a command runs, so long commands reach their busy yields.
class CreepingFrontEnd final : public HeadlessFrontEnd {
 public:
  std::uint32_t Ticks() override {
    Advance(1);
    return HeadlessFrontEnd::Ticks();
  }
};

class KernelSession {
 public:
  // Hooks may be set between construction and Start.
  KernelSession() : savedHooks_(Hooks) { frontEnd_.Install(); }

  ~KernelSession() {
    DestroyCmdTask();
    Hooks = savedHooks_;
    KeyEvent = {};
    GuiRequest = {};
  }

  KernelSession(const KernelSession&) = delete;
  KernelSession& operator=(const KernelSession&) = delete;

  void Start(const std::string& options = "") {
    std::strncpy(OptionLine, options.c_str(), kOptionLineSize - 1);
    CodeRows = 16;
    CmdRows = 24;
    CreateCmdTask(CmdTaskMain);
    StepCmdTask(frontEnd_, true);
    SetScreenSplit(10);
  }

  // Types text; a newline is Enter.
  void Type(const std::string& text) {
    for (const char ch : text) Key(ch == '\n' ? 13 : static_cast<std::uint8_t>(ch), 0);
  }

  // Sends one key and steps the task; a busy task gets at most busyTicks
  // heartbeat steps.
  void Key(std::uint16_t character, std::uint16_t keyCode, int busyTicks = 1000) {
    SendKeyEvent(character, keyCode, 0, 10);
    StepCmdTask(frontEnd_, false);
    for (int tick = 0; tick < busyTicks && CoreState == CoreBusy && CmdTaskExists() && !frontEnd_.closeRequested();
         ++tick) {
      frontEnd_.Advance(55);
      StepCmdTask(frontEnd_, false);
    }
  }

  // The command pane's rows, right-trimmed, blank rows at the top dropped.
  std::string CommandPane() const {
    std::string out;
    for (int row = ScreenWindowContexts[ScreenConsole].top; row < ScreenRows; ++row) {
      std::string text;
      for (int column = 0; column < kScreenColumnsMax; ++column) {
        const char ch = static_cast<char>(GetCellChar(column, row));
        text.push_back(ch == '\0' ? ' ' : ch);
      }
      text.erase(text.find_last_not_of(' ') + 1);
      if (out.empty() && text.empty()) continue;
      out += text + '\n';
    }
    return out;
  }

  // The last non-empty row of the command pane above the prompt.
  std::string LastOutputLine() const {
    const std::string pane = CommandPane();
    std::size_t end = pane.rfind('\n', pane.size() - 2);  // before the prompt row
    if (end == std::string::npos) return "";
    const std::size_t start = pane.rfind('\n', end - 1);
    return pane.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
  }

  HeadlessFrontEnd& frontEnd() { return frontEnd_; }

 private:
  SubsystemHooks savedHooks_;
  CreepingFrontEnd frontEnd_;
};

}  // namespace melotax
