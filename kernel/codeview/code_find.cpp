#include "kernel/codeview/code_find.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "kernel/codeview/code_navigation.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/scrollback_ring.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

enum : int { PaneCode = 0, PaneCommand = 1 };

// w0: the pane searched.
enum : std::uint32_t { FindInCommandPane = 1, FindInSource = 2, FindInDisassembly = 4 };
// w1: the search flags.
enum : std::uint32_t { FindNext = 1, FindBackward = 2, FindRowsAhead = 0x8000 };
enum : std::uint32_t { FindFound = 1 };

constexpr int kTabWidth = 8;
constexpr char kMatchBeyondPane[] = ">>>";

struct FindState {
  std::array<std::uint32_t, 2> flags{};   // of the last search, per pane
  std::array<std::uint32_t, 2> column{};  // of the last match, per pane
  // Command pane: the ring line of the last match, and the view then.
  std::uint32_t ringLine = 0;
  std::int32_t viewLine = -1;
  std::uint16_t writePos = 0;
  // Disassembly: the first row, the kind above it and the cursor row then.
  std::uint32_t topAddress = 0;
  std::uint8_t topKind = 0;
  std::uint16_t cursorRow = 0;
};
FindState findState;

// The disassembly rows the window's search draws its lines from.
CodeRowInfo findRows;

// Where the match's first byte stands on the row: a TAB advances to the next
// stop of 8 from the origin; the attribute escapes (0xFF, 0xFE, and the
// selector bytes 1-7 an escape leaves in a copied line) take no column.
int ScreenColumnOf(std::string_view text, std::size_t end, int origin) {
  int column = 0;
  for (std::size_t i = 0; i < end && i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == '\t')
      column = column < origin ? origin : origin + ((column - origin) / kTabWidth + 1) * kTabWidth;
    else if (byte == 0xFE || byte == 0xFF || (byte >= 1 && byte <= 7))
      continue;
    else
      ++column;
  }
  return column;
}

// The match in attribute 0x20: its bytes over the row's text, or ">>>" at
// the row's right edge when it lies beyond the pane (not in source view,
// which scrolls to it).
void MarkMatch(int row, int column, int width, std::string_view match, bool edgeMark) {
  TextAttr = AttrMarkerBar;
  if (edgeMark && column >= width - 1) {
    SetScreenCursor(std::max(width - 3, 0), row);
    ScreenPuts(kMatchBeyondPane);
  } else {
    SetScreenCursor(column, row);
    for (char ch : match) {
      if (ch == kAttrEscape || ch == kAttrReset) continue;
      if (CursorColumn >= WindowColumns) break;
      ScreenPutc(ch);
    }
  }
  TextAttr = AttrNormal;
}

int PaneWidth() { return PaneCells.column != 0 ? PaneCells.column : WindowColumns; }

std::string_view FoundLine() { return {CommandLine, strnlen(CommandLine, kStatementTextSize)}; }

std::string_view MatchText(std::string_view line, std::uint32_t from, std::uint32_t to) {
  if (from >= line.size() || to <= from) return {};
  return line.substr(from, std::min<std::size_t>(to, line.size()) - from);
}

// Asks the window to search; true when it found the text.
bool AskWindowToSearch() {
  PostGuiRequest(GuiRequestCode::FindText);
  GuiRequest.params.codeRows = nullptr;
  return GuiRequest.params.w[12] == FindFound;
}

void FindInCommand(bool next) {
  auto& ring = ScrollbackRing;
  const std::uint16_t column = CursorColumn, row = CursorRow;
  GuiRequest.params = {};
  auto& w = GuiRequest.params.w;
  std::uint32_t flags = next ? FindNext | findState.flags[PaneCommand] : FindBackward;
  if (findState.viewLine == ring.viewLine && findState.writePos == ring.write) {
    w[4] = findState.ringLine + 1;
  } else {
    findState.ringLine = static_cast<std::uint32_t>(std::max(ring.viewLine - 1, 0));
    findState.column[PaneCommand] = 0;
  }
  w[0] = FindInCommandPane;
  w[1] = flags;
  w[2] = findState.ringLine;
  w[3] = findState.column[PaneCommand];
  w[5] = 1;
  if (AskWindowToSearch()) {
    findState.flags[PaneCommand] = w[1];
    const std::uint32_t found = w[13];
    findState.ringLine = found;
    const int rows = WindowBottom - WindowTop;
    const std::int32_t foundLine = static_cast<std::int32_t>(found);
    if (foundLine < ring.viewLine - (rows - 1) || foundLine > ring.viewLine - 1) {
      ring.viewLine = std::max(std::min(foundLine + std::max(1, rows / 2), ring.lineCount), rows - 1);
      RedrawCommandWindow(1);
    }
    findState.viewLine = ring.viewLine;
    findState.writePos = ring.write;
    const std::string_view line = FoundLine();
    MarkMatch(WindowBottom - (ring.viewLine - foundLine) - 1, ScreenColumnOf(line, w[14], 0), PaneWidth(),
              MatchText(line, w[14], w[15]), true);
    findState.column[PaneCommand] = w[14];
  }
  SetScreenCursor(column, row);
}

void ShowSourceMatch(const std::uint32_t* w) {
  const std::uint32_t line = w[13];
  const std::uint32_t half = static_cast<std::uint32_t>(CodePaneRows() / 2);
  const std::uint32_t first = line > half + 1 ? line - half : 1;
  HideCurrentLineBar();
  CodeCursor.screenRow = static_cast<std::uint16_t>(CodePaneTop() + (line - first));
  ShowSourceKeepMode(CodeFileName, first);
  CodeCursor.textColumn = static_cast<std::uint16_t>(w[14] + kFirstTextColumn);
  FitCodeCursor();
  const int column = static_cast<int>(w[14]) - CodeHScroll + kFirstTextColumn;
  const std::string_view text = FoundLine();
  MarkMatch(CodeCursor.screenRow, column, PaneWidth(), MatchText(text, w[14], w[15]), false);
}

// The match's row: the pane stays when it still starts with the rows it
// showed; otherwise the match comes to the middle of the pane.
void ShowDisassemblyMatch(const std::uint32_t* w) {
  const int top = CodePaneTop();
  const auto topAt = static_cast<std::size_t>(top);
  int cursorRow = static_cast<int>(w[9]) - 1;
  if (findRows.entry[topAt] == CodeRowTable.entry[topAt]) {
    // The state the first row was drawn from, as its kind tells it.
    const std::uint8_t firstKind = CodeRowTable.kind[topAt];
    CodeRowTable.kind[topAt - 1] =
        firstKind == RowInstruction ? std::uint8_t{RowSourceLine} : static_cast<std::uint8_t>(firstKind - 1);
  } else {
    int firstRow = top;
    const int half = CodePaneRows() / 2;
    if (cursorRow - top >= half) {
      cursorRow -= half;
      firstRow += half;
    }
    CodeViewAddress = findRows.entry[static_cast<std::size_t>(firstRow)];
    ShowDisassemblyAt(findRows.kind[static_cast<std::size_t>(firstRow) - 1]);
  }
  findState.topAddress = CodeRowTable.entry[topAt];
  findState.topKind = CodeRowTable.kind[topAt - 1];
  findState.cursorRow = static_cast<std::uint16_t>(cursorRow);
  CodeCursor.screenRow = static_cast<std::uint16_t>(cursorRow);
  ShowCursorSymbolTitle();
  const std::string_view line = FoundLine();
  MarkMatch(cursorRow, ScreenColumnOf(line, w[14], kFirstTextColumn), PaneWidth(), MatchText(line, w[14], w[15]), true);
}

void FindInCode(bool next) {
  if (CodeViewMode == ViewDisassembly && !RequireTargetStopped()) return;
  if (CodeViewMode != ViewSource && CodeViewMode != ViewDisassembly) return;
  CodePaneSelection pane;
  GuiRequest.params = {};
  auto& w = GuiRequest.params.w;
  const std::uint32_t flags = next ? FindNext | findState.flags[PaneCode] : 0;
  const std::uint16_t cursorRow = CodeCursor.screenRow;
  if (CodeViewMode == ViewSource) {
    const std::uint32_t line = CodeRowTable.entry[cursorRow];
    w[0] = FindInSource;
    w[1] = flags;
    w[2] = line;
    w[3] = CodeCursor.textColumn - kFirstTextColumn;
    w[4] = line + 1;
  } else {
    const auto topAt = static_cast<std::size_t>(CodePaneTop());
    if (CodeRowTable.entry[topAt] == findState.topAddress && CodeRowTable.kind[topAt - 1] == findState.topKind &&
        cursorRow == findState.cursorRow)
      w[4] = cursorRow + 1u;
    else
      findState.column[PaneCode] = 0;
    findRows = CodeRowTable;
    w[0] = FindInDisassembly;
    w[1] = flags | FindRowsAhead;
    w[2] = cursorRow;
    w[3] = findState.column[PaneCode];
    w[7] = WindowBottom;
    w[8] = 0;
    w[9] = cursorRow;
    GuiRequest.params.codeRows = &findRows;
  }
  if (!AskWindowToSearch()) return;
  findState.flags[PaneCode] = w[1];
  if (CodeViewMode == ViewSource)
    ShowSourceMatch(w.data());
  else
    ShowDisassemblyMatch(w.data());
  findState.column[PaneCode] = w[14];
}

}  // namespace

void FindTextInWindow(int mode) {
  if (CodeWindowFocus)
    FindInCode(mode == 1);
  else
    FindInCommand(mode == 1);
  std::memset(ExprText, 0, ExprTextSize);
}

}  // namespace melotax
