// The mouse selection of the text windows: a small state machine that
// selects within one row by character class or whole rows, scrolls at the
// edges and hands the text to the clipboard.
#include <algorithm>
#include <string>

#include "ui/app/message_box.h"
#include "ui/console/command_core.h"
#include "ui/frame/frame_state.h"
#include "ui/framework/clipboard.h"
#include "ui/windows/qv_window.h"

namespace melotax::ui {

namespace {
// Passed to ExtendSelection in place of a column, it asks for the selection to be finished and
// copied instead of extended.
constexpr int kFinish = 0x7FFF;
constexpr std::uint32_t kArmTicks = 4;
// Source view keeps columns 0 to 4 for the line number: a drag cannot start there, a moving column
// is raised to 5, and whole-row copies drop these characters.
constexpr int kLineNumberColumns = 5;
// "メモリが確保できません"
constexpr char kNoMemory[] = "\x83\x81\x83\x82\x83\x8a\x82\xaa\x8a\x6d\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1";

// The text gathered over whole rows, one line per row.
std::string SelectionText;
// Says where FinishSelection takes its text: false means the SelectionColumns range of LineBuffer,
// true means the whole rows collected in SelectionText.
bool SelectionGathered = false;

// Signed client coordinates of a mouse message.
int PointX(LPARAM l) { return static_cast<short>(LOWORD(l)); }
// The sign matters while the mouse is captured: a pointer one pixel above the client area arrives
// as 0xFFFF and must read as -1, not 65535.
int PointY(LPARAM l) { return static_cast<short>(HIWORD(l)); }

bool IsCodeKind(int kind) { return kind == kCodeKind || kind == kCode1Kind; }

}  // namespace

// Class 1 is a word character, 2 a space, 3 everything else, including the bytes of double-byte
// characters. SelectWithinRow widens over classes 1 and 2 but leaves class 3 as it was dragged.
int TQVWindow::CharClass(unsigned char c) const {
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') return 1;
  return c == ' ' ? 2 : 3;
}

bool TQVWindow::InSourceView() const { return IsCodeKind(ActiveKind) && Core().CodeViewShowsSource(); }

bool TQVWindow::ScrollLineUp() {
  // The base cannot scroll; it only redraws the row at the edge.
  if (Rows > 2) {
    win::ClientDc dc(Handle());
    DrawLoadedRow(dc, 1, false);
    if (HeaderRows && Rows > 3) DrawLoadedRow(dc, 2, false);
  }
  // False tells StepWholeRows that no new row came into view, so it stops at the edge.
  return false;
}

bool TQVWindow::ScrollLineDown() {
  if (Rows > 2) {
    win::ClientDc dc(Handle());
    DrawLoadedRow(dc, Rows - 2, false);
  }
  return false;
}

// Draws from LineBuffer as it stands, so the row must have been loaded just before. With start 4,
// end 9 and rowLength 20, cells 0-3 are plain, 4-8 inverted and 9-19 plain.
void TQVWindow::DrawRow(int row, const win::Dc& dc) {
  dc.Select(FontHandle());
  const SelectionColumnsRecord& s = SelectionColumns;
  struct Piece {
    int from, to;
    bool inverted;
  } pieces[] = {{0, s.start, false}, {s.start, s.end, true}, {s.end, s.rowLength, false}};
  for (const Piece& p : pieces) {
    if (p.from >= p.to) continue;
    int to = std::min<int>(p.to, Columns);
    DrawCells(dc, LineBuffer, AttrBuffer, row, row + 1, p.from, to, 0, p.inverted);
    if (to == Columns) break;
  }
}

// LoadRow overwrites LineBuffer and AttrBuffer, so after this call they hold this row and not the
// one loaded earlier.
void TQVWindow::DrawLoadedRow(const win::Dc& dc, int row, bool inverted) {
  int length = std::clamp(LoadRow(row), 0, kRowBufferBytes - 1);
  dc.Select(FontHandle());
  // The whole row in the window's colours, the text inverted when selected.
  DrawCells(dc, LineBuffer, AttrBuffer, row, row + 1, 0, std::min<int>(Columns, kRowBufferBytes), 0, false);
  if (inverted && length)
    DrawCells(dc, LineBuffer, AttrBuffer, row, row + 1, 0, std::min<int>(length, Columns), 0, true);
}

void TQVWindow::SelectWithinRow(const win::Dc& dc, int column, int row) {
  // Turns the absolute anchor back into a window row before the scroll count is cleared: anchor 5
  // after two rows scrolled down becomes row 3.
  AnchorRow -= SelectionScroll;
  SelectionRow = row;
  SelectionScroll = 0;
  SelectionText.clear();
  SelectionGathered = false;
  int length = std::clamp(LoadRow(AnchorRow), 0, kRowBufferBytes - 1);
  // Both the clicked column and the current one belong to the selection, hence the + 1 on the
  // exclusive end. Dragging left from 9 to 4 gives 4 to 10; a click beyond the text clamps to an
  // empty range.
  int start = std::min(ClickColumn, column), end = std::max(ClickColumn, column) + 1;
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  // Widen to whole words: the start leftwards over its own class, the end
  // rightwards over the class of the last selected character.
  if (start < length) {
    // A click on column 6 of "int foo_bar" starts as 6 to 7 and widens to 4 to 11, the whole of
    // foo_bar.
    int cls = CharClass(static_cast<unsigned char>(LineBuffer[start]));
    while (cls != 3 && start > 0 && CharClass(static_cast<unsigned char>(LineBuffer[start - 1])) == cls) --start;
  }
  if (end > start) {
    int cls = CharClass(static_cast<unsigned char>(LineBuffer[end - 1]));
    while (cls != 3 && end < length && CharClass(static_cast<unsigned char>(LineBuffer[end])) == cls) ++end;
  }
  SelectionColumns = {static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(end),
                      static_cast<std::uint16_t>(length)};
  DrawRow(AnchorRow, dc);
}

// Moves the selection's end one row at a time toward the target (rows
// counted absolutely: window row + rows scrolled). False when it stopped early.
bool TQVWindow::StepWholeRows(const win::Dc& dc, int target) {
  int skip = (IsCodeKind(Kind) && InSourceView()) ? kLineNumberColumns : 0;
  // Loads the row as a side effect. A row shorter than the skipped number columns still gives its
  // CR LF, so the copy keeps one line per row.
  auto lineOf = [&](int windowRow) {
    int length = std::clamp(LoadRow(windowRow), 0, kRowBufferBytes - 1);
    std::string line(LineBuffer, static_cast<size_t>(length));
    return line.substr(std::min<size_t>(line.size(), static_cast<size_t>(skip))) + "\r\n";
  };
  int anchor = AnchorRow;  // absolute
  while (SelectionRow != target) {
    // Leaving the anchor row switches from columns to whole rows: the anchor's full line becomes
    // the first text, whatever columns were selected in it.
    if (!SelectionGathered) {
      SelectionText = lineOf(anchor - SelectionScroll);
      SelectionGathered = true;
      SelectionColumns = {0, Columns, Columns};
      DrawLoadedRow(dc, anchor - SelectionScroll, true);
    }
    int step = target > SelectionRow ? 1 : -1;
    int next = SelectionRow + step;
    // With the anchor at 5 and the end at 7, a target of 9 adds row 8 (distance 3 against 2),
    // while a target of 3 first drops 7 and 6, then adds 4 and 3.
    bool away = std::abs(next - anchor) > std::abs(SelectionRow - anchor);
    if (away) {
      int windowRow = next - SelectionScroll;
      if (windowRow < 0 || windowRow >= Rows) {
        // Past the edge: the content scrolls a row, or the step ends.
        if (!(step < 0 ? ScrollLineUp() : ScrollLineDown())) return false;
        // The scroll count keeps absolute rows steady while the content moves: with 20 rows,
        // absolute row 20 lies outside at scroll 0 and becomes window row 19 at scroll 1.
        SelectionScroll += step;
        windowRow = next - SelectionScroll;
        std::string line = lineOf(windowRow);
        step > 0 ? SelectionText.append(line) : SelectionText.insert(0, line);
        DrawLoadedRow(dc, windowRow, true);
        SelectionRow = next;
        // Ending after one scrolled row leaves the pace of edge scrolling to the callers, which
        // come back through DragStep.
        return false;
      }
      std::string line = lineOf(windowRow);
      step > 0 ? SelectionText.append(line) : SelectionText.insert(0, line);
      DrawLoadedRow(dc, windowRow, true);
    } else {
      // Back toward the anchor: the row left goes back to normal.
      int windowRow = SelectionRow - SelectionScroll;
      // The line is built again just for its length, which is cut from the end of the text below
      // the anchor and from the front above it. It must therefore match what was added.
      std::string line = lineOf(windowRow);
      if (step < 0 && SelectionText.size() >= line.size())
        SelectionText.erase(SelectionText.size() - line.size());
      else if (step > 0 && SelectionText.size() >= line.size())
        SelectionText.erase(0, line.size());
      DrawLoadedRow(dc, windowRow, false);
    }
    SelectionRow = next;
    MSG pending;
    // A waiting mouse message ends the walk so that the newer position can set the target. Page
    // copy ignores such messages because it has to reach the last row in one call.
    if (!(SelectState & kSelectPageCopy) && PeekMessageW(&pending, Handle(), WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE))
      return false;
  }
  return true;
}

void TQVWindow::FinishSelection(const win::Dc& dc) {
  SelectState = kSelectIdle;
  OnSelectEnd();
  std::string text;
  if (!SelectionGathered) {
    text.assign(LineBuffer + SelectionColumns.start,
                LineBuffer + std::max(SelectionColumns.start, SelectionColumns.end));
  } else {
    text = SelectionText;
    InvalidateRect(Handle(), nullptr, FALSE);
  }
  if (!win::PutTextOnClipboard(Handle(), text)) {
    ShowMessageBox(MainFrameHandle(), kNoMemory, "Memory Error", MB_ICONEXCLAMATION | MB_TASKMODAL);
    InvalidateAll();
  }
  if (!SelectionGathered) {
    // Collapsing the range to the row's end leaves no inverted piece, and the anchor row is then
    // redrawn plain. Whole-row selections were already invalidated above.
    SelectionColumns.start = SelectionColumns.end = SelectionColumns.rowLength;
    SelectionRow = 0;
    DrawLoadedRow(dc, AnchorRow, false);
  }
  SelectionText.clear();
  SelectionGathered = false;
}

// Takes a window row and adds the scroll count to get the absolute target: row 19 after three rows
// scrolled down is 22. If the end is still on the anchor row afterwards, the selection falls back
// to columns within that row.
void TQVWindow::ExtendSelection(int column, int row) {
  win::ClientDc dc(Handle());
  ClickTick = TickCount;
  if (column == kFinish) {
    FinishSelection(dc);
    return;
  }
  if (SelectState == kSelectArmed) {
    SelectionScroll = 0;
    SelectionText.clear();
    SelectionGathered = false;
    SelectionRow = AnchorRow;
  }
  int target = row + SelectionScroll;
  if (target != AnchorRow) {
    StepWholeRows(dc, target);
    if (SelectionRow != AnchorRow) return;
  }
  SelectWithinRow(dc, column, row);
}

void TQVWindow::DragStep() {
  switch (SelectState & ~kSelectPageCopy) {
    case kSelectArmed:
      // The button must have been down for more than four ticks, so a short click does not start a
      // selection or replace the clipboard.
      if (TickCount - ClickTick <= kArmTicks) return;
      if (InSourceView() && ClickColumn <= 4) return;
      OnSelectBegin();
      if (Kind == kMemoKind) {
        SelectionWindow = nullptr;
        return;
      }
      SetCapture(Handle());
      // The state must still be armed here, since that is what makes ExtendSelection reset the
      // scroll count and the gathered text; it becomes dragging afterwards.
      ExtendSelection(ClickColumn, AnchorRow);
      SelectState = kSelectDragging;
      break;
    case kSelectBelow:
      // Row Rows is one past the bottom, as -1 is one past the top, so the walk runs to the edge
      // and then tries to scroll one row.
      ExtendSelection(0, Rows);
      break;
    case kSelectAbove:
      ExtendSelection(0, -1);
      break;
    case kSelectFinishing:
      ExtendSelection(kFinish, 0);
      ReleaseCapture();
      SelectState = kSelectIdle;
      SelectionWindow = nullptr;
      break;
    default:
      break;
  }
}

void TQVWindow::EvLButtonDown(win::Message& m) {
  if ((SelectState & kSelectActivated) && TickCount - ClickTick < 5) {
    SelectState = kSelectIdle;  // the click that activated the window
    return;
  }
  int x = PointX(m.lParam), y = PointY(m.lParam);
  ClickColumn = x / CellWidth();
  AnchorRow = y / CellHeight();
  if (ClickColumn < Columns && AnchorRow < Rows) {
    SelectionWindow = this;
    SelectState = kSelectArmed;
    ClickTick = TickCount;
  } else {
    SelectState = kSelectIdle;
    m.result = DefaultProcessing(m);
  }
}

void TQVWindow::EvLButtonUp(win::Message&) {
  SelectionWindow = nullptr;
  std::uint16_t state = SelectState & ~kSelectPageCopy;
  // An armed click that never became a drag falls through to idle without copying.
  if (state == kSelectDragging || state == kSelectBelow || state == kSelectAbove) {
    SelectState = kSelectFinishing;
    DragStep();
  }
  SelectState = kSelectIdle;
}

void TQVWindow::EvMouseMove(win::Message& m) {
  std::uint16_t state = SelectState & ~kSelectPageCopy;
  if (state == kSelectArmed || state == kSelectFinishing) {
    DragStep();
    return;
  }
  if (state != kSelectDragging && state != kSelectBelow && state != kSelectAbove) return;
  // The button went up without this window handling it, so the drag is finished as if it had been
  // released here.
  if (!(m.wParam & MK_LBUTTON)) {
    SelectState = kSelectFinishing;
    DragStep();
    return;
  }
  int x = PointX(m.lParam), y = PointY(m.lParam);
  int column = x / CellWidth();
  // Division rounds toward zero, so -5 / 16 would give row 0; negative positions are mapped to -1
  // explicitly.
  int row = y < 0 ? -1 : y / CellHeight();
  if (IsCodeKind(Kind) && InSourceView()) column = std::max(column, kLineNumberColumns);
  // While the pointer stays outside on the same side, DragStep does the scrolling; extra mouse
  // movement must not speed it up.
  if ((state == kSelectAbove && row < 0) || (state == kSelectBelow && row >= Rows)) return;
  ExtendSelection(column, row);
  if (SelectState < 9) SelectState = row < 0 ? kSelectAbove : (row < Rows ? kSelectDragging : kSelectBelow);
}

void TQVWindow::CmPageCopy() {
  // Every visible row, each ended by CR LF, through the selection itself.
  OnSelectBegin();
  SetCapture(Handle());
  SelectState = kSelectArmed;
  ClickColumn = 0;
  AnchorRow = 0;
  // This first call, made while armed, clears old text and loads row 0. The state set next carries
  // kSelectPageCopy, so the walk to the last row is not cut short.
  ExtendSelection(0, 0);
  SelectState = kSelectPageCopy | kSelectDragging;
  ExtendSelection(0, Rows - 1);
  SelectState = kSelectFinishing;
  DragStep();
}

}  // namespace melotax::ui
