/*
 * Supplies what dialogs with remembered fields share: centring, the help button, and moving texts
 * between combo boxes and their histories. A history is the lasting copy; LoadCombo rebuilds the
 * control from it.
 */
#include "ui/dialogs/history_dialog.h"

#include "kernel/services/byte_primitives.h"
#include "ui/dialogs/center_on_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/framework/text_codec.h"

namespace melotax::ui {

bool HistoryDialog::Find(win::Message& m) {
  // Handled ahead of the base class, so the help button is never taken for another command.
  if (m.id == WM_COMMAND && LOWORD(m.wParam) == kHelpButton && HIWORD(m.wParam) == BN_CLICKED) {
    ShowHelpContext(helpContext_);
    return true;
  }
  return Dialog::Find(m);
}

bool HistoryDialog::InitDialog() {
  CenterWindowOnFrame(Handle());
  return true;
}

void HistoryDialog::LoadCombo(int id, const ComboHistory& history) const {
  HWND combo = GetDlgItem(Handle(), id);
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& text : history.texts)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::Widen(text).c_str()));
  // Without a selection the field is left as the reset made it.
  if (const std::string* current = history.Selected()) SetItemText(id, *current);
}

std::string HistoryDialog::AddComboHistory(int id, ComboHistory& history) const {
  // The qualifier is needed, as this method hides the free function of the same name. The list is
  // then reloaded because the new entry changes its order, and the field shows the text as kept,
  // which may be shorter than typed.
  const std::string text = ui::AddComboHistory(history, ItemText(id));
  LoadCombo(id, history);
  SetItemText(id, text);
  return text;
}

void HistoryDialog::LimitText(int id, std::size_t chars) const {
  HWND control = GetDlgItem(Handle(), id);
  wchar_t kind[16] = {};
  GetClassNameW(control, kind, 15);
  // Combo boxes and edit controls take different limit messages, so the window class decides which
  // is sent.
  const UINT message = std::wstring(kind) == L"ComboBox" ? CB_LIMITTEXT : EM_LIMITTEXT;
  SendMessageW(control, message, chars, 0);
}

std::string HistoryDialog::FieldText(int id, std::size_t chars) const {
  const std::string text = ItemText(id);
  // Cut at a character boundary: a double-byte character stays whole.
  std::size_t end = 0;
  while (end < text.size()) {
    // With a limit of 3 and two double-byte characters, end moves to 2; the next step would reach
    // 4, so two bytes are returned.
    const std::size_t next = end + (IsLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1);
    if (next > chars) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace melotax::ui
