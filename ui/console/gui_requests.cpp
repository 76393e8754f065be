// The GUI's side of the task's requests.
#include <string>

#include "ui/app/message_box.h"
#include "ui/console/main_window.h"
#include "ui/frame/frame_state.h"
#include "ui/framework/frame_window.h"
#include "ui/framework/strings.h"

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
    case 4:
      if (TMainWindow* w = ActiveKind == kCommandKind ? CommandWindow() : ActiveCodeWindow) w->FindForCore();
      break;
    case 11: ShowTaskMessage(core); break;
    case 16:
      if (TMainWindow* w = ActiveKind == kCommandKind ? CommandWindow() : ActiveCodeWindow) w->CmPageCopy();
      break;
    case 17: NextWindowKind(core.RequestWord(0) != 0); break;
    case 19: CopyToClipboard(window.Handle(), core.MessageText()); break;
    case 20: ToggleMaximize(); break;
    case 22:
      if (TMainWindow* w = PaneWindow(core.RequestWord(0) ? kCommandPane : kCodePane))
        SetScrollPos(w->Handle(), SB_VERT, static_cast<int>(core.RequestWord(1)), TRUE);
      break;
    case 100:
      core.ClearRequest();
      if (MainFrame) MainFrame->CloseWindow();
      break;
    default:
      // Requests served by windows this program does not have yet are dropped.
      break;
  }
  core.ClearRequest();
}

}  // namespace melotax::ui
