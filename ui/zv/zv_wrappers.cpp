/*
 * Centres a dialog over the main window, keeps it on the primary screen and settles its first
 * focus.
 */
#include "ui/zv/zv_wrappers.h"

namespace melotax {

bool CenterAndInitDialog(win::Dialog& dialog, HWND focus) {
  win::Application* app = win::Application::Current();
  HWND frame = app && app->MainWindow() ? app->MainWindow()->Handle() : nullptr;
  RECT outer{}, box{};
  if (frame) GetWindowRect(frame, &outer);
  GetWindowRect(dialog.Handle(), &box);
  int w = box.right - box.left, h = box.bottom - box.top;
  // A frame from 100 to 900 and a box 300 wide give x = 350. Without a frame `outer` is all zero,
  // x and y come out negative or zero, and the box lands at 0,0.
  int x = (outer.left + outer.right - w) / 2, y = (outer.top + outer.bottom - h) / 2;
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  x = x + w > cx ? cx - w : x;
  y = y + h > cy ? cy - h : y;
  SetWindowPos(dialog.Handle(), nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  if (focus) SetFocus(focus);
  // Follows the WM_INITDIALOG convention: false tells Windows that the focus has been set already.
  return focus == nullptr;
}

}  // namespace melotax
