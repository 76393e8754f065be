// The Settings menu's font command: the choose-font dialog for the active
// window, and the chosen font applied to it.
#include <windows.h>

#include <commdlg.h>

#include "kernel/task/window_kinds.h"
#include "ui/app/mdi_app.h"
#include "ui/dialogs/center_on_frame.h"
#include "ui/frame/frame_state.h"
#include "ui/windows/qv_window.h"
#include "ui/windows/window_settings.h"
#include "ui/windows/window_table.h"

namespace melotax {

namespace {

// The z-order of the window just below the top one.
constexpr std::uint8_t kSecondFromTop = 11;

UINT_PTR CALLBACK CentreFontDialog(HWND dialog, UINT message, WPARAM, LPARAM) {
  if (message == WM_INITDIALOG) ui::CenterWindowOnFrame(dialog);
  return 0;
}

// The window's font as the dialog starts from it: the size of its
// characters (without the internal leading) and their average width.
LOGFONTW CurrentFont(const ui::TQVWindow& window) {
  LOGFONTW font{};
  GetObjectW(window.FontHandle(), sizeof font, &font);
  HDC display = CreateICW(L"DISPLAY", nullptr, nullptr, nullptr);
  HGDIOBJ previous = SelectObject(display, window.FontHandle());
  TEXTMETRICW metrics{};
  GetTextMetricsW(display, &metrics);
  SelectObject(display, previous);
  DeleteDC(display);
  // A negative height names the character height, as the dialog shows sizes.
  font.lfHeight = -(metrics.tmHeight - metrics.tmInternalLeading);
  font.lfWidth = metrics.tmAveCharWidth;
  return font;
}

// The window of a kind, when it is open.
ui::TQVWindow* OpenWindow(int kind) {
  ui::TQVWindow* window = ui::WindowTable[static_cast<std::size_t>(kind)];
  return window && window->Handle() ? window : nullptr;
}

}  // namespace

void TMDIApp::CmFont() {
  const int kind = ui::ActiveKind;
  ui::TQVWindow* window = OpenWindow(kind);
  if (!window) return;
  LOGFONTW font = CurrentFont(*window);
  CHOOSEFONTW data{};
  data.lStructSize = sizeof data;
  data.hwndOwner = ui::MainFrameHandle();
  data.lpLogFont = &font;
  data.Flags = CF_SCREENFONTS | CF_FIXEDPITCHONLY | CF_INITTOLOGFONTSTRUCT | CF_SHOWHELP | CF_ENABLEHOOK;
  data.lpfnHook = CentreFontDialog;
  if (!ChooseFontW(&data)) return;
  window->SetFont(font);
  if (kind != kMemoKind && kind < kCommandKind) return;
  // The text windows' new size must not leave them under the list windows:
  // the window that stood below it comes up first, then it on top.
  int below = kCode1Kind;
  for (int k = kWatchKind; k <= kCodeKind; ++k)
    if (ui::WindowSettingsTable()[static_cast<std::size_t>(k)].zOrder == kSecondFromTop) {
      below = k;
      break;
    }
  if (ui::TQVWindow* second = OpenWindow(below)) second->BringToTop();
  window->BringToTop();
  window->SelectState = 0;
}

}  // namespace melotax
