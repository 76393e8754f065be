// The GUI's side of the task's requests.
#include <string>

#include "ui/app/message_box.h"
#include "ui/console/code_window.h"
#include "ui/console/text_screen_window.h"
#include "ui/dialogs/command_history_dialog.h"
#include "ui/dialogs/option_dialog.h"
#include "ui/dialogs/source_file_dialog.h"
#include "ui/frame/frame_state.h"
#include "ui/frame/main_frame.h"
#include "ui/frame/project_layout.h"
#include "ui/framework/clipboard.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/strings.h"
#include "ui/windows/history_window.h"
#include "ui/windows/inspect_window.h"
#include "ui/windows/memory_window.h"
#include "ui/windows/window_table.h"

namespace melotax::ui {

namespace {

TMainWindow* CommandWindow() { return static_cast<TMainWindow*>(WindowTable[kCommandKind]); }

TMainWindow* PaneWindow(int pane) {
  TMainWindow* w = pane == kCommandPane ? CommandWindow() : ActiveCodeWindow;
  return w && w->Handle() ? w : nullptr;
}

// The task's error box; when the user chose to end there, the frame closes.
void ShowTaskMessage(CommandCore& core) {
  core.PresentErrorBox();
  if ((ExitFlag & ExitClosing) && MainFrame) MainFrame->CloseWindow();
}

// The other code window of a code window (none for a layout without it).
TMainWindow* TwinOf(const TMainWindow* w) {
  if (!w) return nullptr;
  auto* twin = static_cast<TMainWindow*>(WindowTable[w->Kind == kCodeKind ? kCode1Kind : kCodeKind]);
  return twin && twin != w && twin->Handle() ? twin : nullptr;
}

// The twin becomes the live code window, brought to the top when the keys
// were in the code window.
void ActivateTwin(TMainWindow& window) {
  TMainWindow* twin = TwinOf(ActiveCodeWindow);
  if (!twin) return;
  if (FocusWindowHandle && FocusWindowHandle == ActiveCodeWindow->Handle()) {
    twin->BringToTop();
    window.SelectState = 0;
    window.ShowCaretState(true);
  } else {
    static_cast<TCODEWindow*>(twin)->MakeActive();
  }
}

// Whether the twin is to show the stop (the live window's minimised state
// and locks decide).
std::uint32_t TwinDecision(const CommandCore& core) {
  auto* live = static_cast<TCODEWindow*>(ActiveCodeWindow);
  return live && live->HandsOverTo(core.RequestWord(0) != 0, core.RequestWord(1), core.RequestWord(2)) ? 1 : 0;
}

// The task's inspect: a list window's evaluate names the place of the window
// in the MDI client; the code window's gives its cursor cell.
void OpenInspectFromTask(const CommandCore& core) {
  const GuiRequestParams& p = GuiRequest.params;
  if (!p.exprText) return;
  POINT at{static_cast<LONG>(core.RequestWord(0)), static_cast<LONG>(core.RequestWord(1))};
  if (KeyEvent.keyCode != CoreEvaluate) {
    if (!ActiveCodeWindow || ActiveCodeWindow->IsIconic()) return;
    at = {at.x * ActiveCodeWindow->CellWidth(), at.y * ActiveCodeWindow->CellHeight()};
    MapWindowPoints(ActiveCodeWindow->Handle(), ActiveCodeWindow->Client().Handle(), &at, 1);
  }
  OpenInspectWindow(at, p.optionText ? p.optionText : "", p.exprText);
}

// A new watch: the watch window takes its lines and comes to the front (a
// few ticks later it gives the front back to the window that had it).
void RefreshWatchAndActivate() {
  DelayedActivation = static_cast<std::uint16_t>(ActiveKind + 1);
  if (TSubWindow* watch = ListWindowOfKind(kWatchKind)) watch->ResetLines(1);
  if (ActiveKind == kWatchKind)
    DelayedActivation = 0;
  else
    ActivateWindowKind(kWatchKind);
}

}  // namespace

void RefreshDataWindows() {
  if (!WindowsCreated) return;
  // Data windows (kinds 0 to 6) reload their lines; the minimised ones wait.
  for (int kind = kWatchKind; kind <= kBreakKind; ++kind)
    if (TQVWindow* w = WindowTable[kind]; w && w->Handle() && !w->IsIconic()) w->Refresh();
}

void RepaintDirtyWindows() {
  CommandCore& core = Core();
  for (int pane : {kCommandPane, kCodePane}) {
    TMainWindow* w = PaneWindow(pane);
    if (w && !w->IsIconic() && (core.DirtyRect(pane).bottom || core.RequestCode() == GuiRequestCode::ScrollPane))
      w->RepaintDirty(pane);
  }
}

void DispatchGuiRequest(TMainWindow& window) {
  CommandCore& core = Core();
  RepaintDirtyWindows();
  switch (core.RequestCode()) {
    case GuiRequestCode::FindText:
      if (TMainWindow* w = ActiveKind == kCommandKind ? CommandWindow() : ActiveCodeWindow) w->FindForCore();
      break;
    case GuiRequestCode::RefreshDataWindows:
      RefreshDataWindows();
      break;
    case GuiRequestCode::ActivateTwinCode:
      ActivateTwin(window);
      break;
    case GuiRequestCode::AskCodeTakeover:
      core.SetRequestWord(3, TwinDecision(core));
      break;
    case GuiRequestCode::ErrorBox:
      ShowTaskMessage(core);
      break;
    case GuiRequestCode::FunctionKeyBar:
      if (ActiveKind >= kCommandKind)
        StatusHintKind = static_cast<std::uint16_t>((core.RequestWord(0) + kCommandKind) | kHintRequest);
      break;
    case GuiRequestCode::Help:
      ShowHelpContext(core.RequestWord(0));
      break;
    case GuiRequestCode::CopyPage:
      if (TMainWindow* w = ActiveKind == kCommandKind ? CommandWindow() : ActiveCodeWindow) w->CmPageCopy();
      break;
    case GuiRequestCode::NextWindow:
      NextWindowKind(core.RequestWord(0) != 0);
      break;
    case GuiRequestCode::SetClipboard:
      win::PutTextOnClipboard(window.Handle(), core.MessageText() ? core.MessageText() : "");
      break;
    case GuiRequestCode::ToggleMaximize:
      ToggleMaximize();
      break;
    case GuiRequestCode::UnlockCodeWindows:
      // A new program: no lock holds, and the twin shows nothing of the old one.
      for (int kind : {kCodeKind, kCode1Kind})
        if (auto* code = static_cast<TCODEWindow*>(WindowTable[static_cast<std::size_t>(kind)]); code && code->Handle())
          code->Unlock();
      if (TMainWindow* twin = TwinOf(ActiveCodeWindow)) {
        static_cast<TCODEWindow*>(twin)->ForgetView();
        twin->InvalidateAll();
      }
      break;
    case GuiRequestCode::SetScrollThumb:
      if (TMainWindow* w = PaneWindow(core.RequestWord(0) ? kCommandPane : kCodePane))
        SetScrollPos(w->Handle(), SB_VERT, static_cast<int>(core.RequestWord(1)), TRUE);
      break;
    case GuiRequestCode::ActivateWindowKind:
      if (core.RequestWord(0) != ActiveKind && core.RequestWord(0) < kWindowKinds)
        ActivateWindowKind(static_cast<int>(core.RequestWord(0)));
      if (core.RequestWord(0) == kMemoryKind)
        if (auto* memory = dynamic_cast<TMemoryWindow*>(ListWindowOfKind(kMemoryKind)))
          memory->SetAddress(core.RequestWord(1), 0);
      break;
    case GuiRequestCode::RefreshBreakWindow:
      if (TSubWindow* breaks = ListWindowOfKind(kBreakKind)) breaks->ResetLines(1);
      break;
    case GuiRequestCode::OpenInspect:
      OpenInspectFromTask(core);
      break;
    case GuiRequestCode::RefreshWatch:
      RefreshWatchAndActivate();
      break;
    case GuiRequestCode::SelectSourceFile:
      RunSourceFileDialog(window);
      break;
    case GuiRequestCode::HistoryDialog:
      if (TMainWindow* w = CommandWindow()) RunCommandHistoryDialog(*w);
      break;
    case GuiRequestCode::OptionsDialog:
      if (MainFrame) RunOptionDialog(*MainFrame);
      break;
    case GuiRequestCode::GoToLineDialog:
      if (ActiveCodeWindow) ActiveCodeWindow->CmJumpToLine();
      break;
    case GuiRequestCode::CloseFrame:
      core.ClearRequest();
      if (MainFrame) MainFrame->CloseWindow();
      break;
    case GuiRequestCode::ReloadLayout:
      core.ClearRequest();
      ReadProjectSection(kLayoutRead | static_cast<unsigned>(ProjectSection::Sys));
      break;
    case GuiRequestCode::ScrollPane:  // scrolled by RepaintDirtyWindows
    case GuiRequestCode::None:
      break;
    // Served by the window that owns them: the command window's paste and the
    // code window's PC position command.
    case GuiRequestCode::Paste:
    case GuiRequestCode::ShowPc:
      break;
    case GuiRequestCode::RefreshHistory:
      RefreshHistoryWindow();
      break;
  }
  core.ClearRequest();
}

}  // namespace melotax::ui
