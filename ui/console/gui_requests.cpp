// The GUI's side of the task's requests.
#include <string>

#include "ui/app/message_box.h"
#include "ui/console/text_screen_window.h"
#include "ui/frame/frame_state.h"
#include "ui/frame/main_frame.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/strings.h"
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

void CopyToClipboard(HWND owner, const char* text) {
  std::string copy = text ? text : "";
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, copy.size() + 1);
  if (!block) return;
  copy.copy(static_cast<char*>(GlobalLock(block)), copy.size());
  GlobalUnlock(block);
  if (OpenClipboard(owner)) {
    EmptyClipboard();
    if (!SetClipboardData(CF_TEXT, block)) GlobalFree(block);
    CloseClipboard();
  } else {
    GlobalFree(block);
  }
}

// The other code window of a code window (none for a layout without it).
TMainWindow* TwinOf(const TMainWindow* w) {
  if (!w) return nullptr;
  auto* twin = static_cast<TMainWindow*>(WindowTable[w->Kind == kCodeKind ? kCode1Kind : kCodeKind]);
  return twin && twin != w && twin->Handle() ? twin : nullptr;
}

// The twin takes the live code pane: it gets the pane's size and the task's
// keys; both repaint (the one given up shows its background until it is
// live again).
void MakeCodeWindowActive(TMainWindow& w) {
  if (ActiveCodeWindow == &w) return;
  TMainWindow* previous = ActiveCodeWindow;
  ActiveCodeWindow = &w;
  Core().SetPaneSize(w.Kind, w.Columns, w.Rows);
  Core().SetKeyWindowKind(w.Kind);
  w.InvalidateAll();
  if (previous) previous->InvalidateAll();
}

// Request 8: the twin becomes the live code window, brought to the top when
// the keys were in the code window.
void ActivateTwin(TMainWindow& window) {
  TMainWindow* twin = TwinOf(ActiveCodeWindow);
  if (!twin) return;
  if (FocusWindowHandle && FocusWindowHandle == ActiveCodeWindow->Handle()) {
    twin->BringToTop();
    window.SelectState = 0;
    window.ShowCaretState(true);
  } else {
    MakeCodeWindowActive(*twin);
  }
}

// Request 9: whether the twin is to show the stop. The code windows have no
// locks yet, so a position moves to the twin only when the live window is
// minimised and the twin is not.
std::uint32_t TwinDecision() {
  TMainWindow* twin = TwinOf(ActiveCodeWindow);
  if (!twin || twin->IsIconic()) return 0;
  return ActiveCodeWindow->IsIconic() ? 1 : 0;
}

// Data windows (kinds 0 to 6) reload their lines; the minimised ones wait.
void RefreshDataWindows() {
  if (!WindowsCreated) return;
  for (int kind = kWatchKind; kind <= kBreakKind; ++kind)
    if (TQVWindow* w = WindowTable[kind]; w && w->Handle() && !w->IsIconic()) w->Refresh();
}

}  // namespace

void RepaintDirtyWindows() {
  CommandCore& core = Core();
  for (int pane : {kCommandPane, kCodePane}) {
    TMainWindow* w = PaneWindow(pane);
    if (w && !w->IsIconic() && (core.DirtyRect(pane).bottom || core.RequestCode() == 5)) w->RepaintDirty(pane);
  }
}

void DispatchGuiRequest(TMainWindow& window) {
  CommandCore& core = Core();
  RepaintDirtyWindows();
  switch (core.RequestCode()) {
    case 1:
      break;  // served by the inspect window
    case 2:
      break;  // served by the module dialog
    case 4:
      if (TMainWindow* w = ActiveKind == kCommandKind ? CommandWindow() : ActiveCodeWindow) w->FindForCore();
      break;
    case 6:
      RefreshDataWindows();
      break;
    case 7:
      break;  // served by the break window (its lines reset)
    case 8:
      ActivateTwin(window);
      break;
    case 9:
      core.SetRequestWord(3, TwinDecision());
      break;
    case 10:
      break;  // served by the watch window (its lines reset, then re-activation)
    case 11:
      ShowTaskMessage(core);
      break;
    case 12:
      break;  // served by the command history dialog
    case 13:
      if (ActiveKind >= kCommandKind)
        StatusHintKind = static_cast<std::uint16_t>((core.RequestWord(0) + kCommandKind) | kHintRequest);
      break;
    case 14:
      ShowHelpContext(core.RequestWord(0));
      break;
    case 15:
      break;  // served by the command window's paste
    case 16:
      if (TMainWindow* w = ActiveKind == kCommandKind ? CommandWindow() : ActiveCodeWindow) w->CmPageCopy();
      break;
    case 17:
      NextWindowKind(core.RequestWord(0) != 0);
      break;
    case 18:
      break;  // served by the option dialog
    case 19:
      CopyToClipboard(window.Handle(), core.MessageText());
      break;
    case 20:
      ToggleMaximize();
      break;
    case 21:
      // A new program: the twin shows nothing of the old one.
      if (TMainWindow* twin = TwinOf(ActiveCodeWindow)) twin->InvalidateAll();
      break;
    case 22:
      if (TMainWindow* w = PaneWindow(core.RequestWord(0) ? kCommandPane : kCodePane))
        SetScrollPos(w->Handle(), SB_VERT, static_cast<int>(core.RequestWord(1)), TRUE);
      break;
    case 23:
      break;  // served by the code window's jump-to-line dialog
    case 24:
      break;  // served by the project file's layout reader
    case 26:
      break;  // served by the code window's PC position command
    case 27:
      break;  // served by the history window
    case 28:
      // The memory window's address (w0 1) comes with the memory window.
      if (core.RequestWord(0) != ActiveKind && core.RequestWord(0) < kWindowKinds)
        ActivateWindowKind(static_cast<int>(core.RequestWord(0)));
      break;
    case 100:
      core.ClearRequest();
      if (MainFrame) MainFrame->CloseWindow();
      break;
    default:
      // 3, 5 (scrolled by RepaintDirtyWindows), 25 and unknown codes.
      break;
  }
  core.ClearRequest();
}

}  // namespace melotax::ui
