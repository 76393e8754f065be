/*
 * Shows one pane of the command task's text screen in an MDI child window and feeds that window's
 * input to the task. Message handlers store a key code, character, modifiers or scroll position in
 * the core and then call ProcessKey, which switches into the task and carries out its GUI requests
 * until it waits again; the input must therefore be stored first. Painting reads character and
 * attribute cells straight from the core's screen, where the code pane lies above the command
 * pane. Size changes travel the other way, as cell counts handed to the core before it redraws.
 * Caret and focus state are kept in step with the core's own idea of which pane has the keys.
 */
#include "ui/console/text_screen_window.h"

#include <algorithm>

#include "kernel/input/key_maps.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/byte_primitives.h"
#include "resources/resource_ids.h"
#include "ui/console/heartbeat.h"
#include "ui/console/screen_dump.h"
#include "ui/dialogs/line_dialog.h"
#include "ui/frame/frame_state.h"
#include "ui/framework/text_codec.h"

namespace melotax::ui {

// Null while no such window has the focus. UpdateCaret and ShowCaretState compare it with their
// own handle, so a window without the focus leaves the caret alone.
HWND FocusWindowHandle = nullptr;

namespace {
// Two panes of this height take 78 + 2 code rows and 78 command rows, 158 in all, within the 159
// that StandinCore allows.
constexpr int kMaxPaneRows = 78;

// Virtual keys and the key codes the task reads for them.
struct KeyCode {
  UINT key;
  std::uint16_t code;
  bool whileIconic;  // still delivered while iconic or selecting
};
// clang-format off
constexpr KeyCode kKeyCodes[] = {
    {VK_HOME, KeyHome, true},       {VK_CLEAR, KeyHome, true},       {VK_END, KeyEnd, true},
    {VK_HELP, KeyEnd, true},        {VK_PRIOR, KeyPageUp, false},    {VK_NEXT, KeyPageDown, false},
    {VK_LEFT, KeyLeft, false},      {VK_UP, KeyUp, false},           {VK_RIGHT, KeyRight, false},
    {VK_DOWN, KeyDown, false},      {VK_INSERT, KeyInsert, false},   {VK_DELETE, KeyDelete, false},
    {VK_F1, KeyF1, false},          {VK_F2, KeyF2, false},           {VK_F3, KeyF3, false},
    {VK_F4, KeyF4, false},          {VK_F5, KeyF5, true},            {VK_F6, KeyF6, false},
    {VK_F7, KeyF7, true},           {VK_F8, KeyF8, true},            {VK_F9, KeyF9, false},
    {VK_F10, KeyF10, true},
};
// clang-format on

// Scroll-bar actions and the core commands that carry them out.
struct ScrollCode {
  WORD action;
  std::uint16_t code;
};
// clang-format off
constexpr ScrollCode kScrollCodes[] = {
    {SB_LINEUP, CoreLineUp},           {SB_LINEDOWN, CoreLineDown},      {SB_PAGEUP, CorePageUp},
    {SB_PAGEDOWN, CorePageDown},       {SB_THUMBPOSITION, CoreThumbDrag}, {SB_THUMBTRACK, CoreThumbTrack},
    {SB_TOP, CoreToTop},               {SB_BOTTOM, CoreToBottom},
};
// clang-format on
}  // namespace

// The table is built once, on the first call, and shared by all windows of this class; messages
// not listed go on to the base class through Find.
const win::ResponseTable<TMainWindow>& TMainWindow::Responses() {
  static const auto table = win::ResponseTable<TMainWindow>()
                                .On(WM_PAINT, &TMainWindow::EvPaint)
                                .On(WM_KEYDOWN, &TMainWindow::EvKeyDownMessage)
                                .On(WM_KEYUP, &TMainWindow::EvKeyUp)
                                .On(WM_CHAR, &TMainWindow::EvChar)
                                .On(WM_LBUTTONDOWN, &TMainWindow::EvLButtonDown)
                                .On(WM_LBUTTONUP, &TMainWindow::EvLButtonUp)
                                .On(WM_SIZE, &TMainWindow::EvSizeMessage)
                                .On(WM_SETFOCUS, &TMainWindow::EvSetFocus)
                                .On(WM_KILLFOCUS, &TMainWindow::EvKillFocus)
                                .On(WM_MDIACTIVATE, &TMainWindow::EvMdiActivate)
                                .On(WM_GETMINMAXINFO, &TMainWindow::EvGetMinMaxInfo)
                                .On(WM_VSCROLL, &TMainWindow::EvVScroll)
                                .On(WM_TIMER, &TMainWindow::EvTimer)
                                .OnCommand(CM_FIND, &TMainWindow::CmFind, &TMainWindow::CeFind)
                                .OnCommand(CM_FINDNEXT, &TMainWindow::CmFindNext, &TMainWindow::CeFindNext)
                                .OnCommand(CM_JUMPLINE, &TMainWindow::CmJumpToLine, &TMainWindow::CeJumpToLine)
                                .OnCommand(CM_CMDHISTORY, &TMainWindow::CmHistory)
                                .OnCommand(CM_SYMBOLEXPAND, &TMainWindow::CmSymbolExpand);
  return table;
}

TMainWindow::TMainWindow(win::MdiClient& parent, const std::string& title, std::uint16_t kind)
    : TQVWindow(parent, title) {
  Kind = kind;
  Attr().style |= WS_VSCROLL;
  ApplySettings(0);
}

// The own table is tried first. Handlers that want the base behaviour for the same message call
// TQVWindow::Find by name, since a plain Find would come back to them.
bool TMainWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TQVWindow::Find(m); }
bool TMainWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TQVWindow::FindEnabler(ce);
}

void TMainWindow::SetupWindow() {
  TQVWindow::SetupWindow();
  // The thumb runs over a fixed 0 to 1000 whatever the length of the text, so positions exchanged
  // with the core are on this scale and not line numbers.
  SetScrollRange(Handle(), SB_VERT, 0, 1000, FALSE);
}

// With 10 code rows, window row 2 is screen row 12 in the command window and 3 in a code window,
// whose first visible row is screen row 1.
int TMainWindow::ScreenRowOf(int windowRow) const {
  return IsCommandWindow() ? windowRow + Core().CodeRows() : windowRow + 1;
}

// --- the task pump ---------------------------------------------------------

void TMainWindow::ProcessKey() {
  // The pump behind the input handlers. It returns at once when a call arrives from inside the
  // task, which would otherwise be entered twice, when no task exists, or while an error is
  // deferred.
  CommandCore& core = Core();
  if (core.DeferredError() || core.InTask() || !core.TaskExists()) return;
  // With a request still pending the task is not resumed; the key data stays in the core.
  if (core.RequestCode() == GuiRequestCode::None) {
    do {
      core.SwitchToTask();
      // A request has to be served before the next switch, because the task may have yielded only
      // to have it done. The loop goes on until bit 0 of the state is set.
      DispatchGuiRequest(*this);
      if (ExitFlag) return;
    } while (!(core.State() & 1));
    if (core.State() & 4) return;
    UpdateCaret();
  }
  // Also reached when a pending request kept the loop from running, so the dump is still renewed.
  if (core.State() == CoreWaitingForKey) DumpScreenForTests();
}

// --- painting --------------------------------------------------------------

void TMainWindow::EvPaint(win::Message&) {
  win::PaintDc dc(Handle());
  Paint(dc, dc.InvalidRect());
}

void TMainWindow::Paint(const win::Dc& dc, const RECT& invalid) {
  // While InSizing is set, Rows and Columns may not yet be cut to the pane limits, so nothing is
  // drawn from them.
  if (InSizing || IsIconic()) return;
  if (SelectState & 0x8000) SelectState = 0;
  int cw = CellWidth(), ch = CellHeight();
  // The start rounds down and the exclusive end rounds up, so partly touched cells are redrawn
  // whole. With cells 8 wide, pixels 20 to 41 give columns 2 to 6, that is 2 up to 5.
  int firstColumn = invalid.left / cw, endColumn = (invalid.right + cw - 1) / cw;
  int firstRow = invalid.top / ch, endRow = (invalid.bottom + ch - 1) / ch;
  // Drops the partial row below the last full one; the strip filled further down covers it.
  if (endRow == Rows + 1) --endRow;
  // Drawing over a visible caret would leave traces of it. HideCaret calls add up, so each path
  // from here must reach the ShowCaret at the end.
  HideCaret(Handle());
  dc.Select(FontHandle());
  if (Kind != kCommandKind && ActiveCodeWindow != this) {
    // The other code window shows what it last showed; without a snapshot, nothing.
    win::Brush background(Settings->background);
    dc.Fill(invalid, background.Get());
    if (PaintedOnce) DrawScreenRows(dc, firstColumn, firstRow + 1, endColumn, endRow + 1);
  } else {
    // DrawScreenRows refuses to draw until this is set, so RepaintDirty has no effect before the
    // first real paint.
    PaintedOnce = 1;
    DrawScreenRect(dc, firstColumn, firstRow, endColumn, endRow);
  }
  RECT client = ClientRect();
  win::Brush background(Settings->background);
  RECT below{0, Rows * ch, client.right, client.bottom};
  RECT right{Columns * cw, 0, client.right, client.bottom};
  dc.Fill(below, background.Get());
  dc.Fill(right, background.Get());
  ShowCaret(Handle());
}

// Takes window rows and adds the pane's offset; DrawScreenRows works in screen rows.
void TMainWindow::DrawScreenRect(const win::Dc& dc, int firstColumn, int firstRow, int endColumn, int endRow) {
  CommandCore& core = Core();
  int offset = ScreenRowOf(0);
  DrawScreenRows(dc, firstColumn, firstRow + offset, std::min<int>(endColumn, kScreenColumnsMax),
                 std::min<int>(endRow + offset, core.ScreenRows() + 1));
  core.MarkPaneClean(IsCommandWindow() ? kCommandPane : kCodePane);
}

// Draws screen rows with exclusive ends, splitting each into runs of equal attribute. Callers may
// pass ranges that are too large: columns are cut to the window and rows to the pane shown here,
// which also keeps row - offset from going negative.
void TMainWindow::DrawScreenRows(const win::Dc& dc, int firstColumn, int firstRow, int endColumn, int endRow) {
  CommandCore& core = Core();
  if (!PaintedOnce || firstRow > core.ScreenRows() || firstColumn >= kScreenColumnsMax || firstColumn >= Columns)
    return;
  endColumn = std::min<int>({endColumn, kScreenColumnsMax, Columns});
  firstRow = std::max(firstRow, FirstShownRow());
  endRow = std::min(endRow, EndShownRow());
  dc.Select(FontHandle());
  // Forgets the attribute of the last call, whose colours were set on another device context, so
  // the first run with a nonzero attribute sets its colours anew.
  runAttribute_ = 0;
  int offset = ScreenRowOf(0);
  for (int row = firstRow; row < endRow; ++row) {
    const std::uint8_t* cells = ShownRow(row);
    if (!cells) continue;
    auto ch = [&](int c) { return cells[c * kCellBytes]; };
    auto attr = [&](int c) { return cells[c * kCellBytes + 1]; };
    // The attribute in column 5 decides for the whole row.
    bool underline = attr(5) == 0x0F;
    // If the cell before the range looks like a lead byte, the range may begin in the middle of a
    // character. That byte could itself be a trail byte, so scanning restarts at column 0, where
    // the pairing is certain.
    int start = (firstColumn > 0 && IsLeadByte(ch(firstColumn - 1))) ? 0 : firstColumn;
    // A trail byte is taken only inside the screen width, so the bytes never exceed
    // kScreenColumnsMax and the terminator fits.
    char text[kScreenColumnsMax + 2];
    int c = start;
    while (c < endColumn) {
      int runStart = c;
      std::uint8_t runAttr = attr(c);
      int n = 0;
      while (c < endColumn && attr(c) == runAttr) {
        // Zero cells become blanks. Only the lead byte's attribute counts; the trail byte joins
        // the run whatever its own attribute is, so a character is not split between two runs.
        text[n++] = static_cast<char>(ch(c) ? ch(c) : ' ');
        if (IsLeadByte(ch(c)) && c + 1 < kScreenColumnsMax) {
          ++c;  // the trail byte goes with its lead byte
          text[n++] = static_cast<char>(ch(c));
        }
        ++c;
      }
      text[n] = '\0';
      // c can be one past endColumn when the last character's trail byte was added; DrawAttrRun
      // cuts the run at the window's width.
      DrawAttrRun(dc, runStart, c, row - offset, runAttr, text);
    }
    if (underline) {
      win::Pen pen(Settings->text);
      dc.Select(pen.Get());
      // Last pixel line of the row: with cells 16 high, window row 2 gives 47.
      int y = (row - offset + 1) * CellHeight() - 1;
      dc.Line(firstColumn * CellWidth(), y, endColumn * CellWidth(), y);
      // The pen must be out of the device context before its destructor runs at the end of this
      // block, as GDI does not delete a selected pen.
      dc.Select(GetStockObject(BLACK_PEN));
    }
  }
}

void TMainWindow::DrawAttrRun(const win::Dc& dc, int firstColumn, int endColumn, int windowRow, std::uint8_t attr,
                              const char* text) {
  const WindowSettings& s = *Settings;
  // Colours and the trimming choice carry over from the previous run while the attribute stays the
  // same, so all runs between two resets must go to the same device context.
  if (attr != runAttribute_) {
    runAttribute_ = attr;
    trimRunBlanks_ = false;
    switch (attr) {
      case AttrLineNumbers:
        dc.SetColours(s.highlight, s.background);
        break;
      case AttrMarkerBar:
      case AttrCurrentLineNumber:
        dc.SetColours(s.background, s.highlight);
        break;
      case AttrPcBar:
        dc.SetColours(Complement(s.text), Complement(s.background));
        break;
      case AttrReverse:
        dc.SetColours(s.background, s.text);
        break;
      default:
        dc.SetColours(s.text, s.background);
        // Only the default colours allow trimming; in the bars and reversed text the blanks are
        // part of what is seen.
        trimRunBlanks_ = true;
    }
  }
  int cw = CellWidth(), ch = CellHeight();
  int y = windowRow * ch;
  int end = std::min<int>(endColumn, Columns);
  if (end <= firstColumn) return;
  // One byte per cell is assumed, so text must hold at least end - firstColumn bytes.
  std::string_view run(text, static_cast<size_t>(end - firstColumn));
  int first = firstColumn;
  if (trimRunBlanks_) {
    // Blanks of plain runs are filled, not drawn.
    size_t last = run.find_last_not_of(' ');
    size_t lead = run.find_first_not_of(' ');
    win::Brush background(s.background);
    // Handled apart because lead would be npos as well and could not serve as a position.
    if (last == std::string_view::npos) {
      dc.Fill(RECT{first * cw, y, end * cw, y + ch}, background.Get());
      return;
    }
    // Both fills use the untrimmed start, so first moves only afterwards. For "  ab " in columns 3
    // to 7, lead is 2 and last is 3: column 7 is filled, then columns 3 and 4, and "ab" is drawn
    // from column 5.
    dc.Fill(RECT{(first + static_cast<int>(last) + 1) * cw, y, end * cw, y + ch}, background.Get());
    dc.Fill(RECT{first * cw, y, (first + static_cast<int>(lead)) * cw, y + ch}, background.Get());
    run = run.substr(lead, last + 1 - lead);
    first += static_cast<int>(lead);
  }
  RECT box{first * cw, y, (first + static_cast<int>(run.size())) * cw, y + ch};
  // Without text this call only fills the box with the current background colour, so no old pixels
  // remain where the glyphs are narrower than their cells.
  ExtTextOutW(dc.Get(), 0, 0, ETO_OPAQUE, &box, nullptr, 0, nullptr);
  dc.TextCells(first * cw, y, run, cw);
}

// Brings the window up to date outside WM_PAINT. The inner block releases the device context
// before the caret is shown again.
void TMainWindow::RepaintDirty(int pane) {
  CommandCore& core = Core();
  HideCaret(Handle());
  {
    win::ClientDc dc(Handle());
    PaneRect dirty = core.DirtyRect(pane);
    // A bottom of 0 means that nothing is dirty, since the end row is exclusive.
    if (dirty.bottom) DrawScreenRows(dc, dirty.left, dirty.top, dirty.right, dirty.bottom);
    // The request names the pane it is for in word 0, so a scroll meant for the other pane is left
    // alone here.
    if (core.RequestCode() == GuiRequestCode::ScrollPane && static_cast<int>(core.RequestWord(0)) == pane) ScrollRows();
  }
  ShowCaret(Handle());
  core.MarkPaneClean(pane);
}

// Moves pixels instead of redrawing rows. Words 1 and 2 give the distance in rows and word 3 the
// number of rows kept. From 2 to 1 with count 8 and cells 16 high, the top 144 pixels move up by
// 16 and the strip from 128 to 144 comes free.
void TMainWindow::ScrollRows() {
  CommandCore& core = Core();
  int ch = CellHeight();
  int from = static_cast<int>(core.RequestWord(1)), to = static_cast<int>(core.RequestWord(2));
  int count = static_cast<int>(core.RequestWord(3));
  RECT area{0, 0, ClientRect().right, (count + 1) * ch};
  ScrollWindowEx(Handle(), 0, (to - from) * ch, &area, &area, nullptr, nullptr, 0);
  RECT freed = to > from ? RECT{0, 0, area.right, ch} : RECT{0, count * ch, area.right, (count + 1) * ch};
  // The freed strip is filled right here, so it is taken out of the update region to avoid a paint
  // for it.
  ValidateRect(Handle(), &freed);
  win::ClientDc dc(Handle());
  win::Brush background(Settings->background);
  dc.Fill(freed, background.Get());
  core.SetCaretColumn(0);
  UpdateCaret();
}

// Returns a pointer into the core's live screen, not a copy, so its content can change with the
// next switch to the task. Callers must expect null for rows outside this pane.
const std::uint8_t* TMainWindow::ShownRow(int screenRow) const {
  const CommandCore& core = Core();
  // The code window that does not show the live pane shows no rows of it.
  if (!IsCommandWindow() && ActiveCodeWindow != this) return nullptr;
  if (screenRow < FirstShownRow() || screenRow >= EndShownRow()) return nullptr;
  return core.Screen() + screenRow * kScreenRowBytes;
}

// Together with EndShownRow this gives the pane's range with the end exclusive. With 10 code rows
// a code window shows screen rows 1 to 8.
int TMainWindow::FirstShownRow() const { return IsCommandWindow() ? Core().CodeRows() : 1; }
int TMainWindow::EndShownRow() const {
  return IsCommandWindow() ? Core().ScreenRows() : std::min<int>(Core().CodeRows() - 1, Core().ScreenRows());
}

// Copies a window row into LineBuffer and AttrBuffer and returns its length without trailing
// blanks. The cells are unsigned, so CP932 bytes above 0x7F count as text. When the row is not
// shown the length is 0 and AttrBuffer keeps its old content.
int TMainWindow::LoadRow(int row) {
  const std::uint8_t* cells = ShownRow(ScreenRowOf(row));
  if (!cells) {
    LineBuffer[0] = '\0';
    return 0;
  }
  int length = 0;
  for (int c = 0; c < kScreenColumnsMax; ++c) {
    LineBuffer[c] = static_cast<char>(cells[c * kCellBytes]);
    AttrBuffer[c] = cells[c * kCellBytes + 1];
    if (cells[c * kCellBytes] > ' ') length = c + 1;
  }
  LineBuffer[length] = '\0';
  return length;
}

// --- search ----------------------------------------------------------------

std::uint16_t TMainWindow::GetLine(int, int line, std::string& text) {
  std::string full;
  // 0xFFFF tells the caller that there is no such line, and text is then unchanged; a line that
  // exists is cut to 1024 bytes.
  if (!Core().ViewLineText(Kind, line, full)) return 0xFFFF;
  text = full.substr(0, 1024);
  return 0;
}

// Runs a search on behalf of the task: the request words hold the options and the start, and the
// same request carries the result back in words 1 and 12 to 15.
void TMainWindow::FindForCore() {
  CommandCore& core = Core();
  std::uint32_t flags = core.RequestWord(1) | ((core.RequestWord(0) & 0x1000) ? 1 : 0);
  FoundColumn = static_cast<std::uint16_t>(core.RequestWord(3));
  ShownFoundLine = static_cast<std::int32_t>(core.RequestWord(4));
  // Bit 0 is the inverse of request flag 2 and bit 15 is passed through: flags 0 give 1, flags
  // 0x8002 give 0x8000.
  SearchFlags = static_cast<std::uint16_t>(((flags & 2) ? 0 : 1) | (flags & 0x8000));
  int found = SearchText(flags & 1, static_cast<int>(core.RequestWord(2)), 0x7FFFFFFF);
  core.SetRequestWord(12, static_cast<std::uint32_t>(found));
  core.SetRequestWord(1, SearchFlags ? 0 : 2);
  core.SetRequestWord(13, static_cast<std::uint32_t>(FoundLine - 1));
  // FoundLine is one higher than the line number the task expects. Word 15 is the column just
  // after the match: column 4 and length 3 give 7.
  core.SetRequestWord(14, FoundColumn);
  core.SetRequestWord(15, static_cast<std::uint32_t>(FoundColumn) + FoundLength);
}

// Find and find-next run as the task's own key sequences (Ctrl+Q Ctrl+F, Ctrl+L).
void TMainWindow::CmFind() {
  if (Core().RequireTargetStopped()) Core().TypeAheadKeys("\x11\x06");
}

void TMainWindow::CmFindNext() {
  if (Core().RequireTargetStopped()) Core().TypeAheadKeys("\x0c");
}

// The search asks its text in the find dialog.
void TMainWindow::CeFind(win::CommandEnabler& ce) { ce.Enable(!Core().TargetRunning() && !(Core().State() & 8)); }

void TMainWindow::CeFindNext(win::CommandEnabler& ce) {
  const std::string* selected = FindHistory.Selected();
  // Repeating a search also needs a text chosen from the history, and an empty one does not count.
  ce.Enable(!Core().TargetRunning() && !(Core().State() & 8) && selected && !selected->empty());
}

// The line editor's list keys: Shift+F2 lists past lines, Shift+F6 the
// symbols that match the word before the cursor.
void TMainWindow::SendShiftedKey(std::uint16_t code) {
  // Code and modifiers are both in place before the pump runs, because the task can read them as
  // soon as it is switched in.
  Core().SetKeyCode(code);
  Core().SetKeyModifiers(ModShift);
  ProcessKey();
}

void TMainWindow::CmHistory() { SendShiftedKey(KeyF2); }
void TMainWindow::CmSymbolExpand() { SendShiftedKey(KeyF6); }

void TMainWindow::CmJumpToLine() {
  // A request left pending would keep ProcessKey from switching to the task.
  Core().ClearRequest();
  if (!RunCodeLineDialog(*this)) return;
  SetScrollPos(Handle(), SB_VERT, Core().CodeScrollPosition(), TRUE);
  InvalidateAll();
}

void TMainWindow::CeJumpToLine(win::CommandEnabler& ce) {
  ce.Enable(Kind != kCommandKind && (Core().CodeViewShowsSource() || !Core().TargetRunning()));
}

// --- keys ------------------------------------------------------------------

void TMainWindow::EvKeyDown(win::Message& m) {
  CommandCore& core = Core();
  // While typed-ahead keys are waiting, a key press only cancels them and is not delivered itself.
  if (core.TypeAheadPending()) {
    core.CancelTypeAhead();
    return;
  }
  TQVWindow::EvKeyDown(m);
  if (KeyModifiers == 0x18) return;
  // While iconic or selecting, only the keys marked in kKeyCodes and Escape get through.
  bool restricted = IsIconic() || SelectState;
  UINT vk = static_cast<UINT>(m.wParam);
  bool mapped = false;
  for (const KeyCode& k : kKeyCodes)
    if (k.key == vk && (!restricted || k.whileIconic)) {
      core.SetKeyCode(k.code);
      mapped = true;
    }
  if (vk == VK_ESCAPE) {
    core.SetKeyCharacter(27);
    mapped = true;
  }
  // Without the restriction an unmapped key goes on to the pump too, so the task learns of the new
  // modifiers.
  if (restricted && !mapped) return;
  if (vk == VK_F10 && KeyModifiers == 8) {
    // Alt+F10: the context menu at the caret instead of a key.
    std::uint16_t column = core.CaretColumn(), row = core.CaretRow();
    // One row below the caret, so the menu does not cover its line. In a code window the caret's
    // window row is row - 1, which makes the row below it simply row.
    int windowRow = ActiveKind == kCommandKind ? row - core.CodeRows() + 1 : row;
    OpenContextMenu(0, POINT{(column + 1) * CellWidth(), windowRow * CellHeight()});
    return;
  }
  if (!restricted) ShowCaretState(true);
  core.SetKeyModifiers(KeyModifiers);
  ProcessKey();
}

void TMainWindow::EvKeyUp(win::Message&) {
  // A release sends no key code, only the modifiers, so the task notices when Shift or Ctrl is let
  // go.
  KeyModifiers = GetShiftState();
  if (KeyModifiers == 0x18) return;
  Core().SetKeyModifiers(KeyModifiers);
  ProcessKey();
}

void TMainWindow::EvChar(win::Message& m) {
  if (SelectState) return;
  // The window is a Unicode one; the task takes CP932 bytes, one at a time.
  wchar_t wide = static_cast<wchar_t>(m.wParam);
  std::string bytes = wide < 0x80 ? std::string(1, static_cast<char>(wide)) : win::Narrow(std::wstring_view(&wide, 1));
  for (char byte : bytes) {
    // Bytes from 0x80 up are sign-extended, so 0x83 arrives as 0xFF83. Each byte gets its own pass
    // through the pump, as a second one stored before that would overwrite the first.
    Core().SetKeyCharacter(static_cast<std::uint16_t>(static_cast<std::int16_t>(static_cast<signed char>(byte))));
    ProcessKey();
  }
}

void TMainWindow::EvVScroll(win::Message& m) {
  CommandCore& core = Core();
  // The upper word is the thumb position and has a meaning only for the two thumb actions. An
  // action outside the table, such as SB_ENDSCROLL, sets no code, but the pump still runs.
  core.SetKeyScrollPosition(HIWORD(m.wParam));
  for (const ScrollCode& s : kScrollCodes)
    if (s.action == LOWORD(m.wParam)) core.SetKeyCode(s.code);
  core.SetKeyWindowKind(Kind);
  ProcessKey();
}

void TMainWindow::EvTimer(win::Message& m) {
  // Timer 1 ticks; a wake-up posted for a run key has no timer id.
  HeartbeatPass(*this, m.wParam != 0);
}

void TMainWindow::EvLButtonDown(win::Message& m) {
  // Hidden until the button goes up. The calls are counted, so this one is paired with the
  // ShowCaret in EvLButtonUp.
  HideCaret(Handle());
  TQVWindow::Find(m);
}

void TMainWindow::EvLButtonUp(win::Message& m) {
  TQVWindow::Find(m);
  ShowCaret(Handle());
}

// Scrolls through the task and reports whether the view moved. BeginPaneScroll has to come before
// the pump and PaneScrollMoved after it, since the scroll happens in between.
bool TMainWindow::ScrollPane(std::uint16_t code) {
  CommandCore& core = Core();
  core.SetKeyCode(code);
  core.SetKeyWindowKind(Kind);
  core.BeginPaneScroll();
  ProcessKey();
  return core.PaneScrollMoved();
}

bool TMainWindow::ScrollLineUp() {
  // At the end of the text nothing moves, and the base class must not count a line that did not
  // scroll.
  if (!ScrollPane(0x8004)) return false;
  TQVWindow::ScrollLineUp();
  return true;
}

bool TMainWindow::ScrollLineDown() {
  if (!ScrollPane(0x8002)) return false;
  TQVWindow::ScrollLineDown();
  return true;
}

void TMainWindow::SendCoreCommand(std::uint16_t code) {
  Core().SetKeyCode(code);
  ProcessKey();
}

// The code window's line bar goes off while a selection runs.
void TMainWindow::OnSelectBegin() {
  if (!IsCommandWindow()) SendCoreCommand(0x8204);
}

void TMainWindow::OnSelectEnd() {
  if (!IsCommandWindow()) SendCoreCommand(0x8203);
}

// --- size, focus, caret ----------------------------------------------------

bool TMainWindow::SizeCells(win::Message& m) {
  // Blocks Paint while the base class works out the new size, as Rows and Columns are cut to the
  // limits only further down.
  InSizing = 1;
  TQVWindow::EvSize(m);
  InSizing = 0;
  // False keeps EvSize from passing an iconic window's size on, so the core retains the pane size
  // from before.
  if (IsIconic()) return false;
  Rows = std::min<std::uint16_t>(Rows, kMaxPaneRows);
  Columns = std::min<std::uint16_t>(Columns, kScreenColumnsMax);
  ShowScrollBar(Handle(), SB_VERT, TRUE);
  return true;
}

void TMainWindow::EvSize(win::Message& m) {
  if (!SizeCells(m)) return;
  CommandCore& core = Core();
  // The size must reach the core before RefreshPanes lays the panes out, and the repaint comes
  // last so that it reads the new layout.
  core.SetPaneSize(Kind, Columns, Rows);
  core.SetKeyWindowKind(Kind);
  core.RefreshPanes(Kind);
  InvalidateAll();
}

void TMainWindow::EvGetMinMaxInfo(win::Message& m) {
  auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
  // The limit applies to the outer window, so the frame's two edges and the caption are added to
  // the client height.
  info->ptMinTrackSize.y = MinClientHeight() + 2 * GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYCAPTION);
  m.result = DefaultProcessing(m);
}

void TMainWindow::EvSetFocus(win::Message& m) {
  CommandCore& core = Core();
  if (core.DeferredError() & 0x8000) return;
  AbortBusyCore();
  // True just when the task's key focus is on the other pane: in the command window when it is on
  // the code, in a code window when it is not. The pump then lets the task react to the change.
  if (core.KeyFocusIsCode() == IsCommandWindow()) {
    core.ToggleKeyFocus();
    ProcessKey();
  }
  FocusWindowHandle = Handle();
  CreateCaret(Handle(), nullptr, CellWidth(), CellHeight());
  // A new caret has no position yet; clearing the remembered one makes UpdateCaret place it even
  // if the core's caret has not moved.
  CaretColumn = CaretRow = kCaretHidden;
  UpdateCaret();
  // CreateCaret leaves the caret hidden, and CaretShown has to say so or ShowCaretState would skip
  // its ShowCaret.
  CaretShown = 0;
  if (!SelectState) ShowCaretState(true);
  m.result = DefaultProcessing(m);
}

void TMainWindow::EvKillFocus(win::Message& m) {
  DestroyCaret();
  CaretShown = 0;
  FocusWindowHandle = nullptr;
  m.result = DefaultProcessing(m);
}

void TMainWindow::EvMdiActivate(win::Message& m) {
  AbortBusyCore();
  CommandCore& core = Core();
  // lParam is the window being activated. The window that loses activation gets the message too
  // and must not take the key focus back.
  if (reinterpret_cast<HWND>(m.lParam) == Handle()) {
    if (core.KeyFocusIsCode() == IsCommandWindow()) {
      core.ToggleKeyFocus();
      ProcessKey();
    }
  }
  TQVWindow::Find(m);
}

// Moves the caret only when the core's position changed and lies in this window's pane. With 10
// code rows, screen row 19 is window row 9 of the command window and is ignored by a code window.
void TMainWindow::UpdateCaret() {
  if (FocusWindowHandle != Handle()) return;
  CommandCore& core = Core();
  std::uint16_t column = core.CaretColumn(), row = core.CaretRow();
  if (column == kCaretHidden || (column == CaretColumn && row == CaretRow)) return;
  bool commandRow = row >= core.CodeRows();
  if (commandRow != IsCommandWindow()) return;
  int windowRow = commandRow ? row - core.CodeRows() : row - 1;
  SetCaretPos(column * CellWidth(), windowRow * CellHeight());
  CaretColumn = column;
  CaretRow = row;
}

void TMainWindow::ShowCaretState(bool on) {
  // ShowCaret and HideCaret add up inside Windows, so a repeated call for the same state is
  // dropped here; otherwise one later call would not undo it.
  if (FocusWindowHandle != Handle() || SelectState || CaretShown == (on ? 1 : 0)) return;
  if (on) {
    // Returns before CaretShown is set, so a later call can still show the caret once the core
    // gives it a column.
    if (Core().CaretColumn() == kCaretHidden) return;
    ShowCaret(Handle());
  } else {
    HideCaret(Handle());
  }
  CaretShown = on ? 1 : 0;
}

}  // namespace melotax::ui
