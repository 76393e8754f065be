/*
 * Connects the Windows dialog procedure to the response tables. Both ways of creating a dialog
 * pass the object as the creation parameter; WM_INITDIALOG binds it to the handle, later messages
 * look it up by that handle, and WM_NCDESTROY unbinds it.
 */
#include "ui/framework/dialog.h"

#include "ui/framework/application.h"
#include "ui/framework/text_codec.h"

namespace melotax::win {

const ResponseTable<Dialog>& Dialog::Responses() {
  static const auto table =
      ResponseTable<Dialog>().OnCommand(IDOK, &Dialog::OkCommand).OnCommand(IDCANCEL, &Dialog::CancelCommand);
  return table;
}

INT_PTR Dialog::Execute() {
  HWND owner = Parent() ? Parent()->Handle() : nullptr;
  return DialogBoxParamW(Application::Instance(), MAKEINTRESOURCEW(templateId_), owner, &Dialog::Procedure,
                         reinterpret_cast<LPARAM>(this));
}

bool Dialog::CreateModeless() {
  HWND owner = Parent() ? Parent()->Handle() : nullptr;
  return CreateDialogParamW(Application::Instance(), MAKEINTRESOURCEW(templateId_), owner, &Dialog::Procedure,
                            reinterpret_cast<LPARAM>(this)) != nullptr;
}

INT_PTR CALLBACK Dialog::Procedure(HWND h, UINT id, WPARAM w, LPARAM l) {
  if (id == WM_INITDIALOG) {
    auto* self = reinterpret_cast<Dialog*>(l);
    self->Bind(h);
    return self->InitDialog() ? TRUE : FALSE;
  }
  auto* self = dynamic_cast<Dialog*>(Window::FromHandle(h));
  // Messages sent before WM_INITDIALOG, such as WM_SETFONT, find no bound object and take the
  // default course.
  if (!self) return FALSE;
  if (id == WM_NCDESTROY) {
    self->Unbind();
    return FALSE;
  }
  // Buttons send WM_COMMAND with their handle; their clicks are commands all
  // the same (an edit's or a list's notifications stay messages).
  const bool click = id == WM_COMMAND && HIWORD(w) == BN_CLICKED && l != 0 &&
                     (SendMessageW(reinterpret_cast<HWND>(l), WM_GETDLGCODE, 0, 0) & DLGC_BUTTON);
  // BN_CLICKED is 0, a code other controls use as well, hence the DLGC_BUTTON test. A click on
  // button 1 arrives here as wParam 1 (IDOK) with lParam 0.
  Message m{h, id, click ? LOWORD(w) : w, click ? 0 : l};
  if (!self->Find(m)) return FALSE;
  // A dialog procedure's return value only says whether the message was handled, so the real
  // result travels in this slot.
  SetWindowLongPtrW(h, DWLP_MSGRESULT, m.result);
  return TRUE;
}

bool Dialog::Find(Message& m) { return Responses().Dispatch(*this, m) || Window::Find(m); }

// Nothing to do here: when Procedure answers FALSE, the system's dialog handling supplies the
// default.
LRESULT Dialog::DefaultProcessing(Message&) { return 0; }

std::string Dialog::ItemText(int id) const {
  // Text longer than 1022 characters is cut.
  wchar_t buffer[1024] = {};
  GetDlgItemTextW(Handle(), id, buffer, 1023);
  return Narrow(buffer);
}

void Dialog::SetItemText(int id, const std::string& cp932) const {
  SetDlgItemTextW(Handle(), id, Widen(cp932).c_str());
}

}  // namespace melotax::win
