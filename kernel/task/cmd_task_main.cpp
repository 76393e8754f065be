/*
 * Runs start-up once, then repeats prompt, fetch and execute for the life of the task. Both parts
 * run under an error trap: an abort unwinds CommandLoop, and the loop in CmdTaskMain reports a
 * pending stop, resets the statement state and enters it again. Ending goes through EndCmdTask,
 * which saves first because FinishCmdTask never comes back.
 */
#include "kernel/task/cmd_task_main.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/macro_store.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/command_task.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"
#include "kernel/task/startup_options.h"

namespace melotax {

namespace {

// Copies the option line into the file buffer and empties it. An option
// text too long for the buffer is refused as a whole; the part that does
// not fit is returned for the error box.
std::string TakeOptionLine() {
  const auto length =
      static_cast<std::size_t>(std::find(OptionLine, OptionLine + kOptionLineSize - 1, '\0') - OptionLine);
  std::string overflow;
  if (length < kFileBufferSize) {
    std::memcpy(FileBuffer, OptionLine, length);
    FileBuffer[length] = '\0';
  } else {
    // The buffer's last byte is for the terminator, so the returned part starts at kFileBufferSize
    // - 1. A text of exactly kFileBufferSize characters gives back 1, so a refused line never
    // looks like an empty overflow.
    overflow.assign(OptionLine + kFileBufferSize - 1, length - (kFileBufferSize - 1));
    FileBuffer[0] = '\0';
  }
  OptionLine[0] = '\0';
  return overflow;
}

void ReportIllegalOption(const std::string& offending) {
  // The box text must fit the message buffer.
  const std::string text = IllegalOptionMessage(offending).substr(0, MessageTextSize - 1);
  ShowErrorBox(0, text.c_str());
}

void ReadStartupOptions() {
  const std::string overflow = TakeOptionLine();
  if (!overflow.empty()) {
    ParseStartupOptions("");
    ReportIllegalOption(overflow);
    return;
  }
  const StartupOptionResult result = ParseStartupOptions(FileBuffer);
  if (!result.ok) ReportIllegalOption(result.offendingText);
}

void PlaceInitialPanes() {
  // Multiplying first keeps the fraction: with 25 rows the split is 250 / 13 = 19, so the code
  // pane ends at row 18 and the window below starts at 19.
  const auto split = static_cast<std::uint16_t>(ScreenRows * 10 / 13);
  ScreenWindowContext& code = ScreenWindowContexts[ScreenCodePane];
  code.bottom = static_cast<std::uint16_t>(split - 1);
  WindowTop = split;
  WindowBottom = ScreenRows;
  SetScreenCursor(0, ScreenRows - 1);
}

void StartUp() {
  ErrorFlag = 0;
  Radix = 16;
  TextAttr = AttrNormal;
  SetScreenSplit(0);
  SetCheckInterval(1000);
  JapaneseText = 1;
  WindowBottom = ScreenRows;
  WindowColumns = ScreenColumns;
  CommandLine[0] = '\0';
  ParseCursor = CommandLine;

  // Read after the defaults above, which would otherwise overwrite what an option sets.
  ReadStartupOptions();

  InitMacroStore();
  ResetKeyInput();
  Hooks.InitTargetEnvironment(0);
  InitTextScreen();
  Hooks.InitSymbolDb();
  Hooks.OpenKeyFiles();
  ExprText[0] = '\0';
  ClearScreenRows(ScreenRows + 1);

  PromptChar = '>';
  PlaceInitialPanes();

  EchoOn = 1;
  Hooks.ShowFunctionKeyBar();
  PrintBanner();
  Hooks.SetCodeViewMode(1);
  Hooks.ShowDisassemblyAt(0);
  EchoOn = 0;

  Hooks.LoadDatFile();
}

// True when the cursor stands just behind a prompt, as PrintPrompt leaves it; CommandLoop then
// prints no second one when it is entered again.
bool PromptStands() {
  return LastOutChar == static_cast<std::uint8_t>(PromptChar) && CursorRow == ScreenRows - 1 && CursorColumn == 1;
}

[[noreturn]] void CommandLoop() {
  if (!PromptStands()) PrintPrompt();
  for (;;) {
    FetchCommandLine();
    // From here on ThrowToErrorTrap no longer shows its abort box; an abort before the first line
    // is fetched still does.
    SetMainLoopStarted();
    ExecuteLine();
    PrintPrompt();
  }
}

}  // namespace

void PrintPrompt() {
  if (LastOutChar != '\n') ConsolePutc('\n');
  SetScreenCursor(0, ScreenRows - 1);
  ConsolePutc(PromptChar);
}

void CmdTaskMain() {
  // An abort during start-up still ends in the command loop.
  RunUnderErrorTrap(StartUp);
  for (;;) {
    RunUnderErrorTrap([] {
      Hooks.ReportPendingStop();
      ResetStatementState();
      CommandLoop();
    });
  }
}

void FinishCmdTask() {
  // The GUI clears the request once it is served, so each resumption sets it again. CoreEnded has
  // bit 0 set, which makes StepCmdTask stop stepping.
  for (;;) {
    GuiRequest.code = GuiRequestCode::CloseFrame;
    CoreState = CoreEnded;
    YieldToGui();
  }
}

void EndCmdTask() {
  Hooks.SaveDatFile();
  Hooks.CloseKeyRecordFile();
  FinishCmdTask();
}

void CmdExitHook() {}

}  // namespace melotax
