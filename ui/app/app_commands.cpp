// The application's commands: run keys, window layouts and re-layout, the
// windows by kind, and the end for the environment set-up.
#include "debug/trace/trace_display.h"
#include "resources/resource_ids.h"
#include "ui/app/mdi_app.h"
#include "ui/app/message_box.h"
#include "ui/console/code_window.h"
#include "ui/console/command_core.h"
#include "ui/console/heartbeat.h"
#include "ui/console/text_screen_window.h"
#include "ui/dialogs/about_dialog.h"
#include "ui/dialogs/colour_dialog.h"
#include "ui/dialogs/option_dialog.h"
#include "ui/frame/frame_state.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/project_layout.h"
#include "ui/framework/strings.h"
#include "ui/framework/text_codec.h"
#include "ui/project/layout_options.h"
#include "ui/windows/qv_window.h"
#include "ui/windows/window_table.h"

namespace melotax {

namespace {

constexpr UINT kSetupQuestion = 2390;
constexpr unsigned kHelpContents = 1;
constexpr char kSetupCaption[] = "MELOTAX";

// Windows by the command that brings them forward.
struct WindowCommand {
  // Compared with the enabler's id in CeWindowKind; the table holds each command once, so at most
  // one row matches.
  UINT command;
  // Index into ui::WindowTable, whose entry may be null or may have no handle yet.
  int kind;
};
// clang-format off
constexpr WindowCommand kWindowCommands[] = {
    {CM_WATCHWINDOW, kWatchKind},         {CM_MEMORYWINDOW, kMemoryKind},
    {CM_REGISTERWINDOW, kRegisterKind},   {CM_STACKWINDOW, kStackKind},
    {CM_LOCALWINDOW, kLocalKind},         {CM_BACKTRACEWINDOW, kBacktraceKind},
    {CM_BREAKWINDOW, kBreakKind},         {CM_MEMOWINDOW, kMemoKind},
    {CM_HISTORYWINDOW, kHistoryKind},     {CM_COMMANDWINDOW, kCommandKind},
    {CM_CODEWINDOW, kCodeKind},           {CM_CODE1WINDOW, kCode1Kind},
};
// clang-format on

// The target stopped and the command task idle: run keys may go.
bool ReadyToRun() { return !ui::Core().TargetRunning() && !(ui::Core().State() & 8); }

// The run commands also wait while an inspect window is open.
bool ReadyToGo() { return ReadyToRun() && !(ui::WindowTable[kInspectKind] && ui::WindowTable[kInspectKind]->Handle()); }

// True for either of the two code panes. CeCodeWindowRun adds this test to the run test, so Come
// and Breakpoint are greyed while, say, the memory window is active.
bool CodeWindowActive() { return ui::ActiveKind == kCodeKind || ui::ActiveKind == kCode1Kind; }

}  // namespace

// The run handlers only post a key to the command task and return; none of them tests the target's
// state. That test sits in the enablers below, so a new caller of these handlers has to check
// readiness itself.
void TMDIApp::CmGo() { ui::PostCoreKey(RunKeyGo); }
void TMDIApp::CmCome() { ui::PostCoreKey(RunKeyCome); }
void TMDIApp::CmTrace() { ui::PostCoreKey(RunKeyTrace); }
void TMDIApp::CmStep() { ui::PostCoreKey(RunKeyStep); }
void TMDIApp::CmReturn() { ui::PostCoreKey(RunKeyReturn); }
void TMDIApp::CmStop() { ui::PostCoreKey(RunKeyStop); }
void TMDIApp::CmBreakpoint() { ui::PostCoreKey(RunKeyBreak); }

void TMDIApp::CeGo(win::CommandEnabler& ce) { ce.Enable(ReadyToGo()); }
void TMDIApp::CeCodeWindowRun(win::CommandEnabler& ce) { ce.Enable(ReadyToGo() && CodeWindowActive()); }
void TMDIApp::CeStop(win::CommandEnabler& ce) {
  // Every pass of command enabling opens the heartbeat's gate.
  ui::HeartbeatGate = 1;
  // Stop is the opposite of ReadyToRun, not of ReadyToGo. With the target stopped but bit 8 of the
  // state set, Go is grey and Stop is live; with the target idle and an inspect window open, both
  // are grey.
  ce.Enable(!ReadyToRun());
}

// The break window carries out this command itself. The handler builds a WM_COMMAND by hand and
// passes it straight to that window's Find, so it works whichever window is active and does
// nothing when the table has no break window.
void TMDIApp::CmHardwareBreak() {
  if (ui::TQVWindow* breaks = ui::WindowTable[kBreakKind]) {
    win::Message command{breaks->Handle(), WM_COMMAND, CM_HARDWAREBREAK, 0};
    breaks->Find(command);
  }
}

void TMDIApp::CeHardwareBreak(win::CommandEnabler& ce) {
  ui::TQVWindow* breaks = ui::WindowTable[kBreakKind];
  // The break window's own enabler decides the state if it has one for this command. Without the
  // window, or without such an enabler, the command is greyed here.
  if (!breaks || !breaks->FindEnabler(ce)) ce.Enable(false);
}

void TMDIApp::CmWindowResize() {
  ui::ProportionalResize = ui::ProportionalResize ? 0 : 1;
  // The flags of every window kind are cleared on both turns of the switch, so neither mode starts
  // with flags left by the other.
  for (int kind = 0; kind < kWindowKinds; ++kind) ui::WindowSettingsTable()[kind].flags = 0;
}

void TMDIApp::CeWindowResize(win::CommandEnabler& ce) {
  ce.Enable(true);
  ce.SetCheck(ui::ProportionalResize == 1);
}

// Reading takes the section as a plain number, hence the casts; writing takes the enumeration
// itself. Each layout's read and save must name the same section, or a saved layout would come
// back under another command.
void TMDIApp::CmUserLayout1() { ui::ReadProjectSection(static_cast<unsigned>(ui::ProjectSection::Usr1)); }
void TMDIApp::CmUserLayout2() { ui::ReadProjectSection(static_cast<unsigned>(ui::ProjectSection::Usr2)); }
void TMDIApp::CmUserLayout3() { ui::ReadProjectSection(static_cast<unsigned>(ui::ProjectSection::Usr3)); }
void TMDIApp::CmSaveUserLayout1() { ui::WriteProjectSectionOrSay(ui::ProjectSection::Usr1); }
void TMDIApp::CmSaveUserLayout2() { ui::WriteProjectSectionOrSay(ui::ProjectSection::Usr2); }
void TMDIApp::CmSaveUserLayout3() { ui::WriteProjectSectionOrSay(ui::ProjectSection::Usr3); }

void TMDIApp::CmCodeWindow() {
  ui::ActivateWindowKind(kCodeKind);
  // Only this command also resets the selection state, and on ActiveCodeWindow, which may be null
  // and is therefore tested after the activation.
  if (ui::ActiveCodeWindow) ui::ActiveCodeWindow->SelectState = 0;
}
void TMDIApp::CmCode1Window() { ui::ActivateWindowKind(kCode1Kind); }
void TMDIApp::CmCommandWindow() { ui::ActivateWindowKind(kCommandKind); }
void TMDIApp::CmWatchWindow() { ui::ActivateWindowKind(kWatchKind); }
void TMDIApp::CmMemoryWindow() { ui::ActivateWindowKind(kMemoryKind); }
void TMDIApp::CmRegisterWindow() { ui::ActivateWindowKind(kRegisterKind); }
void TMDIApp::CmStackWindow() { ui::ActivateWindowKind(kStackKind); }
void TMDIApp::CmLocalWindow() { ui::ActivateWindowKind(kLocalKind); }
void TMDIApp::CmBackTraceWindow() { ui::ActivateWindowKind(kBacktraceKind); }
void TMDIApp::CmBreakWindow() { ui::ActivateWindowKind(kBreakKind); }
void TMDIApp::CmMemoWindow() { ui::ActivateWindowKind(kMemoKind); }
void TMDIApp::CmHistoryWindow() { ui::ActivateWindowKind(kHistoryKind); }

// A window's button is greyed while the window does not exist, and the
// history window's while the trace history is off.
void TMDIApp::CeWindowKind(win::CommandEnabler& ce) {
  // An id that is not in the table falls through the loop and leaves the enabler untouched. For
  // CM_HISTORYWINDOW with HistoryTraceOff set, off is true and the button is grey even though the
  // window is open; for the other kinds off stays false.
  for (const WindowCommand& w : kWindowCommands) {
    if (w.command != ce.Id()) continue;
    ui::TQVWindow* window = ui::WindowTable[static_cast<std::size_t>(w.kind)];
    bool off = w.kind == kHistoryKind && (HistoryFlags & HistoryTraceOff);
    ce.Enable(window && window->Handle() && !off);
  }
}

void TMDIApp::CmHelpContents() { ui::ShowHelpContext(kHelpContents); }

void TMDIApp::CmHelpKeyword() {
  WinHelpW(ui::MainFrameHandle(), win::Widen(ui::HelpPath).c_str(), HELP_PARTIALKEY, reinterpret_cast<ULONG_PTR>(L""));
}

void TMDIApp::CmHelpOnHelp() {
  // The help file's path is built from the Windows directory at each call, so it follows the
  // system the program runs on.
  wchar_t windows[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  WinHelpW(ui::MainFrameHandle(), (std::wstring(windows) + L"\\winhelp.hlp").c_str(), HELP_HELPONHELP, 0);
}

void TMDIApp::CmToggleTimer() {
  // The cast relies on the kCodeKind slot holding a TCODEWindow. The timer belongs to that
  // window's handle, so without a handle there is nothing to start or stop.
  auto* code = static_cast<ui::TCODEWindow*>(ui::WindowTable[kCodeKind]);
  if (!code || !code->Handle()) return;
  if (code->TimerRunning)
    KillTimer(code->Handle(), ui::kHeartbeatTimer);
  else
    SetTimer(code->Handle(), ui::kHeartbeatTimer, ui::kHeartbeatMs, nullptr);
  // TimerRunning is the only record of whether the heartbeat timer is set, so it has to flip
  // together with the SetTimer or KillTimer above; otherwise the next toggle would go the wrong
  // way.
  code->TimerRunning = code->TimerRunning ? 0 : 1;
}

// Only a running target greys this one; unlike the run keys it ignores bit 8 of the command task's
// state.
void TMDIApp::CeEventSetup(win::CommandEnabler& ce) { ce.Enable(!ui::Core().TargetRunning()); }

void TMDIApp::CeTraceMode(win::CommandEnabler& ce) {
  ce.Enable(!(HistoryFlags & HistoryTraceOff) && !ui::Core().TargetRunning());
}

// For commands that stay in the menu but are greyed at every enabling pass; the response table
// gives it to CM_EMULATIONROM and CM_CPUSETUP.
void TMDIApp::CeNever(win::CommandEnabler& ce) { ce.Enable(false); }

void TMDIApp::CmEnvironmentSetup() {
  // Anything but OK returns before the exit flag is set, so a cancelled question changes nothing.
  if (ShowMessageBox(ui::MainFrameHandle(), win::LoadResourceString(kSetupQuestion), kSetupCaption,
                     MB_OKCANCEL | MB_ICONINFORMATION | MB_TASKMODAL) != IDOK)
    return;
  // Set before the close is asked for, because the frame's end acts on it.
  SetRunSetupOnExit(1);
  // The close asks its own question; the frame's end starts the tool.
  if (MainWindow()) MainWindow()->CloseWindow();
}

// The dialogs take the frame by reference, so these three commands need a main window to exist;
// CmExit, by contrast, tests for it.
void TMDIApp::CmOptions() { ui::RunOptionDialog(*MainWindow()); }
void TMDIApp::CmSetupColor() { ui::RunColourDialog(*MainWindow()); }
void TMDIApp::CmAbout() { ui::RunAboutDialog(*MainWindow()); }

}  // namespace melotax
