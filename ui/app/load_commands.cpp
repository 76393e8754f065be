// The File menu's load and reload: the open dialog, and the load run through
// the command task's load command on the window side's own stack.
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <string>

#include "kernel/services/error_report.h"
#include "kernel/task/core_call.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"
#include "resources/resource_ids.h"
#include "symbols/bindings/load_binding.h"
#include "symbols/readers/load_command.h"
#include "ui/app/mdi_app.h"
#include "ui/app/message_box.h"
#include "ui/console/code_window.h"
#include "ui/console/text_screen_window.h"
#include "ui/dialogs/center_on_frame.h"
#include "ui/frame/frame_state.h"
#include "ui/framework/strings.h"
#include "ui/framework/text_codec.h"
#include "ui/ide/ide_link.h"
#include "ui/project/project_file.h"
#include "ui/windows/sub_window.h"
#include "ui/windows/window_table.h"

namespace melotax {

namespace {

constexpr UINT kProgramFilter = 900;
constexpr UINT kElfProgramFilter = 901;
constexpr UINT kLoadErrorCaption = 1018;
constexpr std::uint16_t kToolchainElfDefault = 6;
constexpr std::size_t kFilterMax = 255;
constexpr std::size_t kErrorTextMax = 1024;

// A load progress dialog is open: a second load must wait for it.
bool LoadUnderWay() { return TransferProgressDisplay().InDialog(); }

bool ReadyToLoad() { return !ui::Core().TargetRunning() && !(ui::Core().State() & 8); }

// The load's error as its box shows it: without one leading line feed and
// the blanks after it.
std::string LoadErrorText(std::uint16_t word) {
  std::string text = DescribeErrorWord(word).text;
  if (text.size() > kErrorTextMax) text.resize(kErrorTextMax);
  if (!text.empty() && text.front() == '\n') text.erase(0, 1);
  text.erase(0, std::min(text.size(), text.find_first_not_of(' ')));
  return text;
}

// The file dialog stands centred over the frame once it is laid out.
UINT_PTR CALLBACK CentreFileDialog(HWND child, UINT message, WPARAM, LPARAM lParam) {
  if (message == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lParam)->code == CDN_INITDONE)
    ui::CenterWindowOnFrame(GetParent(child));
  return 0;
}

// The code windows let go of the old program's locks and views, the data
// windows read again (the break window even while minimised: the load may
// have emptied its table) and the task sends the panes' scroll positions anew.
void RefreshAfterLoad() {
  for (int kind : {kCodeKind, kCode1Kind})
    if (auto* code = static_cast<ui::TCODEWindow*>(ui::WindowTable[static_cast<std::size_t>(kind)])) {
      code->Unlock();
      if (code != ui::ActiveCodeWindow) code->ForgetView();
    }
  ui::RefreshDataWindows();
  if (ui::TSubWindow* breaks = ui::ListWindowOfKind(kBreakKind)) breaks->ResetLines(1);
  ui::PostCoreKey(CoreResendScrollPos);
  for (int kind : {kCodeKind, kCode1Kind})
    if (ui::TQVWindow* code = ui::WindowTable[static_cast<std::size_t>(kind)]; code && code->Handle())
      code->InvalidateAll();
}

}  // namespace

void TMDIApp::LoadProgram(const std::string& file, bool codeOnly) {
  const std::string text = (codeOnly ? "LP " : "L ") + file;
  HCURSOR previous = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  // A load that went through may leave a notice (the system-call entry it
  // registered): the status line shows it, as after an L typed; only a
  // failed load has a load error box.
  const bool failed = RunCoreCall(text.c_str(), CoreCallKind::LoadProgram) != 0;
  if (failed && ErrorWord != 0 && !(ErrorWord & ErrorWordHint)) {
    const std::string message = LoadErrorText(ErrorWord);
    ErrorWord = 0;
    ShowMessageBox(ui::MainFrameHandle(), message, win::LoadResourceString(kLoadErrorCaption),
                   MB_ICONEXCLAMATION | MB_TASKMODAL);
    TransferProgressDisplay().Close(true);
  }
  RefreshAfterLoad();
  SetCursor(previous);
}

void TMDIApp::CmLoad() {
  if (LoadUnderWay()) return;
  // An inspect window shows a value of the program about to go.
  ui::CloseInspectWindow();
  std::string filter =
      win::LoadResourceString(ToolchainKind == kToolchainElfDefault ? kElfProgramFilter : kProgramFilter);
  if (filter.size() > kFilterMax) filter.resize(kFilterMax);
  LoadDialogData.filter = filter;
  LoadDialogData.fileName.clear();
  if (!ui::LoadDirectory.empty()) LoadDialogData.initialDirectory = ui::LoadDirectory;

  std::wstring wideFilter = win::Widen(LoadDialogData.filter);
  for (wchar_t& c : wideFilter)
    if (c == L'|') c = L'\0';
  wideFilter.push_back(L'\0');
  std::wstring directory = win::Widen(LoadDialogData.initialDirectory);
  wchar_t name[MAX_PATH] = {};
  OPENFILENAMEW data{};
  data.lStructSize = sizeof data;
  data.hwndOwner = ui::MainFrameHandle();
  data.lpstrFilter = wideFilter.c_str();
  data.lpstrFile = name;
  data.nMaxFile = MAX_PATH;
  data.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
  data.Flags = (LoadDialogData.flags & ~OFN_SHOWHELP) | OFN_LONGNAMES | OFN_EXPLORER | OFN_ENABLEHOOK;
  data.lpfnHook = CentreFileDialog;
  // The dialog may change folders; the project file and relative names stay
  // where they were.
  wchar_t current[MAX_PATH] = {};
  GetCurrentDirectoryW(MAX_PATH, current);
  const bool chosen = GetOpenFileNameW(&data) != 0;
  SetCurrentDirectoryW(current);
  if (!chosen) return;
  LoadDialogData.fileName = win::Narrow(name);
  LoadProgram(LoadDialogData.fileName, false);
  // A whole program's load does not tell the IDE itself (a load of the code
  // alone does).
  ui::NotifyIdeStatus(LoadCommand::kIdeStatusCodeLoad);
}

void TMDIApp::CeLoad(win::CommandEnabler& ce) { ce.Enable(ReadyToLoad()); }

void TMDIApp::CmReload() {
  if (LoadUnderWay()) return;
  ui::CloseInspectWindow();
  LoadProgram(ProgramFile, true);
}

void TMDIApp::CeReload(win::CommandEnabler& ce) { ce.Enable(ReadyToLoad() && !ProgramFile.empty()); }

}  // namespace melotax
