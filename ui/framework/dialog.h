#pragma once
// Modal dialogs on resource templates. OK (1) and Cancel (2) end the dialog
// unless the derived table handles them.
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
  // Text of a control, CP932.
  std::string ItemText(int id) const;
  void SetItemText(int id, const std::string& cp932) const;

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
