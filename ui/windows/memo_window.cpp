/*
 * Runs the memo: an edit control inside a list-style window, with debugger keys, WordStar caret
 * keys, searching and saving added to the control's own editing. Messages reach the edit control
 * first; it handles its special keys, hands Ctrl combinations to the surrounding window and leaves
 * the rest to default processing. The edit control reaches font, row count and search flags
 * through its parent, so it must sit in a TMemoWindow. Find stores the text and direction that the
 * search uses.
 */
#include "ui/windows/memo_window.h"

#include "kernel/services/byte_primitives.h"
#include "kernel/services/settings_file.h"
#include "resources/resource_ids.h"
#include "ui/app/message_box.h"
#include "ui/console/command_core.h"
#include "ui/console/text_screen_window.h"
#include "ui/dialogs/find_dialog.h"
#include "ui/framework/strings.h"
#include "ui/framework/text_codec.h"
#include "ui/windows/memo_caret.h"

namespace melotax::ui {

namespace {

constexpr int kMemoEditId = 1;
constexpr UINT kTitleBase = 950;
constexpr std::size_t kSearchTextMax = 29;
constexpr UINT kSearchNotFound = 721;
constexpr std::uint16_t kWindowSwitchModifiers = ModCtrl | ModAlt;

enum : wchar_t {
  kCtrlB = 0x02,
  kCtrlC = 0x03,
  kCtrlD = 0x04,
  kCtrlE = 0x05,
  kCtrlF = 0x06,
  kCtrlL = 0x0C,
  kCtrlO = 0x0F,
  kCtrlQ = 0x11,
  kCtrlR = 0x12,
  kCtrlS = 0x13,
  kCtrlX = 0x18,
  kEscape = 0x1B,
};

// The edit control's lines as the caret keys see them.
class EditLines : public MemoLines {
 public:
  explicit EditLines(const win::Window& edit) : edit_(edit) {}
  int LineCount() const override { return static_cast<int>(edit_.Send(EM_GETLINECOUNT)); }
  int LineOf(int position) const override { return static_cast<int>(edit_.Send(EM_LINEFROMCHAR, position)); }
  int LineStart(int line) const override { return static_cast<int>(edit_.Send(EM_LINEINDEX, line)); }
  int LineLength(int line) const override {
    // EM_LINELENGTH takes a character position, not a line number, so the line's start is looked
    // up first.
    return static_cast<int>(edit_.Send(EM_LINELENGTH, edit_.Send(EM_LINEINDEX, line)));
  }

 private:
  // Only a reference is held, so the object must not outlive the edit control; MoveCaret uses it
  // as a temporary.
  const win::Window& edit_;
};

// Cuts a search text to at most 29 bytes, at a character boundary so that no multi-byte character
// is split.
std::string Bounded(const std::string& text) { return text.substr(0, WholeCharacterPrefix(text, kSearchTextMax)); }

}  // namespace

// --- the edit control -----------------------------------------------------------

const win::ResponseTable<TEditMemo>& TEditMemo::Responses() {
  static const auto table = win::ResponseTable<TEditMemo>()
                                .On(WM_SYSKEYDOWN, &TEditMemo::EvSysKeyDown)
                                .On(WM_KEYDOWN, &TEditMemo::EvKeyDown)
                                .On(WM_CHAR, &TEditMemo::EvChar)
                                .On(WM_SETFOCUS, &TEditMemo::EvSetFocus)
                                .On(WM_RBUTTONDOWN, &TEditMemo::EvRButtonDown)
                                .OnCommand(CM_PASTE, &TEditMemo::CmPaste, &TEditMemo::CePaste)
                                .OnCommand(CM_FIND, &TEditMemo::CmFind)
                                .OnCommand(CM_FINDNEXT, &TEditMemo::CmFindNext, &TEditMemo::CeFindNext)
                                .OnCommand(CM_FILESAVE, &TEditMemo::CmFileSave);
  return table;
}

TEditMemo::TEditMemo(const std::string& fileName) : ZvEditFile(nullptr, kMemoEditId, fileName) {}

bool TEditMemo::Find(win::Message& m) { return Responses().Dispatch(*this, m) || ZvEditFile::Find(m); }
bool TEditMemo::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || ZvEditFile::FindEnabler(ce);
}

// The cast is unchecked: call this only once the control has its parent, which must be a
// TMemoWindow.
TMemoWindow& TEditMemo::Memo() const { return static_cast<TMemoWindow&>(*Parent()); }

bool TEditMemo::CanClose() {
  // Changed text is saved without asking, and the answer is yes in either case.
  if (IsModified()) Save();
  return true;
}

void TEditMemo::EvKeyDown(win::Message& m) {
  TMemoWindow& memo = Memo();
  const UINT key = static_cast<UINT>(m.wParam);
  const std::uint16_t modifiers = GetShiftState();
  if (modifiers & ModCtrl) {
    // The window's own keys first: window switches and layouts.
    win::Message own{memo.Handle(), m.id, m.wParam, m.lParam};
    // The window gets a copy of the message that carries its own handle, so the original stays as
    // it was for the edit control.
    memo.EvKeyDown(own);
    // With both Ctrl and Alt down the key belongs to the window alone; with Ctrl only, it goes on
    // to the cases below.
    if (memo.KeyModifiers == kWindowSwitchModifiers) return;
    if (key == VK_DELETE) {
      // Ctrl+Delete empties the whole memo: WM_CLEAR removes just the selection, so everything is
      // selected first.
      SelectAll();
      Send(WM_CLEAR);
      return;
    }
  }
  switch (key) {
    case VK_F3:
      Save();
      return;
    case VK_HOME:
    // VK_CLEAR is the keypad's 5 with Num Lock off. Both keys leave the memo for the code window,
    // and are used up even when there is none.
    case VK_CLEAR:
      if (ActiveCodeWindow && ActiveCodeWindow->Handle()) ActiveCodeWindow->BringToTop();
      return;
    case VK_F1:
      ToggleMaximize();
      return;
    case VK_F2:
      NextWindowKind((modifiers & ModCtrl) != 0);
      return;
    case VK_F4:
      if (modifiers & ModCtrl)
        CmFindNext();
      else
        CmFind();
      return;
    case VK_F5:
      PostCoreKey(RunKeyGo);
      return;
    case VK_F8:
      PostCoreKey(RunKeyTrace);
      return;
    case VK_F10:
      // Only Alt alone opens the menu; F10 with other modifiers, or with none, steps.
      if (modifiers == ModAlt)
        memo.OpenContextMenu(0, POINT{0, 0});
      else
        PostCoreKey(RunKeyStep);
      return;
    default:
      m.result = DefaultProcessing(m);
  }
}

void TEditMemo::EvSysKeyDown(win::Message& m) {
  const bool ctrlAlt = (GetShiftState() & kWindowSwitchModifiers) == kWindowSwitchModifiers;
  // Windows sends F10 as a system key even without Alt, so it has to be passed on here. Alt+F4
  // goes to default processing, because EvKeyDown would take it for Find.
  if (ctrlAlt || m.wParam == VK_F10 || m.wParam == VK_F6)
    EvKeyDown(m);
  else
    m.result = DefaultProcessing(m);
}

void TEditMemo::EvChar(win::Message& m) {
  switch (static_cast<wchar_t>(m.wParam)) {
    case kCtrlB:
      NextWindowKind(true);
      return;
    case kCtrlO:
      NextWindowKind(false);
      return;
    case kCtrlF:
      CmFind();
      return;
    case kCtrlL:
      CmFindNext();
      return;
    case kCtrlQ:
      return;
    case kEscape:
      // Stops a running target; the edit control sees the key as well.
      PostCoreKey(RunKeyStop);
      break;
    case kCtrlE:
    case kCtrlX:
    case kCtrlR:
    case kCtrlC:
    case kCtrlS:
    case kCtrlD:
      // Returning without default processing matters: the edit control would treat Ctrl+C as copy
      // and Ctrl+X as cut.
      MoveCaret(static_cast<char>(m.wParam));
      return;
    default:
      break;
  }
  m.result = DefaultProcessing(m);
}

void TEditMemo::MoveCaret(char key) {
  DWORD start = 0, end = 0;
  Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The move starts from the end of the selection, and the selection is dropped when the caret is
  // set.
  std::optional<CaretMove> move = MemoCaretKey(key, static_cast<int>(end), MemoPage(Memo().Rows), EditLines(*this));
  if (!move) return;
  // The text scrolls first, then the caret is placed; EM_SCROLLCARET last brings it into view if
  // the scroll left it outside.
  if (move->scrollLines) Send(EM_LINESCROLL, 0, move->scrollLines);
  Send(EM_SETSEL, static_cast<WPARAM>(move->position), move->position);
  Send(EM_SCROLLCARET);
}

// A font chosen for the window takes effect here.
void TEditMemo::EvSetFocus(win::Message& m) {
  Send(WM_SETFONT, reinterpret_cast<WPARAM>(Memo().FontHandle()), TRUE);
  m.result = DefaultProcessing(m);
}

void TEditMemo::EvRButtonDown(win::Message& m) {
  // The casts to short keep the sign of the coordinates, which can be negative.
  Memo().OpenContextMenu(m.wParam, POINT{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))});
}

void TEditMemo::CePaste(win::CommandEnabler& ce) {
  ce.Enable(IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT));
}

void TEditMemo::CmFind() {
  std::string text = searchText_;
  // A cancelled dialog leaves the earlier search text and direction in place.
  if (!RunFindDialog(Memo(), text)) return;
  searchText_ = Bounded(text);
  searchDown_ = (Memo().SearchFlags & 1) != 0;
  Search();
}

void TEditMemo::CmFindNext() {
  const std::string* selected = FindHistory.Selected();
  if (!selected || selected->empty()) return;
  // The text comes from the find history's selected entry, while the direction stays as the last
  // Find set it.
  searchText_ = Bounded(*selected);
  Search();
}

void TEditMemo::CeFindNext(win::CommandEnabler& ce) {
  const std::string* selected = FindHistory.Selected();
  ce.Enable(selected && !selected->empty());
}

void TEditMemo::Search() {
  // The base class must be named here, because this class's own Search hides the one with
  // arguments.
  if (EditFile::Search(searchText_, searchDown_)) return;
  wchar_t caption[64] = {};
  GetWindowTextW(Memo().Handle(), caption, 63);
  ShowMessageBox(Memo().Handle(), win::LoadResourceString(kSearchNotFound), win::Narrow(caption),
                 MB_ICONINFORMATION | MB_TASKMODAL);
}

// --- the window -----------------------------------------------------------------

const win::ResponseTable<TMemoWindow>& TMemoWindow::Responses() {
  // An edit control that is read-only or disabled asks for its colours with WM_CTLCOLORSTATIC, so
  // both messages share one handler.
  static const auto table = win::ResponseTable<TMemoWindow>()
                                .On(WM_CTLCOLOREDIT, &TMemoWindow::EvCtlColor)
                                .On(WM_CTLCOLORSTATIC, &TMemoWindow::EvCtlColor);
  return table;
}

TMemoWindow::TMemoWindow(win::MdiClient& parent, const std::string& caption, std::unique_ptr<TEditMemo> edit)
    : TQVWindow(parent, caption, edit.get()), edit_(std::move(edit)) {
  Kind = kMemoKind;
  ApplySettings(0);
}

void TMemoWindow::SetupWindow() {
  TQVWindow::SetupWindow();
  if (edit_->FileName().empty()) SetCaption(win::LoadResourceString(kTitleBase + kMemoKind));
}

bool TMemoWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TQVWindow::Find(m); }

void TMemoWindow::EvCtlColor(win::Message& m) {
  // The brush is made anew only when the background colour has changed. It lives in a member
  // because Windows goes on using the returned handle after this handler ends.
  if (!brush_ || brushColour_ != Settings->background) {
    brush_ = win::GdiObject<HBRUSH>(CreateSolidBrush(Settings->background));
    brushColour_ = Settings->background;
  }
  HDC dc = reinterpret_cast<HDC>(m.wParam);
  SetBkColor(dc, Settings->background);
  SetTextColor(dc, Settings->text);
  m.result = reinterpret_cast<LRESULT>(brush_.Get());
}

std::unique_ptr<TMemoWindow> MakeMemoWindow(win::MdiClient& client) {
  // The full name: loads that change the working directory do not move the memo.
  std::string file;
  // A read-only memo gets an empty file name, and SetupWindow then takes the title from the
  // resources.
  if (!IsMemoReadOnly()) {
    wchar_t full[MAX_PATH] = {};
    if (GetFullPathNameW(win::Widen(kMemoFileName).c_str(), MAX_PATH, full, nullptr)) file = win::Narrow(full);
  }
  return std::make_unique<TMemoWindow>(client, std::string(), std::make_unique<TEditMemo>(file));
}

}  // namespace melotax::ui
