/*
 * Gives the debugger's list windows their painting, cursor, scrolling, key handling and search.
 * Input handlers move TopLine and ListCursorRow through the helpers that work on Grid(), then call
 * RedrawAfterMove for small steps or ResetLines for larger changes. Painting asks the virtual
 * GetLine for each row and records in CursorPaintRow where the cursor line was really drawn, which
 * the next move uses to erase it. Messages not taken here go on to TQVWindow, and some handlers
 * pass theirs on as well.
 */
#include "ui/windows/sub_window.h"

#include <algorithm>

#include "resources/resource_ids.h"
#include "ui/console/command_core.h"
#include "ui/console/screen_dump.h"
#include "ui/console/text_screen_window.h"

namespace melotax::ui {

namespace {
// Scroll positions run from 0 to 1000 whatever the number of lines; the top value is also used to
// jump to the end of the list.
constexpr int kScrollRange = 1000;
// Stands in for the mouse keys when Enter calls EvLButtonDblClk, which then makes no click of its
// own and ignores the point.
constexpr std::uint16_t kNoAnchorKeys = 0xFFFF;
constexpr char kMatchBeyondWindow[] = ">>>";

// Control characters of the list keys.
enum : wchar_t {
  // WM_CHAR delivers Ctrl with a letter as the letter's place in the alphabet, so Ctrl+F arrives
  // as 6.
  kCtrlB = 2,
  kCtrlC = 3,
  kCtrlD = 4,
  kCtrlE = 5,
  kCtrlF = 6,
  kCtrlL = 12,
  kEnter = 13,
  kCtrlO = 15,
  kCtrlQ = 17,
  kCtrlR = 18,
  kCtrlS = 19,
  kCtrlX = 24,
  kEsc = 27,
};
}  // namespace

const win::ResponseTable<TSubWindow>& TSubWindow::Responses() {
  static const auto table = win::ResponseTable<TSubWindow>()
                                .On(WM_PAINT, &TSubWindow::EvPaint)
                                .On(WM_LBUTTONUP, &TSubWindow::EvLButtonUpMessage)
                                .On(WM_LBUTTONDBLCLK, &TSubWindow::EvLButtonDblClkMessage)
                                .On(WM_CHAR, &TSubWindow::EvChar)
                                .On(WM_VSCROLL, &TSubWindow::EvVScroll)
                                .On(WM_MDIACTIVATE, &TSubWindow::EvMdiActivate)
                                .On(WM_GETMINMAXINFO, &TSubWindow::EvGetMinMaxInfo)
                                .OnCommand(CM_FIND, &TSubWindow::CmFind, &TSubWindow::CeFind)
                                .OnCommand(CM_FINDNEXT, &TSubWindow::CmFindNext, &TSubWindow::CeFindNext);
  return table;
}

TSubWindow::TSubWindow(win::MdiClient& parent, const std::string& title) : TQVWindow(parent, title) {}

bool TSubWindow::Find(win::Message& m) { return Responses().Dispatch(*this, m) || TQVWindow::Find(m); }
bool TSubWindow::FindEnabler(win::CommandEnabler& ce) {
  return Responses().Enable(*this, ce) || TQVWindow::FindEnabler(ce);
}

// Null for a kind out of range, an empty slot, a window that is not a list, or one without a
// handle.
TSubWindow* ListWindowOfKind(int kind) {
  if (kind < 0 || kind >= kWindowKinds) return nullptr;
  auto* w = dynamic_cast<TSubWindow*>(WindowTable[static_cast<size_t>(kind)]);
  return w && w->Handle() ? w : nullptr;
}

bool TSubWindow::Dragging() const {
  return SelectState == kSelectDragging || SelectState == kSelectBelow || SelectState == kSelectAbove;
}

std::int64_t TSubWindow::PaintedCursorLine() const {
  return CursorPaintRow ? static_cast<std::int64_t>(TopLine) + CursorPaintRow - 1 : -1;
}

void TSubWindow::ShowCommandStatus(std::uint16_t stringId) { Core().ShowStatusMessage(stringId); }
void TSubWindow::Beep() { MessageBeep(MB_OK); }

// --- lines -----------------------------------------------------------------

std::uint16_t TSubWindow::GetLine(int row, int line, std::string& text) {
  if (Core().DeferredError()) {
    TQVWindow::GetLine(row, line, text);
    return kLineAnswered;
  }
  if (line < 0 || static_cast<std::uint32_t>(line) >= LineCount) {
    text.clear();
    return kLineAnswered;
  }
  return 0;
}

int TSubWindow::LoadRow(int row) {
  // A selection dragged onto a row past the last line ends here.
  if (TopLine + static_cast<std::uint32_t>(row) >= LineCount && Dragging()) SelectState = kSelectIdle;
  std::string text;
  std::uint16_t attr = GetLine(row, static_cast<int>(TopLine) + row, text);
  // kNoSuchLine is a signal and not a colour attribute, so the row becomes a blank normal one
  // before the attribute cells are filled.
  if (attr == kNoSuchLine) {
    text.clear();
    attr = kLineNormal;
  }
  const int length = static_cast<int>(std::min<size_t>(text.size(), kRowBufferBytes - 1));
  std::copy_n(text.data(), length, LineBuffer);
  LineBuffer[length] = '\0';
  const int padded = std::clamp<int>(Columns, length + 1, kRowBufferBytes - 1);
  std::fill(LineBuffer + length + 1, LineBuffer + padded, ' ');
  std::fill(AttrBuffer, AttrBuffer + kRowBufferBytes, static_cast<std::uint8_t>(attr));
  return length;
}

void TSubWindow::ResetLines(int keep) {
  const bool shrank = RestoreAfterChange(Grid());
  // The bar is checked when the caller asks for it or the list shrank. UpdateScrollPos comes later
  // because it acts only while the bar is shown.
  if (keep || shrank) UpdateScrollBar();
  InvalidateAll();
  UpdateScrollPos();
  DumpScreenForTests();
}

// State 3 means range set and bar visible. Hiding clears bit 2, leaving 1, so the next time the
// bar is wanted it no longer equals 3 and the range and the bar are set up again.
void TSubWindow::UpdateScrollBar() {
  if (!Handle()) return;
  if (ScrollBarWanted(Grid())) {
    if (ScrollBarState != 3) {
      SetScrollRange(Handle(), SB_VERT, 0, kScrollRange, FALSE);
      ShowScrollBar(Handle(), SB_VERT, TRUE);
      ScrollBarState = 3;
    }
  } else if (ScrollBarState & 2) {
    ShowScrollBar(Handle(), SB_VERT, FALSE);
    ScrollBarState &= static_cast<std::uint16_t>(~2u);
  }
}

void TSubWindow::UpdateScrollPos() {
  if (ScrollBarState == 3 && Handle()) SetScrollPos(Handle(), SB_VERT, ScrollBoxPosition(Grid()), TRUE);
}

// --- painting --------------------------------------------------------------

void TSubWindow::EvPaint(win::Message&) {
  win::PaintDc dc(Handle());
  Paint(dc, dc.InvalidRect());
}

void TSubWindow::Paint(const win::Dc& dc, const RECT& invalid) {
  if (IsIconic() || !Settings) return;
  dc.Select(FontHandle());
  const int height = CellHeight();
  // The top is rounded down and the bottom up, so partly covered rows are drawn whole. With
  // 16-pixel cells an area from 20 to 50 gives rows 1 to 3.
  int row = std::max(0, static_cast<int>(invalid.top) / height);
  const int end = std::min<int>(Rows, (invalid.bottom + height - 1) / height);
  for (; row < end && TopLine + static_cast<std::uint32_t>(row) < LineCount; ++row) PaintLine(dc, row);
  // Whatever no line covers shows the background.
  RECT client = ClientRect();
  // After the loop row is the first one not drawn. The fills take everything below it and the
  // strip right of the last column; in a WM_PAINT the device context clips them to the area being
  // updated.
  win::Brush background(Settings->background);
  dc.Fill(RECT{0, row * height, client.right, client.bottom}, background.Get());
  dc.Fill(RECT{Columns * CellWidth(), 0, client.right, row * height}, background.Get());
}

void TSubWindow::PaintLine(const win::Dc& dc, int row) {
  // While a selection is dragged its own code draws the rows, so a normal paint must not overwrite
  // them.
  if (Dragging()) return;
  std::string text;
  std::uint16_t attr = GetLine(row, static_cast<int>(TopLine) + row, text);
  if (attr == kNoSuchLine) return;
  const WindowSettings& s = *Settings;
  COLORREF fg = attr == kLineNormal ? s.text : s.highlight, bg = s.background;
  if (attr == kLineCursor) {
    // Stored as row + 1 so that 0 can mean none. The branch below clears it when the row that held
    // the cursor is drawn as an ordinary line.
    CursorPaintRow = static_cast<std::uint16_t>(row + 1);
    // The cursor bar is inverted only in the active window; elsewhere the line keeps the normal
    // colours.
    fg = Active ? Complement(s.text) : s.text;
    bg = Active ? Complement(s.background) : s.background;
  } else if (CursorPaintRow == row + 1) {
    CursorPaintRow = 0;
  }
  const int width = CellWidth(), height = CellHeight(), y = row * height;
  text.resize(std::min<size_t>(text.size(), Columns));
  win::Brush brush(bg);
  dc.Fill(RECT{0, y, Columns * width, y + height}, brush.Get());
  dc.SetColours(fg, bg);
  dc.TextCells(0, y, text, width);
  // FoundLine counts from 1, so 0 matches no row.
  if (FoundLine != static_cast<std::int32_t>(TopLine) + row + 1) return;
  // The match of the last search, inverted; ">>>" when it lies to the right.
  dc.SetColours(Complement(s.background), Complement(s.text));
  // In an 80-column window a match at column 78 is drawn in place, while one at column 79 or
  // beyond puts the marker at column 77.
  if (FoundColumn + 1 < Columns) {
    std::string_view match(text);
    // The start is limited to the text's length because substr throws when it begins past the end.
    match = match.substr(std::min<size_t>(match.size(), FoundColumn), FoundLength);
    dc.TextCells(FoundColumn * width, y, match, width);
  } else {
    dc.TextCells(std::max(0, Columns - 3) * width, y, kMatchBeyondWindow, width);
  }
}

// endRow is exclusive. The background is not erased, since Paint fills every part itself.
void TSubWindow::InvalidateRows(int firstRow, int endRow) const {
  RECT client = ClientRect();
  RECT area{0, firstRow * CellHeight(), client.right, endRow * CellHeight()};
  InvalidateRect(Handle(), &area, FALSE);
}

// Compares TopLine with OldTopLine to choose the smallest redraw: the cursor rows alone, a
// one-line scroll, or all rows. Callers change the position first; TakeCurrentAsOld at the end
// makes it the base for the next move.
void TSubWindow::RedrawAfterMove() {
  if (LineCount == 0 || !Handle()) return;
  ++redraws_;
  ShownFoundLine = 0;
  if (!IsIconic()) {
    const std::int64_t moved = static_cast<std::int64_t>(TopLine) - OldTopLine;
    if (moved == 0) {
      if (CursorPaintRow && CursorPaintRow - 1 != ListCursorRow) InvalidateRows(CursorPaintRow - 1, CursorPaintRow);
    } else if ((moved == 1 || moved == -1) && Rows > HeaderRows + 2) {
      // One line: the rows under the header move by a cell, and only the
      // row uncovered, the old cursor line and the new one are drawn again.
      const int height = CellHeight();
      RECT client = ClientRect();
      RECT area{0, HeaderRows * height, client.right, Rows * height};
      ScrollWindowEx(Handle(), 0, static_cast<int>(-moved) * height, &area, &area, nullptr, nullptr, SW_INVALIDATE);
      if (CursorPaintRow) {
        // The old cursor bar moves with the scrolled pixels. Painted on row 4 (CursorPaintRow 5)
        // and scrolled down one line, it now stands on row 3, which must be drawn again as a plain
        // line. If it left the scrolled area there is nothing to erase.
        const int shifted = CursorPaintRow - 1 - static_cast<int>(moved);
        CursorPaintRow = shifted >= HeaderRows && shifted < Rows ? static_cast<std::uint16_t>(shifted + 1) : 0;
        if (CursorPaintRow) InvalidateRows(shifted, shifted + 1);
      }
      AfterScroll(moved > 0 ? 0 : 2);
      UpdateScrollPos();
    } else {
      InvalidateRows(0, Rows + 1);
      UpdateScrollPos();
    }
    if (ListCursorRow >= 0 && ListCursorRow < Rows) InvalidateRows(ListCursorRow, ListCursorRow + 1);
    // Painting at once lets PaintLine update CursorPaintRow before another move relies on it.
    UpdateWindow(Handle());
  }
  TakeCurrentAsOld();
  DumpScreenForTests();
}

// --- moves -----------------------------------------------------------------

int TSubWindow::CursorDown() {
  MoveCursorDown(Grid());
  return 0;
}

// A 1 asks the caller for more than a simple redraw: LineUp then resets the whole list, and the
// page moves hand the value to ResetLines as keep.
int TSubWindow::CursorUp() { return MoveCursorUp(Grid()) ? 1 : 0; }
int TSubWindow::PageDown() { return MovePageDown(Grid()) ? 1 : 0; }
int TSubWindow::PageUp() { return MovePageUp(Grid()) ? 1 : 0; }

void TSubWindow::LineDown() {
  if (IsIconic()) return;
  CursorDown();
  RedrawAfterMove();
}

void TSubWindow::LineUp() {
  if (IsIconic()) return;
  if (CursorUp()) {
    // The top reached line 0: the whole window is drawn again.
    TakeCurrentAsOld();
    ResetLines(1);
    return;
  }
  RedrawAfterMove();
}

void TSubWindow::ColumnRight() {
  // A window without columns ignores the sideways keys.
  if (ColumnCount == 0) return;
  MoveColumnRight(Grid());
  if (!ScrollToCursorColumn(0)) RedrawAfterMove();
}

void TSubWindow::ColumnLeft() {
  if (ColumnCount == 0) return;
  MoveColumnLeft(Grid());
  if (!ScrollToCursorColumn(0)) RedrawAfterMove();
}

// False means the list could not scroll, and nothing is drawn.
bool TSubWindow::ScrollLineUp() {
  if (!ScrollOneLine(true, Grid())) return false;
  RedrawAfterMove();
  TQVWindow::ScrollLineUp();
  return true;
}

bool TSubWindow::ScrollLineDown() {
  if (!ScrollOneLine(false, Grid())) return false;
  RedrawAfterMove();
  TQVWindow::ScrollLineDown();
  return true;
}

void TSubWindow::OnSelectEnd() {
  // The row is brought back into the window after a drag. The inner max keeps the upper bound from
  // falling below the lower one when Rows is 0.
  ListCursorRow = std::clamp<std::int32_t>(ListCursorRow, 0, std::max(0, Rows - 1));
  TakeCurrentAsOld();
}

void TSubWindow::ShowFoundLine() {
  if (FoundLine <= 0) return;
  // FoundLine counts from 1 and list lines from 0, hence the subtraction.
  if (BringIntoView(static_cast<std::uint32_t>(FoundLine - 1), Grid()))
    RedrawAfterMove();
  else
    ResetLines(0);
}

// Room for the header and two lines, or less for a shorter list: with one header row and LineCount
// 2 the height is 2 cells, not 3.
int TSubWindow::MinClientHeight() const {
  int rows = HeaderRows + 2;
  if (LineCount != 0 && LineCount < static_cast<std::uint32_t>(rows)) rows = static_cast<int>(LineCount);
  return rows * CellHeight();
}

void TSubWindow::EvSize(win::Message& m) {
  // The old grid is saved before the base works out the new one; a resize that changes neither
  // count needs no new layout.
  const std::uint16_t rows = Rows, columns = Columns;
  TQVWindow::EvSize(m);
  if (Rows == rows && Columns == columns) return;
  if (Rows != rows) FitToRows(Grid());
  ScrollToCursorColumn(1);
  ResetLines(1);
}

void TSubWindow::EvGetMinMaxInfo(win::Message& m) {
  auto* info = reinterpret_cast<MINMAXINFO*>(m.lParam);
  // The minimum applies to the whole window, so both frame edges and the caption are added to the
  // client height.
  info->ptMinTrackSize.y = MinClientHeight() + 2 * GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYCAPTION);
  m.result = DefaultProcessing(m);
}

void TSubWindow::EvMdiActivate(win::Message& m) {
  // For a child window lParam is the window being activated. Active must be set before the
  // repaint, because PaintLine picks the cursor colours by it.
  Active = reinterpret_cast<HWND>(m.lParam) == Handle() ? 1 : 0;
  // The cursor line's colours follow whether the window is the active one.
  if (CursorPaintRow && LineCount && !IsIconic()) {
    InvalidateRows(CursorPaintRow - 1, CursorPaintRow);
    UpdateWindow(Handle());
  }
  // Calls the base's Find directly so its handler sees the message too; the virtual Find would
  // lead back here.
  TQVWindow::Find(m);
}

// --- mouse and scroll bar --------------------------------------------------

void TSubWindow::EvLButtonUp(win::Message& m) {
  // Still armed at release means a plain click and no drag: the cursor walks to the pressed row.
  // Header rows are not lines to stand on.
  if (SelectState == kSelectArmed && AnchorRow >= HeaderRows) {
    WalkCursorTo(AnchorRow, Grid());
    RedrawAfterMove();
  }
  TQVWindow::Find(m);
}

void TSubWindow::EvLButtonDblClkMessage(win::Message& m) {
  // The casts to short keep the sign of coordinates left of or above the client area.
  EvLButtonDblClk(m.wParam, POINT{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))});
}

// Overrides call this first and then act on the cursor line.
void TSubWindow::EvLButtonDblClk(WPARAM keys, POINT point) {
  if (keys != kNoAnchorKeys && point.y / CellHeight() != AnchorRow) {
    // A double click on another row first moves there as a click would.
    const LPARAM at = MAKELPARAM(point.x, point.y);
    win::Message down{Handle(), WM_LBUTTONDOWN, keys, at};
    TQVWindow::Find(down);
    win::Message up{Handle(), WM_LBUTTONUP, keys, at};
    EvLButtonUp(up);
  }
  SelectState = kSelectIdle;
}

void TSubWindow::EvVScroll(win::Message& m) {
  int page = 0;
  switch (LOWORD(m.wParam)) {
    case SB_LINEUP:
      // The line steps redraw by themselves, so they skip the ResetLines at the end.
      ScrollLineUp();
      return;
    case SB_LINEDOWN:
      ScrollLineDown();
      return;
    case SB_PAGEUP:
      page = PageUp();
      break;
    case SB_PAGEDOWN:
      page = PageDown();
      break;
    case SB_THUMBPOSITION:
      ScrollToPosition(HIWORD(m.wParam), Grid());
      break;
    case SB_TOP:
      ScrollToPosition(0, Grid());
      break;
    case SB_BOTTOM:
      ScrollToPosition(kScrollRange, Grid());
      break;
    // Tracking messages during a thumb drag end up here, so the list moves only when the thumb is
    // released.
    default:
      return;
  }
  ResetLines(page);
}

// --- keys ------------------------------------------------------------------

void TSubWindow::EvKeyDown(win::Message& m) {
  TQVWindow::EvKeyDown(m);
  // Alt and Ctrl together are left alone, and so are all keys during a drag.
  if (KeyModifiers == (ModAlt | ModCtrl) || Dragging()) return;
  switch (m.wParam) {
    case VK_F1:
      KeyF1();
      break;
    case VK_HOME:
    case VK_CLEAR:
      if (ActiveCodeWindow) ActivateWindowKind(ActiveCodeWindow->Kind);
      break;
    case VK_PRIOR:
      ResetLines(PageUp());
      break;
    case VK_NEXT:
      ResetLines(PageDown());
      break;
    case VK_LEFT:
      ColumnLeft();
      break;
    case VK_UP:
      LineUp();
      break;
    case VK_RIGHT:
      ColumnRight();
      break;
    case VK_DOWN:
      LineDown();
      break;
    case VK_INSERT:
      if (KeyModifiers & ModCtrl)
        CmPageCopy();
      else
        KeyInsert();
      break;
    case VK_DELETE:
      KeyDelete();
      break;
    case VK_F2:
      KeyF2();
      break;
    case VK_F3:
      KeyF3();
      break;
    case VK_F4:
      KeyF4();
      break;
    case VK_F5:
      KeyF5();
      break;
    case VK_F6:
      KeyF6();
      break;
    case VK_F7:
      KeyF7();
      break;
    case VK_F8:
      KeyF8();
      break;
    case VK_F9:
      KeyF9();
      break;
    case VK_F10:
      if (KeyModifiers == ModAlt)
        ShowContextMenuAtCursor();
      else
        KeyF10();
      break;
    default:
      break;
  }
}

void TSubWindow::ShowContextMenuAtCursor() {
  // A third of the way across and just under the cursor line: with 80 columns, 8 by 16 cells and
  // cursor row 4 the point is (216, 80).
  OpenContextMenu(0, POINT{(Columns / 3 + 1) * CellWidth(), (ListCursorRow + 1) * CellHeight()});
}

void TSubWindow::KeyF1() { ToggleMaximize(); }
void TSubWindow::KeyF2() { NextWindowKind((KeyModifiers & ModCtrl) != 0); }
// Sent as a control character so that F4 takes the same path through EvChar as the typed Ctrl+F
// and Ctrl+L.
void TSubWindow::KeyF4() { SendChar((KeyModifiers & ModCtrl) ? kCtrlL : kCtrlF); }
void TSubWindow::KeyF5() { PostCoreKey(RunKeyGo); }
void TSubWindow::KeyF8() { PostCoreKey(RunKeyTrace); }
void TSubWindow::KeyF10() { PostCoreKey(RunKeyStep); }

void TSubWindow::SendChar(wchar_t character) {
  win::Message m{Handle(), WM_CHAR, character, 0};
  Find(m);
}

void TSubWindow::EvChar(win::Message& m) {
  if (Dragging()) return;
  // Ctrl+Q is a prefix for the next character only. It is cleared before the switch, so any other
  // key cancels it; after it Ctrl+R goes to the start of the list and Ctrl+C to the end, instead
  // of paging.
  const bool quoted = QuotePending != 0;
  QuotePending = 0;
  switch (m.wParam) {
    case kCtrlB:
      NextWindowKind(true);
      break;
    case kCtrlC:
      if (quoted) {
        ScrollToPosition(kScrollRange, Grid());
        ResetLines(0);
      } else {
        ResetLines(PageDown());
      }
      break;
    case kCtrlD:
      ColumnRight();
      break;
    case kCtrlE:
      LineUp();
      break;
    case kCtrlF:
      FindInList(0);
      break;
    case kCtrlL:
      FindInList(1);
      break;
    case kEnter:
      // Enter acts as a double click on the current line; the marker value keeps the cursor from
      // moving to the dummy point.
      EvLButtonDblClk(kNoAnchorKeys, POINT{0, 0});
      break;
    case kCtrlO:
      NextWindowKind(false);
      break;
    case kCtrlQ:
      QuotePending = 1;
      break;
    case kCtrlR:
      if (quoted) {
        ScrollToPosition(0, Grid());
        ResetLines(0);
      } else {
        ResetLines(PageUp());
      }
      break;
    case kCtrlS:
      ColumnLeft();
      break;
    case kCtrlX:
      LineDown();
      break;
    case kEsc:
      PostCoreKey(RunKeyStop);
      break;
    default:
      break;
  }
}

// --- find ------------------------------------------------------------------

void TSubWindow::FindInList(int next) {
  // Keys reach this without an enabler, so the target is checked here; the menu commands have
  // CeFind and CeFindNext.
  if (Core().RequireTargetStopped()) SearchAndShow(next);
}

void TSubWindow::SearchAndShow(int next) {
  if (!SearchText(next, static_cast<int>(CursorLine()), static_cast<int>(LineCount))) return;
  // FoundLine must still be set here, since both ShowFoundLine and PaintLine read it.
  // ShownFoundLine is stored afterwards because RedrawAfterMove clears it, and with FoundLine back
  // at 0 later paints mark no match.
  ShowFoundLine();
  ShownFoundLine = FoundLine;
  FoundLine = 0;
}

void TSubWindow::CmFind() { SearchAndShow(0); }
void TSubWindow::CmFindNext() { SearchAndShow(1); }

void TSubWindow::CeFind(win::CommandEnabler& ce) { ce.Enable(!Core().TargetRunning()); }

void TSubWindow::CeFindNext(win::CommandEnabler& ce) {
  const std::string* selected = FindHistory.Selected();
  // Selected may give null, so the pointer is tested before the string; an empty string cannot be
  // searched for again.
  ce.Enable(!Core().TargetRunning() && selected && !selected->empty());
}

}  // namespace melotax::ui
