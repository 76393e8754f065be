#pragma once
#include <windows.h>

namespace melotax::win {

// One window message on its way through the response tables.
struct Message {
  HWND window;
  UINT id;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
};

// The command id of a WM_COMMAND that came from a menu, an accelerator or a bar.
inline bool IsCommand(const Message& m) { return m.id == WM_COMMAND && m.lParam == 0; }
inline UINT CommandId(const Message& m) { return LOWORD(m.wParam); }

}  // namespace melotax::win
