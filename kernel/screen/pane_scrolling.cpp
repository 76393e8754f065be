/*
 * Moves the command pane over the scroll-back ring by line, page or scroll box, and passes the
 * same commands to KeyHooks while the code window has the focus. HandleScrollCommand turns scroll
 * codes into these moves. A move first brings ring.view to the edge it works from, then draws ring
 * rows, updates ring.viewLine and reports the new scroll-box position. The last row of the pane
 * holds the current line and stays out of the scrolling. RedrawCommandWindow rebuilds the whole
 * pane and also rewrites the end of the ring.
 */
#include "kernel/screen/pane_scrolling.h"

#include <algorithm>
#include <cstring>

#include "kernel/input/key_hooks.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/scroll_positions.h"
#include "kernel/screen/scrollback_ring.h"
#include "kernel/screen/text_screen.h"
#include "kernel/task/command_task.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

std::uint32_t CmdThumbAtEnd = 0;

namespace {

auto& Ring() { return ScrollbackRing; }

// Rows of the selected window; the last holds the current line.
int PaneRows() { return WindowBottom - WindowTop; }

// With anchor 1 the view stands on the line above the top row, the next one to draw when going up;
// with anchor 0 it stands after the last drawn row, the next one to draw when going down. The two
// functions here convert between them, so a change of direction neither repeats nor skips a pane
// of lines.
void ViewToTopAnchor() {
  auto& ring = Ring();
  const int rows = PaneRows();
  if (ring.viewAtEnd) {
    ring.view = RingMoveLines(-(rows + 1), ring.lineStart);
    ring.viewAtEnd = false;
  } else if (ring.anchor == 0) {
    ring.view = RingMoveLines(-(rows + 1), ring.view);
  }
  ring.anchor = 1;
}

// 1 when the view follows the end (nothing done).
int ViewToBottomAnchor() {
  auto& ring = Ring();
  if (ring.viewAtEnd) return 1;
  if (ring.anchor == 1) {
    const int rows = PaneRows();
    // At the oldest line there is no line above the top row to stand on, so the way down is one
    // line shorter.
    ring.view = RingMoveLines(ring.view == ring.oldest ? rows - 1 : rows, ring.view);
    ring.anchor = 0;
  }
  return 0;
}

// Draws the ring rows from position until the current line; returns where
// it stopped and how many rows were drawn.
std::uint16_t DrawRingRows(std::uint16_t position, int& drawn) {
  drawn = 0;
  for (int row = WindowTop; row <= WindowBottom - 2 && position != Ring().lineStart; ++row, ++drawn)
    position = DrawRingLine(row, position);
  return position;
}

// Scrolls the ring rows (the pane without its last row) by one.
void ScrollRingRows(int direction) {
  // The bottom edge is moved up just for the call, so the prompt row stays put. Direction 0 frees
  // the lowest ring row for a new line, 1 the top one.
  --WindowBottom;
  ScrollScreenWindow(direction);
  ++WindowBottom;
}

// Prints the next line of a paged listing above the prompt.
void ContinueListing() {
  const std::uint16_t column = CursorColumn;
  ScrollRingRows(0);
  // Backspaces take the prompt line out of the ring. A changed lineCount shows that the line feed
  // before it has gone too, so the listing goes on from its own last line. The test against oldest
  // ends the loop on an empty ring.
  bool removedLf = false;
  while (!removedLf && Ring().write != Ring().oldest) {
    const std::uint16_t before = Ring().lineCount;
    RingAppend('\b');
    removedLf = Ring().lineCount != before;
  }
  SetScreenCursor(0, WindowBottom - 3);
  KeyHooks.ContinueListing();
  // The ring gets its prompt line back, so that it again ends with a current line.
  RingAppend('\n');
  RingAppend(PromptChar);
  SetScreenCursor(column, WindowBottom - 1);
}

void CommandPageUp(int toTop, int& result) {
  auto& ring = Ring();
  const int rows = PaneRows();
  result = 3;
  if (ring.viewLine <= rows - 1) return;
  result = 0;
  if (toTop) {
    RedrawCommandWindow(0);
    return;
  }
  ViewToTopAnchor();
  ring.view = RingMoveLines(-(rows - 1), ring.view);
  // With 25 rows, viewLine 100 becomes 76, and 30 stops at 24 instead of 6.
  ring.viewLine = std::max(ring.viewLine - (rows - 1), rows - 1);
  int drawn = 0;
  DrawRingRows(ring.view, drawn);
  // The view goes to the line above the page just drawn, as anchor 1 requires.
  ring.view = RingMoveLines(-2, ring.view);
  UpdateCommandScrollThumb();
}

int CommandPageDown(int toEnd) {
  auto& ring = Ring();
  const int rows = PaneRows();
  if (toEnd) {
    ring.viewLine = ring.lineCount;
    RedrawCommandWindow(1);
    return 0;
  }
  if (ViewToBottomAnchor() == 1 || ring.view == ring.lineStart) return 3;
  std::uint16_t start = ring.view;
  // When less than a page is left, the start moves back from the current line, so the last page is
  // drawn full.
  if (RingMoveLines(rows - 1, start) == ring.lineStart) start = RingMoveLines(-rows, ring.lineStart);
  ring.viewLine = std::min(ring.viewLine + rows - 1, ring.lineCount);
  int drawn = 0;
  ring.view = DrawRingRows(start, drawn);
  UpdateCommandScrollThumb();
  return 0;
}

void CommandLineUp() {
  auto& ring = Ring();
  if (ring.viewLine <= PaneRows() - 1) return;
  ViewToTopAnchor();
  ScrollRingRows(1);
  DrawRingLine(WindowTop, ring.view);
  ring.view = RingMoveLines(-2, ring.view);
  --ring.viewLine;
  UpdateCommandScrollThumb();
  KeyHooks.PaneScrolled();
}

void CommandLineDown() {
  auto& ring = Ring();
  const bool atEnd = ViewToBottomAnchor() == 1 || ring.view == ring.lineStart;
  if (!atEnd) {
    const std::uint16_t column = CursorColumn;
    ScrollRingRows(0);
    ring.view = DrawRingLine(WindowBottom - 2, ring.view);
    ++ring.viewLine;
    UpdateCommandScrollThumb();
    SetScreenCursor(column, WindowBottom - 1);
    KeyHooks.PaneScrolled();
    return;
  }
  // At the end of the ring the same key can bring up more of a paged listing, if KeyHooks allows
  // it.
  if (!KeyHooks.CanContinueListing()) return;
  ContinueListing();
  KeyHooks.PaneScrolled();
}

void CommandThumbDrag(std::uint32_t position) {
  Ring().viewLine = CommandViewLineForThumb(position, Ring().lineCount, PaneRows());
  RedrawCommandWindow(1);
}

// The command pane's half of the line provider.
std::uint16_t CommandLineText(char* buffer, std::uint32_t index) {
  static std::uint32_t lastIndex = 0;
  auto& ring = Ring();
  auto& w = GuiRequest.params.w;
  std::uint16_t position = 0;
  // A restart finds its line by counting back from the write position. Later calls only step one
  // line from the position in w[6], whatever the distance between the indexes, so the caller must
  // ask for neighbouring lines in turn.
  if (w[5] != 0) {
    const int back = ring.lineCount - static_cast<int>(index);
    position = RingMoveLines(-2, RingMoveLines(-std::max(back, 0), ring.write));
    w[5] = 0;
  } else if (index > lastIndex) {
    position = RingMoveLines(1, static_cast<std::uint16_t>(w[6]));
    if (position == ring.lineStart) return 0xFFFF;
  } else {
    if (static_cast<std::uint16_t>(w[6]) == ring.oldest) return 0xFFFF;
    position = RingMoveLines(-2, static_cast<std::uint16_t>(w[6]));
  }
  lastIndex = index;
  // While RingCopyBuffer is set, DrawRingLine fills the buffer, and the row 0 passed to it is only
  // a placeholder. It must be cleared afterwards, or later drawing would go there too.
  RingCopyBuffer = {buffer, 0};
  DrawRingLine(0, position);
  buffer[RingCopyBuffer.count] = '\0';
  RingCopyBuffer = {};
  w[6] = position;
  std::memcpy(CommandLine, buffer, std::strlen(buffer) + 1);
  return 0;
}

}  // namespace

int PageUpPane(int toTop) {
  if (CodeWindowFocus) return KeyHooks.CodePageUp(toTop);
  int result = 0;
  CommandPageUp(toTop, result);
  return result;
}

int PageDownPane(int toEnd) {
  if (CodeWindowFocus) return KeyHooks.CodePageDown(toEnd);
  return CommandPageDown(toEnd);
}

void LineUpPane() {
  if (CodeWindowFocus)
    KeyHooks.CodeLineUp();
  else
    CommandLineUp();
}

void LineDownPane() {
  if (CodeWindowFocus)
    KeyHooks.CodeLineDown();
  else
    CommandLineDown();
}

void RedrawCommandWindow(int mode) {
  if (CurrentScreenWindow != ScreenConsole) return;
  auto& ring = Ring();
  const int rows = PaneRows();
  const std::uint16_t column = CursorColumn;
  // With 25 rows and viewLine 80 of 100 the start is RingMoveLines(-45) from the current line; at
  // the end of the ring it is -25.
  const std::uint16_t start =
      mode == 0 ? ring.oldest : RingMoveLines(-(rows + ring.lineCount - ring.viewLine), ring.lineStart);
  int drawn = 0;
  const std::uint16_t afterDrawn = DrawRingRows(start, drawn);

  // The current line is saved before write goes back to lineStart, because the filler rows below
  // are appended over it. It is then put back on the screen and in the ring.
  char current[kStatementTextSize];
  RingCopyBuffer = {current, 0};
  DrawRingLine(0, ring.lineStart);
  current[RingCopyBuffer.count] = '\0';
  RingCopyBuffer = {};
  ring.write = ring.lineStart;

  const std::uint16_t savedAttr = TextAttr;
  for (int row = WindowTop + drawn; row <= WindowBottom - 2; ++row) {
    SetScreenCursor(0, row);
    ScreenPutc(PromptChar);
    ClearToEndOfRow(1, row);
    RingAppend(PromptChar);
    RingAppend('\n');
  }
  TextAttr = savedAttr;

  SetScreenCursor(0, WindowBottom - 1);
  for (const char* p = current; *p != '\0'; ++p) {
    ScreenPutc(*p);
    ScrollbackPutc(*p);
  }
  ClearToEndOfRow(CursorColumn, WindowBottom - 1);
  SetScreenCursor(column, WindowBottom - 1);

  ring.anchor = 0;
  ring.viewAtEnd = false;
  if (mode == 0) ring.viewLine = rows - 1;
  // With no row drawn, afterDrawn dates from before the filler rows were appended, so the present
  // lineStart is taken.
  ring.view = drawn > 0 || mode == 0 ? afterDrawn : ring.lineStart;
  UpdateCommandScrollThumb();
}

bool HandleScrollCommand(std::uint16_t code) {
  switch (code) {
    case CorePageDown:
      PageDownPane(0);
      return true;
    case CoreLineDown:
      LineDownPane();
      return true;
    case CorePageUp:
      PageUpPane(0);
      return true;
    case CoreLineUp:
      LineUpPane();
      return true;
    case CoreToTop:
      PageUpPane(1);
      return true;
    case CoreToBottom:
      PageDownPane(1);
      return true;
    case CoreThumbDrag:
      if (CodeWindowFocus)
        KeyHooks.CodeThumbDrag(KeyEvent.scrollPosition);
      else
        CommandThumbDrag(KeyEvent.scrollPosition);
      return true;
    // Nothing moves while the box is being tracked, but the code still counts as handled.
    case CoreThumbTrack:
      return true;
    case CoreResendScrollPos:
      KeyHooks.UpdateCodeScrollThumb();
      // Without this reset a pane at the end would be taken as already reported, and its position
      // would not be sent again.
      CmdThumbAtEnd = 0;
      UpdateCommandScrollThumb();
      return true;
    default:
      return false;
  }
}

void UpdateCommandScrollThumb() {
  if (!InCmdTask) return;
  const int rows = ScreenWindowContexts[ScreenConsole].bottom - ScreenWindowContexts[ScreenConsole].top;
  // WindowTop and WindowBottom belong to the selected window, so with another one selected the
  // console's height comes from its stored context.
  const int paneRows = CurrentScreenWindow == ScreenConsole ? PaneRows() : rows;
  const std::int32_t v = Ring().viewLine, n = Ring().lineCount;
  const std::uint32_t position = CommandThumbPosition(v, n, paneRows);
  if ((v == n || v > paneRows - 1) && n > paneRows) {
    // Output streaming at the end sends its position once.
    const bool skip = CmdThumbAtEnd == 1 && v == n;
    CmdThumbAtEnd = v == n ? 1 : 0;
    if (skip) return;
  } else {
    CmdThumbAtEnd = 0;
  }
  PostCommandScrollPos(position);
}

namespace {

void PostScrollPos(std::uint32_t window, std::uint32_t position) {
  if (!InCmdTask) return;
  GuiRequest.params.w[0] = window;
  GuiRequest.params.w[1] = position;
  PostGuiRequest(GuiRequestCode::SetScrollThumb);
}

}  // namespace

void PostCodeScrollPos(std::uint32_t position) { PostScrollPos(0, position); }
void PostCommandScrollPos(std::uint32_t position) { PostScrollPos(1, position); }

std::uint16_t GetViewLineText(char* buffer, std::uint32_t index) {
  if (CodeWindowFocus) return KeyHooks.CodeViewLineText(buffer, index);
  return CommandLineText(buffer, index);
}

}  // namespace melotax
