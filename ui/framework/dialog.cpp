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
  if (!self) return FALSE;
  if (id == WM_NCDESTROY) {
    self->Unbind();
    return FALSE;
  }
  Message m{h, id, w, l};
  if (!self->Find(m)) return FALSE;
  SetWindowLongPtrW(h, DWLP_MSGRESULT, m.result);
  return TRUE;
}

bool Dialog::Find(Message& m) {
  // Buttons send WM_COMMAND with their handle; they are commands all the same.
  if (m.id == WM_COMMAND && HIWORD(m.wParam) == BN_CLICKED) {
    Message command{m.window, WM_COMMAND, LOWORD(m.wParam), 0};
    return Responses().Dispatch(*this, command) || Window::Find(m);
  }
  return Window::Find(m);
}

LRESULT Dialog::DefaultProcessing(Message&) { return 0; }

std::string Dialog::ItemText(int id) const {
  wchar_t buffer[1024] = {};
  GetDlgItemTextW(Handle(), id, buffer, 1023);
  return Narrow(buffer);
}

void Dialog::SetItemText(int id, const std::string& cp932) const {
  SetDlgItemTextW(Handle(), id, Widen(cp932).c_str());
}

}  // namespace melotax::win
