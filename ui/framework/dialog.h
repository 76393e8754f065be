#pragma once
// Modal dialogs on resource templates. OK (1) and Cancel (2) end the dialog
// unless the derived table handles them. A button's click reaches the tables
// as a command of its id; other control notifications as WM_COMMAND messages.
#include <string>

#include "ui/framework/window.h"

namespace melotax::win {

class Dialog : public Window {
 public:
  Dialog(Window* parent, UINT templateId) : Window(parent), templateId_(templateId) {}
  // Runs the dialog; answers the id that ended it (IDOK, IDCANCEL), -1 on failure.
  INT_PTR Execute();
  // Creates the dialog without running it (modeless); false on failure. It
  // lives until DestroyWindow; its messages come through the caller's loop.
  bool CreateModeless();
  void CloseDialog(INT_PTR result) const { EndDialog(Handle(), result); }
  bool Find(Message& m) override;
  LRESULT DefaultProcessing(Message& m) override;
  HWND Item(int id) const { return GetDlgItem(Handle(), id); }
  // Text of a control, CP932.
  std::string ItemText(int id) const;
  void SetItemText(int id, const std::string& cp932) const;
  bool IsItemChecked(int id) const { return IsDlgButtonChecked(Handle(), id) == BST_CHECKED; }
  void CheckItem(int id, bool checked) const { CheckDlgButton(Handle(), id, checked ? BST_CHECKED : BST_UNCHECKED); }
  void EnableItem(int id, bool enabled) const { EnableWindow(Item(id), enabled ? TRUE : FALSE); }
  void FocusItem(int id) const { SendMessageW(Handle(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE); }

 protected:
  // WM_INITDIALOG: set the controls up; answer false when focus was set.
  virtual bool InitDialog() { return true; }
  virtual void CmOk() { CloseDialog(IDOK); }
  virtual void CmCancel() { CloseDialog(IDCANCEL); }

 private:
  static INT_PTR CALLBACK Procedure(HWND, UINT, WPARAM, LPARAM);
  static const ResponseTable<Dialog>& Responses();
  void OkCommand() { CmOk(); }
  void CancelCommand() { CmCancel(); }
  UINT templateId_;
};

}  // namespace melotax::win
