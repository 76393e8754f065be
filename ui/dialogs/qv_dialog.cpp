/*
 * Gives the program's dialogs their common set-up, help and history handling, and writes a text
 * picture of the open dialog for tests. InitDialog centres the dialog, sets the text limits and
 * then calls the derived SetupDialog. Find offers each message to the derived table, the Help
 * button and the base in that order, and renews the dump after commands and vertical scrolling.
 * The dump walks the dialog's direct children and adds the entries of list and combo boxes.
 */
#include "ui/dialogs/qv_dialog.h"

#include "kernel/services/byte_primitives.h"
#include "ui/console/screen_dump.h"
#include "ui/dialogs/center_on_frame.h"
#include "ui/frame/main_frame.h"
#include "ui/framework/text_codec.h"

namespace melotax::ui {

namespace {

constexpr wchar_t kDialogDump[] = L".dialog";
// Posted at set-up: the dump again once the first control has the focus.
constexpr UINT kDumpAgain = WM_APP + 0x51;

std::wstring ClassOf(HWND control) {
  wchar_t name[32] = {};
  GetClassNameW(control, name, 31);
  return name;
}

std::string TextOf(HWND control) {
  wchar_t text[1024] = {};
  GetWindowTextW(control, text, 1023);
  return win::Narrow(text);
}

// The entries of a list or combo box: index, selected, text.
std::string EntriesOf(HWND control, bool combo) {
  const UINT count = combo ? CB_GETCOUNT : LB_GETCOUNT, length = combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN,
             get = combo ? CB_GETLBTEXT : LB_GETTEXT;
  const LRESULT n = SendMessageW(control, count, 0, 0);
  const LRESULT selected = SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
  std::string out;
  for (LRESULT i = 0; i < n; ++i) {
    // The length messages leave out the terminating null, so one more character is reserved;
    // c_str() below drops it again.
    std::wstring text(static_cast<std::size_t>(SendMessageW(control, length, i, 0)) + 1, L'\0');
    SendMessageW(control, get, i, reinterpret_cast<LPARAM>(text.data()));
    // A list box is asked entry by entry, since it may allow several selections; a combo box has
    // one at most.
    const bool on = combo ? i == selected : SendMessageW(control, LB_GETSEL, i, 0) > 0;
    out += "entry " + std::to_string(i) + " " + (on ? "1 " : "0 ") + win::Narrow(text.c_str()) + "\r\n";
  }
  return out;
}

struct DumpContext {
  HWND dialog;
  std::string out;
};

BOOL CALLBACK DumpControl(HWND control, LPARAM context) {
  auto& c = *reinterpret_cast<DumpContext*>(context);
  // EnumChildWindows also visits deeper windows, such as the edit inside a combo box; those are
  // passed over.
  if (GetParent(control) != c.dialog) return TRUE;
  const std::wstring kind = ClassOf(control);
  HWND focus = GetFocus();
  // In a combo box the focus sits in its inner edit, so a focused child counts as well.
  const bool focused = focus == control || IsChild(control, focus);
  const bool button = kind == L"Button";
  const LRESULT check = button ? SendMessageW(control, BM_GETCHECK, 0, 0) : 0;
  std::string text = kind == L"ScrollBar" ? std::to_string(GetScrollPos(control, SB_CTL)) : TextOf(control);
  // The fields are id, class, enabled, checked, focused and text: an enabled, checked button
  // without the focus reads "control 105 Button 1 1 0 " and its caption.
  c.out += "control " + std::to_string(GetDlgCtrlID(control)) + " " + win::Narrow(kind.c_str()) + " " +
           (IsWindowEnabled(control) ? "1 " : "0 ") + (check == BST_CHECKED ? "1 " : "0 ") + (focused ? "1 " : "0 ") +
           text + "\r\n";
  if (kind == L"ListBox" || kind == L"ComboBox") c.out += EntriesOf(control, kind == L"ComboBox");
  return TRUE;
}

}  // namespace

const win::ResponseTable<TDialog>& TDialog::Responses() {
  static const auto table = win::ResponseTable<TDialog>().OnCommand(kHelpButton, &TDialog::CmHelp);
  return table;
}

bool TDialog::Find(win::Message& m) {
  // The empty dump replaces the last picture once the dialog goes.
  if (m.id == WM_DESTROY) WriteTestDump(kDialogDump, "");
  if (m.id == kDumpAgain) {
    DumpForTests();
    return true;
  }
  const bool handled = DialogFind(m) || Responses().Dispatch(*this, m) || win::Dialog::Find(m);
  if (m.id == WM_COMMAND || m.id == WM_VSCROLL) DumpForTests();
  return handled;
}

bool TDialog::InitDialog() {
  CenterWindowOnFrame(Handle());
  for (HWND control = GetWindow(Handle(), GW_CHILD); control; control = GetWindow(control, GW_HWNDNEXT)) {
    const std::wstring kind = ClassOf(control);
    if (kind == L"Edit") SendMessageW(control, EM_LIMITTEXT, kFieldTextMax, 0);
    if (kind == L"ComboBox") SendMessageW(control, CB_LIMITTEXT, kFieldTextMax, 0);
  }
  // Comes after the general limits, so that a derived dialog can set its own with LimitItem.
  SetupDialog();
  DumpForTests();
  PostMessageW(Handle(), kDumpAgain, 0, 0);
  // The dialog is not shown yet: a control holding the focus was given it by
  // the set-up.
  return !IsChild(Handle(), GetFocus());
}

void TDialog::LimitItem(int id, int characters) const {
  HWND control = Item(id);
  // Edits and combo boxes take the limit through different messages, so the class decides.
  SendMessageW(control, ClassOf(control) == L"ComboBox" ? CB_LIMITTEXT : EM_LIMITTEXT, characters, 0);
}

void TDialog::LoadCombo(int id, const ComboHistory& history) const {
  HWND combo = Item(id);
  // This clears the edit as well as the list; with a negative selection the box stays blank.
  SendMessageW(combo, CB_RESETCONTENT, 0, 0);
  for (const std::string& text : history.texts)
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::Widen(text).c_str()));
  if (history.selection >= 0) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(history.selection), 0);
}

std::string TDialog::AddComboHistory(int id, ComboHistory& history) const {
  // The text must be read before LoadCombo, which empties the box.
  const std::string text = history.Add(ItemText(id));
  LoadCombo(id, history);
  return text;
}

std::string TDialog::FieldText(int id, std::size_t characters) const {
  const std::string text = ItemText(id);
  return text.substr(0, WholeCharacterPrefix(text, characters));
}

void TDialog::CmHelp() {
  // A context of 0 means the dialog has no help.
  if (helpContext_) ShowHelpContext(helpContext_);
}

void TDialog::DumpForTests() const {
  wchar_t caption[256] = {};
  GetWindowTextW(Handle(), caption, 255);
  DumpContext context{Handle(), "dialog " + win::Narrow(caption) + "\r\n"};
  // The enumeration ends before the call returns, so the local context may be passed by address.
  EnumChildWindows(Handle(), &DumpControl, reinterpret_cast<LPARAM>(&context));
  WriteTestDump(kDialogDump, context.out);
}

}  // namespace melotax::ui
