/*
 * Moves a window to the middle of the main frame without changing its size, stacking order or
 * activation.
 */
#include "ui/dialogs/center_on_frame.h"

#include <algorithm>

#include "ui/frame/frame_state.h"

namespace melotax::ui {

void CenterWindowOnFrame(HWND window) {
  RECT frame{}, box{};
  if (HWND owner = MainFrameHandle()) GetWindowRect(owner, &frame);
  GetWindowRect(window, &box);
  const int width = box.right - box.left, height = box.bottom - box.top;
  // A frame from 100 to 900 and a box 300 wide give x = 350. The clamp to 0 comes last, so a box
  // larger than the screen still shows its top left corner; without a frame the box also lands at
  // 0, 0.
  const int x = std::min<int>((frame.left + frame.right - width) / 2, GetSystemMetrics(SM_CXSCREEN) - width);
  const int y = std::min<int>((frame.top + frame.bottom - height) / 2, GetSystemMetrics(SM_CYSCREEN) - height);
  SetWindowPos(window, nullptr, std::max(x, 0), std::max(y, 0), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace melotax::ui
