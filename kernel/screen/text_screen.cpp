/*
 * Bytes printed here become character and attribute pairs in one shared cell array, at the cursor
 * of the selected screen window. ScreenPutc is a small state machine: TextAttr and DbcsLeadPending
 * carry an unfinished colour escape or double-byte character from one call to the next. The
 * selected window's cursor and bounds live in globals and its context entry can be stale, so a
 * switch must store before it loads. Printing also widens a per-pane dirty rectangle, while
 * scrolling inside the command task posts a request to the GUI.
 */
#include "kernel/screen/text_screen.h"

#include <algorithm>

#include "kernel/screen/console.h"
#include "kernel/screen/scrollback_ring.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"

namespace melotax {

std::array<std::uint8_t, kTextScreenBytes> TextScreen{};

std::uint16_t ScreenColumns = kScreenColumnsMax;
std::uint16_t ScreenRows = 20;
std::uint16_t CodeRows = 10;
std::uint16_t CmdRows = 10;

std::uint16_t CursorColumn = 0;
std::uint16_t CursorRow = 0;
std::uint32_t CursorCell = 0;
std::uint16_t WindowTop = 0;
std::uint16_t WindowBottom = 0;
std::uint16_t WindowColumns = kScreenColumnsMax;
std::uint16_t CurrentScreenWindow = ScreenConsole;

std::array<ScreenWindowContext, 4> ScreenWindowContexts{{{0, 0, 0, 0}, {0, 1, 1, 17}, {0, 0, 0, 0}, {0, 0, 0, 160}}};

std::uint16_t TextAttr = AttrNormal;
std::uint16_t SavedTextAttr = AttrNormal;
std::uint16_t DbcsLeadPending = 0;
std::uint16_t HeldLeadByte = 0;
std::uint16_t CodeViewMode = 0;

std::array<DirtyRect, 2> DirtyRects{};

namespace {

// The ranges overlap, so a byte can carry several bits: 0x81 gets 1 + 2 = 3, 0xB1 gets 2 + 4 = 6,
// and 0xFF gets 0x80 alone.
constexpr std::array<std::uint8_t, 256> BuildCharClassTable() {
  std::array<std::uint8_t, 256> table{};
  for (int ch = 0; ch < 256; ++ch) {
    std::uint8_t bits = 0;
    if ((ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC)) bits |= 1;
    if ((ch >= 0x40 && ch <= 0x7E) || (ch >= 0x80 && ch <= 0xFC)) bits |= 2;
    if (ch >= 0xA1 && ch <= 0xDF) bits |= 4;
    if (ch == 0x08 || ch == 0x09 || ch == 0x0A || ch == 0x0D || ch == 0xFE || ch == 0xFF) bits |= 0x80;
    table[static_cast<std::size_t>(ch)] = bits;
  }
  return table;
}

// Attributes chosen by the escape bytes 0xFF 1 .. 0xFF 7.
constexpr std::uint8_t kEscapeAttributes[] = {0x20, 0x30, 0x60, 0x70, 0x02, 0x03, 0x06};

struct ScreenWindowStackEntry {
  std::uint16_t window = 0;
  std::uint16_t columns = 0;
  std::uint16_t attribute = 0;
};
constexpr int kScreenWindowStackDepth = 3;
std::array<ScreenWindowStackEntry, kScreenWindowStackDepth> screenWindowStack{};
int screenWindowStackDepth = 0;
// Pushes refused on a full stack are the innermost ones, so their pops arrive first and are used
// up by this count before a real entry is taken.
int refusedPushes = 0;

std::size_t CellOffset(int column, int row) {
  return static_cast<std::size_t>(row) * kScreenRowBytes + static_cast<std::size_t>(column) * kCellBytes;
}

void StoreCell(int column, int row, std::uint8_t ch, std::uint8_t attribute) {
  const std::size_t offset = CellOffset(column, row);
  TextScreen[offset] = ch;
  TextScreen[offset + 1] = attribute;
}

// The code pane's bottom row (window 1's bottom): rows above it belong to the
// code pane, that row and those below to the command pane.
int CodePaneBottom() {
  return CurrentScreenWindow == ScreenCodePane ? WindowBottom : ScreenWindowContexts[ScreenCodePane].bottom;
}

bool RowInWindow(int row) { return row >= WindowTop && row < WindowBottom; }

void UpdateCursorCell() { CursorCell = static_cast<std::uint32_t>(CellOffset(CursorColumn, CursorRow)); }

void StoreWindow(int window) {
  ScreenWindowContexts[static_cast<std::size_t>(window & 3)] = {CursorColumn, CursorRow, WindowTop, WindowBottom};
}

void LoadWindow(int window) {
  const ScreenWindowContext& next = ScreenWindowContexts[static_cast<std::size_t>(window & 3)];
  CursorColumn = next.cursorColumn;
  CursorRow = next.cursorRow;
  WindowTop = next.top;
  WindowBottom = next.bottom;
  UpdateCursorCell();
}

void AdvanceCursor(int cells) {
  CursorColumn = static_cast<std::uint16_t>(CursorColumn + cells);
  UpdateCursorCell();
}

void LineFeed() {
  if (CurrentScreenWindow == ScreenPortDisplay) return;
  // WindowBottom is exclusive: with bottom 20, a feed on row 19 scrolls and stays on 19, while one
  // on row 18 just moves to 19.
  if (CursorRow + 1 >= WindowBottom) {
    CursorRow = static_cast<std::uint16_t>(WindowBottom > 0 ? WindowBottom - 1 : 0);
    ScrollScreenWindow(0);
  } else {
    ++CursorRow;
  }
  CursorColumn = 0;
  DbcsLeadPending = 0;
  UpdateCursorCell();
}

void BackSpace() {
  // A cursor beyond the last column stays put, as does one at column 0, which would otherwise wrap
  // to 65535.
  if (CursorColumn == 0 || CursorColumn >= ScreenColumns) return;
  --CursorColumn;
  if (RowInWindow(CursorRow) && CursorColumn < WindowColumns) StoreCell(CursorColumn, CursorRow, ' ', AttrNormal);
  UpdateCursorCell();
}

void Tab() {
  // Outside source mode the code pane's tab stops are shifted by five columns: 5, 13, 21 instead
  // of 8, 16, 24. The loop prints at least one blank, so a tab on a stop goes on to the next.
  const int offset = (CurrentScreenWindow == ScreenCodePane && CodeViewMode != 2) ? 5 : 0;
  do {
    ScreenPutc(' ');
  } while ((CursorColumn - offset) % 8 != 0 && CursorColumn < ScreenColumns);
}

void PutOrdinary(std::uint8_t ch) {
  if (RowInWindow(CursorRow) && CursorColumn < WindowColumns)
    StoreCell(CursorColumn, CursorRow, ch, static_cast<std::uint8_t>(TextAttr));
  AdvanceCursor(1);
}

}  // namespace

const std::array<std::uint8_t, 256> CharClassTable = BuildCharClassTable();

void InitTextScreen() {
  TextScreen.fill(0);
  ResetScrollbackRing();
  DirtyRects = {};
  screenWindowStackDepth = 0;
  refusedPushes = 0;
}

void ClearScreenRows(int rows) {
  rows = std::clamp(rows, 0, kScreenRowsMax);
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < kScreenColumnsMax; ++column) StoreCell(column, row, ' ', AttrNormal);
}

// Only the live values change hands here. CurrentScreenWindow keeps its old value and is left for
// the caller to set afterwards.
void SelectScreenWindow(int from, int to) {
  StoreWindow(from);
  LoadWindow(to);
}

void RestoreConsoleWindow() {
  SelectScreenWindow(CurrentScreenWindow, ScreenConsole);
  CurrentScreenWindow = ScreenConsole;
}

void PushScreenWindow(std::uint16_t attribute, int pop) {
  if (pop == 0) {
    if (screenWindowStackDepth == kScreenWindowStackDepth) {
      ++refusedPushes;
      return;
    }
    screenWindowStack[static_cast<std::size_t>(screenWindowStackDepth++)] = {CurrentScreenWindow, WindowColumns,
                                                                             TextAttr};
    TextAttr = attribute;
    WindowColumns = ScreenColumns;
    SelectScreenWindow(CurrentScreenWindow, ScreenMessage);
    CurrentScreenWindow = ScreenMessage;
    return;
  }
  if (refusedPushes > 0) {
    --refusedPushes;
    return;
  }
  if (screenWindowStackDepth == 0) return;
  const ScreenWindowStackEntry entry = screenWindowStack[static_cast<std::size_t>(--screenWindowStackDepth)];
  TextAttr = entry.attribute;
  WindowColumns = entry.columns;
  // Storing the message window's cursor lets the next push continue where its text ended.
  SelectScreenWindow(ScreenMessage, entry.window);
  CurrentScreenWindow = entry.window;
}

int ScreenWindowStackDepth() { return screenWindowStackDepth; }

void SetScreenCursor(int column, int row) {
  CursorColumn = static_cast<std::uint16_t>(column);
  CursorRow = static_cast<std::uint16_t>(row);
  UpdateCursorCell();
}

void ScreenPutc(char character) {
  const auto ch = static_cast<std::uint8_t>(character);
  // A held lead byte has not moved the cursor, so its second byte marks the next column; the first
  // cell was marked when the lead byte came.
  MarkRowDirty(CursorColumn + DbcsLeadPending, CursorRow);

  // 0xFF followed by 3 selects entry 2 of the table, 0x60. A byte outside 1 to 7 is printed as a
  // plain character in the line-number attribute, even a control value.
  if (TextAttr == kAttrEscapePending) {
    if (ch >= 1 && ch <= 7) {
      TextAttr = kEscapeAttributes[ch - 1];
      return;
    }
    TextAttr = AttrLineNumbers;
    PutOrdinary(ch);
    return;
  }

  if ((CharClassTable[ch] & 0x80) && !DbcsLeadPending) {
    switch (ch) {
      case 0x0D:
        CursorColumn = 0;
        DbcsLeadPending = 0;
        UpdateCursorCell();
        return;
      case 0x0A:
        LineFeed();
        return;
      case 0x08:
        BackSpace();
        return;
      case 0x09:
        Tab();
        return;
      case 0xFE:
        TextAttr = AttrNormal;
        return;
      default:  // 0xFF
        SavedTextAttr = TextAttr;
        TextAttr = kAttrEscapePending;
        return;
    }
  }

  // Past the edge nothing is stored, but the column keeps counting until a CR, for instance,
  // resets it.
  if (CursorColumn >= ScreenColumns) {
    AdvanceCursor(1);
    DbcsLeadPending = 0;
    return;
  }

  if (DbcsLeadPending) {
    if (RowInWindow(CursorRow)) {
      const auto attribute = static_cast<std::uint8_t>(TextAttr);
      // With WindowColumns 80, column 78 takes both halves; column 79 has room for only one and
      // gets a blank instead of half a character.
      if (CursorColumn + 1 < WindowColumns) {
        StoreCell(CursorColumn, CursorRow, static_cast<std::uint8_t>(HeldLeadByte), attribute);
        StoreCell(CursorColumn + 1, CursorRow, ch, attribute);
      } else if (CursorColumn + 1 == WindowColumns) {
        StoreCell(CursorColumn, CursorRow, ' ', attribute);
      }
    }
    DbcsLeadPending = 0;
    AdvanceCursor(2);
    return;
  }

  if (JapaneseText == 1 && IsLeadByteClass(ch)) {
    // A pair cannot start in the last column. The blank moves the cursor to ScreenColumns, so the
    // second byte is then dropped by the edge test above.
    if (CursorColumn == ScreenColumns - 1) {
      PutOrdinary(' ');
      return;
    }
    HeldLeadByte = ch;
    DbcsLeadPending = 1;
    return;
  }

  PutOrdinary(ch);
}

void ScreenPuts(const char* text) {
  while (*text != '\0') ScreenPutc(*text++);
}

void ClearToEndOfRow(int column, int row) {
  if (ConsoleCaptureActive() || column >= ScreenColumns || row < 0 || row >= kScreenRowsMax) return;
  MarkRowDirty(column, row);
  MarkRowDirty(ScreenColumns - 1, row);
  for (int c = column; c < WindowColumns; ++c) StoreCell(c, row, ' ', AttrNormal);
}

void MarkRowDirty(int column, int row) {
  // The GUI paints only cells of the screen: a cursor beyond the last
  // column marks the last one, rows outside the screen mark nothing.
  if (row < 0 || row >= kScreenRowsMax) return;
  column = std::clamp(column, 0, kScreenColumnsMax - 1);
  DirtyRect& rect = DirtyRects[row < CodePaneBottom() ? PaneCode : PaneCommand];
  const auto c = static_cast<std::uint16_t>(column);
  const auto r = static_cast<std::uint16_t>(row);
  // The first cell replaces a clean rectangle and later ones widen it: cells (5, 3) and (9, 7)
  // give left 5, right 10, top 3, bottom 8.
  if (rect.bottom == 0) {
    rect = {c, static_cast<std::uint16_t>(c + 1), r, static_cast<std::uint16_t>(r + 1)};
    return;
  }
  rect.left = std::min(rect.left, c);
  rect.right = std::max<std::uint16_t>(rect.right, static_cast<std::uint16_t>(c + 1));
  rect.top = std::min(rect.top, r);
  rect.bottom = std::max<std::uint16_t>(rect.bottom, static_cast<std::uint16_t>(r + 1));
}

// A rectangle across both panes is cut at the split row, since each pane has its own dirty record.
// Each half then has the split as an edge, which ends the recursion: rows 5 to 12 with split 9
// become 5 to 9 and 9 to 12, ends exclusive.
void MarkRectDirty(int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  const int split = CodePaneBottom();
  if (top < split && split < bottom) {
    MarkRectDirty(left, top, right, split);
    MarkRectDirty(left, split, right, bottom);
    return;
  }
  MarkRowDirty(left, top);
  MarkRowDirty(right - 1, bottom - 1);
}

void ScrollScreenWindow(int direction) {
  const int rows = WindowBottom - WindowTop;
  if (rows <= 0) return;
  // Request rows count from the top of the pane. With CodeRows 10 and a command window of rows 10
  // to 19, direction 0 gives w = 0, 1, 0, 9: nine rows move from row 1 to row 0.
  if (InCmdTask) {
    const bool codePane = WindowTop < CodePaneBottom();
    const int base = codePane ? 1 : CodeRows;
    const int upper = WindowTop - base;
    GuiRequest.params.w[0] = codePane ? 1 : 0;
    GuiRequest.params.w[1] = static_cast<std::uint32_t>(direction == 0 ? upper + 1 : upper);
    GuiRequest.params.w[2] = static_cast<std::uint32_t>(direction == 0 ? upper : upper + 1);
    GuiRequest.params.w[3] = static_cast<std::uint32_t>(rows - 1);
    PostGuiRequest(GuiRequestCode::ScrollPane);
  }
  const std::size_t bytes = static_cast<std::size_t>(WindowColumns) * kCellBytes;
  // Rows are copied top first when moving up and bottom first when moving down, so each one is
  // read before it is overwritten.
  if (direction == 0) {
    for (int row = WindowTop; row < WindowBottom - 1; ++row)
      std::copy_n(&TextScreen[CellOffset(0, row + 1)], bytes, &TextScreen[CellOffset(0, row)]);
  } else {
    for (int row = WindowBottom - 1; row > WindowTop; --row)
      std::copy_n(&TextScreen[CellOffset(0, row - 1)], bytes, &TextScreen[CellOffset(0, row)]);
  }
  const int freed = direction == 0 ? WindowBottom - 1 : WindowTop;
  for (int column = 0; column < WindowColumns; ++column) StoreCell(column, freed, ' ', AttrNormal);
}

namespace {

bool OnScreen(int column, int row) {
  return column >= 0 && column < kScreenColumnsMax && row >= 0 && row < kScreenRowsMax;
}

}  // namespace

std::uint8_t GetCellAttr(int column, int row) {
  return OnScreen(column, row) ? TextScreen[CellOffset(column, row) + 1] : 0;
}

void SetCellAttr(int column, int row, std::uint8_t attribute) {
  if (OnScreen(column, row)) TextScreen[CellOffset(column, row) + 1] = attribute;
}

std::uint8_t GetCellChar(int column, int row) {
  return OnScreen(column, row) ? TextScreen[CellOffset(column, row)] : 0;
}

void SetScreenSplit(int kind) {
  ScreenColumns = kScreenColumnsMax;
  // The panes may fill at most 159 rows together. With kind 10 the code pane gives way: CmdRows 60
  // and CodeRows 120 leave CodeRows at 99. For other kinds the command pane does.
  if (CodeRows + CmdRows > kScreenRowsMax - 1) {
    if (kind == 10)
      CodeRows = static_cast<std::uint16_t>(kScreenRowsMax - 1 - CmdRows);
    else
      CmdRows = static_cast<std::uint16_t>(kScreenRowsMax - 1 - CodeRows);
  }
  ScreenRows = static_cast<std::uint16_t>(CodeRows + CmdRows);

  // Bring the live window values into the contexts, adjust, and reload.
  const int selected = CurrentScreenWindow;
  StoreWindow(selected);
  ScreenWindowContext& console = ScreenWindowContexts[ScreenConsole];
  // Taken before the bounds change below. Old bottom 20 and cursor row 17 give 2, so with
  // ScreenRows 30 the twin-window case puts the cursor on row 27.
  const int distanceFromBottom = console.bottom - 1 - console.cursorRow;
  // Rows the command pane gains from the code pane still hold what the code
  // pane drew there; above the command pane's own text they start blank.
  for (int row = CodeRows; row < std::min<int>(console.top, kScreenRowsMax); ++row) {
    for (int column = 0; column < kScreenColumnsMax; ++column) StoreCell(column, row, ' ', AttrNormal);
    MarkRowDirty(0, row);
    MarkRowDirty(kScreenColumnsMax - 1, row);
  }
  console.top = CodeRows;
  console.bottom = ScreenRows;
  // While the twin code window takes over, the console cursor keeps its
  // distance from the bottom.
  const int cursorRow =
      GuiRequest.code == GuiRequestCode::ActivateTwinCode ? ScreenRows - 1 - distanceFromBottom : console.cursorRow;
  // The upper limit never falls below the top, because std::clamp requires its low bound not to
  // exceed the high one.
  const int lastConsoleRow = std::max<int>(console.top, ScreenRows - 1);
  console.cursorRow = static_cast<std::uint16_t>(std::clamp<int>(cursorRow, console.top, lastConsoleRow));
  ScreenWindowContext& code = ScreenWindowContexts[ScreenCodePane];
  code.top = 1;
  // Row 0 and row CodeRows - 1 stay outside the code window, so CodeRows 10 gives rows 1 to 8.
  // Zero is tested because the subtraction would wrap in 16 bits.
  code.bottom = static_cast<std::uint16_t>(CodeRows > 0 ? CodeRows - 1 : 0);
  const int lastCodeRow = std::max(1, CodeRows - 2);
  code.cursorRow = static_cast<std::uint16_t>(std::clamp<int>(code.cursorRow, 1, lastCodeRow));
  // Reloading makes the adjusted values live; without it the next StoreWindow would overwrite them
  // with the old ones.
  LoadWindow(selected);
}

}  // namespace melotax
