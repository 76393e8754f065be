/*
 * Subclasses a list box so that certain Ctrl letters act as paging keys. The key is exchanged
 * while the dialog manager asks for the dialog code, and then travels on as if it had been typed.
 */
#include "ui/dialogs/qv_list_box.h"

#include <commctrl.h>

namespace melotax::ui {

namespace {

constexpr UINT_PTR kSubclassId = 0x5156;
// Reference data: the delete command in the low half, the flag that the
// list edits above it.
constexpr DWORD_PTR kEditing = 0x10000;

struct KeyMap {
  WPARAM key, becomes;
  bool editingOnly;
};
constexpr KeyMap kCtrlKeys[] = {
    {'C', VK_NEXT, false}, {'E', VK_UP, false}, {'R', VK_PRIOR, false}, {'X', VK_DOWN, false}, {'G', VK_DELETE, true},
};

LRESULT CALLBACK ListProcedure(HWND list, UINT id, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
  const bool editing = (data & kEditing) != 0;
  if (id == WM_GETDLGCODE && l != 0) {
    // With WM_GETDLGCODE the parameter points at the message being processed, so a change here
    // alters the key that is delivered.
    auto* message = reinterpret_cast<MSG*>(l);
    if (message->message == WM_KEYDOWN && GetKeyState(VK_CONTROL) < 0)
      for (const KeyMap& k : kCtrlKeys)
        if (k.key == message->wParam && (editing || !k.editingOnly)) message->wParam = k.becomes;
  }
  if (id == WM_NCDESTROY) RemoveWindowSubclass(list, &ListProcedure, kSubclassId);
  if (id == WM_KEYDOWN && w == VK_DELETE && editing) {
    // Ctrl+G ends here too, as it has become Delete by now.
    SendMessageW(GetParent(list), WM_COMMAND, LOWORD(data), 0);
    return 0;
  }
  return DefSubclassProc(list, id, w, l);
}

}  // namespace

void MakeQvListBox(HWND list) { SetWindowSubclass(list, &ListProcedure, kSubclassId, 0); }

void MakeEditingListBox(HWND list, int deleteCommand) {
  // For delete command 105 the reference data is 0x10069.
  SetWindowSubclass(list, &ListProcedure, kSubclassId, kEditing | static_cast<DWORD_PTR>(deleteCommand & 0xFFFF));
}

}  // namespace melotax::ui
