/*
 * Shows load progress while the loader holds the thread: every step dispatches the waiting window
 * messages itself, since the program's own loop does not run meanwhile. The calls go Open,
 * SetPercent as the load advances, then Close. Esc on the subclassed bar or Cancel sets
 * cancelled_, which the loader learns from SetPercent's answer. Close posts WM_CLOSE, and EvClose
 * then undoes what Open and InitDialog set up.
 */
#include "ui/dialogs/load_progress_dialog.h"

#include <commctrl.h>

#include <cstdio>

#include "resources/resource_ids.h"
#include "ui/dialogs/center_on_frame.h"
#include "ui/frame/frame_state.h"
#include "ui/framework/frame_window.h"

namespace melotax::ui {

namespace {

constexpr DWORD kCloseMs = 500;  // messages are dispatched this long after the close
constexpr int kPercentRange = 100;

}  // namespace

TLoadProgressDialog::TLoadProgressDialog() : Dialog(nullptr, IDD_LOADPROGRESS) {}

const win::ResponseTable<TLoadProgressDialog>& TLoadProgressDialog::Responses() {
  static const auto table = win::ResponseTable<TLoadProgressDialog>()
                                .On(WM_NCHITTEST, &TLoadProgressDialog::EvNcHitTest)
                                .On(WM_CLOSE, &TLoadProgressDialog::EvClose);
  return table;
}

bool TLoadProgressDialog::Find(win::Message& m) { return Responses().Dispatch(*this, m) || Dialog::Find(m); }

HWND TLoadProgressDialog::Bar() const { return GetDlgItem(Handle(), IDC_PROGRESSBAR); }

bool TLoadProgressDialog::Open(std::string_view title) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  // The one dialog object serves every load, so a cancel from the last one must not stop this one.
  cancelled_ = false;
  SetParentWindow(MainFrame);
  if (!CreateModeless()) return false;
  // The frame is disabled only after the dialog exists; a failed creation returns with the frame
  // still taking input.
  owner_ = MainFrameHandle();
  if (owner_) EnableWindow(owner_, FALSE);
  SetCaption(std::string(title));
  SendMessageW(Bar(), PBM_SETRANGE32, 0, kPercentRange);
  DispatchPending();
  SendMessageW(Bar(), PBM_SETSTEP, 1, 0);
  DispatchPending();
  Show(SW_SHOW);
  UpdateWindow(Handle());
  return true;
}

bool TLoadProgressDialog::InitDialog() {
  // The bar's former procedure is kept, both to forward messages to and to put back in EvClose.
  barProcedure_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Bar(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BarProcedure)));
  CenterWindowOnFrame(Handle());
  SetFocus(Bar());
  return false;  // the focus is set
}

bool TLoadProgressDialog::SetPercent(int percent) {
  char text[16];
  std::snprintf(text, sizeof text, "%d %%", percent);
  SetItemText(IDC_PROGRESSTEXT, text);
  SendMessageW(Bar(), PBM_SETPOS, static_cast<WPARAM>(percent), 0);
  // Dispatching comes before the answer, so an Esc waiting in the queue already counts in this
  // call.
  DispatchPending();
  return cancelled_;
}

void TLoadProgressDialog::Close() {
  if (!Handle()) return;
  // Posted, not sent: the dialog is destroyed by the dispatching below.
  Post(WM_CLOSE);
  const DWORD start = GetTickCount();
  // The unsigned difference survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 it gives 32
  // ms.
  while (GetTickCount() - start < kCloseMs) {
    DispatchPending();
    Sleep(10);
  }
}

// The dialog cannot be dragged by its caption.
void TLoadProgressDialog::EvNcHitTest(win::Message& m) { m.result = HTCLIENT; }

void TLoadProgressDialog::EvClose(win::Message&) {
  if (barProcedure_) SetWindowLongPtrW(Bar(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(barProcedure_));
  barProcedure_ = nullptr;
  // The frame is enabled before the dialog goes; otherwise Windows would activate some other
  // window.
  if (owner_) EnableWindow(owner_, TRUE);
  owner_ = nullptr;
  DestroyWindow(Handle());
}

// The bar takes every key; Esc stops the load.
LRESULT CALLBACK TLoadProgressDialog::BarProcedure(HWND bar, UINT id, WPARAM w, LPARAM l) {
  auto* self = dynamic_cast<TLoadProgressDialog*>(win::Window::FromHandle(GetParent(bar)));
  // Until InitDialog has stored the former procedure there is nothing to forward to.
  if (!self || !self->barProcedure_) return DefWindowProcW(bar, id, w, l);
  // Without this the dialog manager would take Esc for itself.
  if (id == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
  if (id == WM_KEYDOWN && w == VK_ESCAPE) {
    self->cancelled_ = true;
    return 0;
  }
  return CallWindowProcW(self->barProcedure_, bar, id, w, l);
}

void TLoadProgressDialog::DispatchPending() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the program's own loop
      return;
    }
    // The handle is tested for each message, because one of them may have destroyed the dialog.
    if (Handle() && IsDialogMessageW(Handle(), &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

TLoadProgressDialog& LoadProgressWindow() {
  static TLoadProgressDialog dialog;
  return dialog;
}

}  // namespace melotax::ui
