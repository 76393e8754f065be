// The source cursor of the code pane: character and word moves that cross
// line ends, and the horizontal scroll that keeps the cursor in view.
#include <algorithm>

#include "kernel/codeview/code_navigation.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"
#include "kernel/codeview/word_pick.h"
#include "kernel/input/key_files.h"
#include "kernel/task/handoff.h"

namespace melotax {

// A replaceable hook that IsBracket asks: while it returns true, brackets do not stop a word move.
std::function<bool()> KeyReplayPlaying = KeyReplayActive;

namespace {

constexpr int kHScrollStep = 5;
// A word move never walks further than this many characters.
constexpr int kWordMoveLimit = 100000;

bool SourceCursorActive() { return CodeViewMode == ViewSource && CodeWindowFocus != 0; }

// Gives an empty string both without services and for a line the source does not have, so callers
// handle the two alike.
std::string CursorLineText() {
  CodeViewServices* services = CodeViewServicesInstalled();
  if (services == nullptr) return {};
  const std::uint32_t line = CodeRowTable.entry[CodeCursor.screenRow];
  const std::optional<CodeSourceLine> text = services->SourceLine(CodeFileName, line);
  return text ? text->text : std::string{};
}

// The end is the last character, not the place after it: five characters give kFirstTextColumn +
// 4, an empty line kFirstTextColumn.
int LineEndColumn(const std::string& text) { return kFirstTextColumn + std::max(0, static_cast<int>(text.size()) - 1); }

bool IsBracket(char c) { return (c == '(' || c == '[') && !KeyReplayPlaying(); }

char CharUnderCursor() {
  const std::string text = CursorLineText();
  const auto index = static_cast<std::size_t>(CodeCursor.textColumn - kFirstTextColumn);
  return index < text.size() ? text[index] : ' ';
}

bool StepLeft() {
  const int end = LineEndColumn(CursorLineText());
  // textColumn may still come from a longer line; it is pulled back to this line's end before the
  // step is taken.
  const int column = std::min<int>(CodeCursor.textColumn, end);
  if (column > kFirstTextColumn) {
    CodeCursor.textColumn = static_cast<std::uint16_t>(column - 1);
    return true;
  }
  const std::uint32_t line = CodeRowTable.entry[CodeCursor.screenRow];
  if (line <= 1 || !CodeLineUp()) return false;
  // CodeLineUp has changed the row or its table entry, so the text is fetched anew to find the end
  // of the line above.
  CodeCursor.textColumn = static_cast<std::uint16_t>(LineEndColumn(CursorLineText()));
  return true;
}

bool StepRight() {
  const int end = LineEndColumn(CursorLineText());
  if (CodeCursor.textColumn < end) {
    ++CodeCursor.textColumn;
    return true;
  }
  if (!CodeLineDown()) return false;
  CodeCursor.textColumn = kFirstTextColumn;
  return true;
}

}  // namespace

void FitCodeCursor() {
  if (!SourceCursorActive()) return;
  const std::string text = CursorLineText();
  const int i = std::max(0, std::min<int>(CodeCursor.textColumn - kFirstTextColumn, static_cast<int>(text.size()) - 1));
  const int width = PaneCells.column != 0 ? PaneCells.column : WindowColumns;
  const std::uint16_t before = CodeHScroll;
  // The scroll moves in steps of 5 until the character is in view. With width 80 and scroll 0,
  // character 80 needs scroll 10, as 5 + 74 is still not beyond it.
  int scroll = CodeHScroll;
  while (scroll > i) scroll -= kHScrollStep;
  while (scroll + width - 6 <= i) scroll += kHScrollStep;
  // A scroll that is no multiple of 5 can step below zero, as from 3 to -2, and is held at 0.
  CodeHScroll = static_cast<std::uint16_t>(std::max(0, scroll));
  CodeCursor.screenColumn = static_cast<std::uint16_t>(i - CodeHScroll + kFirstTextColumn);
  if (CodeHScroll == before) return;
  CodePaneSelection pane;
  PcBarRow = 0;
  for (int row = CodePaneTop(); row < CodePaneBottom(); ++row) DrawSourceRow(row);
  ShowCurrentLineBar();
}

bool CodeCursorLeft(bool toStart) {
  if (!SourceCursorActive()) return false;
  bool moved = true;
  if (toStart)
    CodeCursor.textColumn = kFirstTextColumn;
  else
    moved = StepLeft();
  FitCodeCursor();
  return moved;
}

bool CodeCursorRight(bool toEnd) {
  if (!SourceCursorActive()) return false;
  bool moved = true;
  if (toEnd)
    CodeCursor.textColumn = static_cast<std::uint16_t>(LineEndColumn(CursorLineText()));
  else
    moved = StepRight();
  FitCodeCursor();
  return moved;
}

// Walks by single steps in three states: 0 leaves the word under the cursor, 1 crosses the gap, 2
// (leftward only) runs to the start of the word reached. In "foo bar", a left move from the r
// passes b and the blank and ends on the f.
void MoveCodeCursorWord(int direction) {
  if (!SourceCursorActive()) return;
  const auto step = [direction] { return direction == 0 ? StepLeft() : StepRight(); };
  int state = 0;
  int steps = 0;
  for (int walked = 0; walked < kWordMoveLimit; ++walked) {
    const char c = CharUnderCursor();
    if (state == 0) {
      if (!IsIdentChar(c)) {
        if (IsBracket(c) && steps > 0) break;
        state = 1;
        continue;
      }
    } else if (state == 1) {
      if (IsIdentChar(c)) {
        if (direction == 1) break;
        state = 2;
        continue;
      }
      if (IsBracket(c)) break;
    } else {
      if (!IsIdentChar(c)) {
        // The leftward walk has gone one character past the word, so a step back lands on its
        // first letter.
        StepRight();
        break;
      }
      // Another step would cross into the line above, so a word at the start of the line ends the
      // move here.
      if (CodeCursor.textColumn == kFirstTextColumn) break;
    }
    if (!step()) break;
    ++steps;
  }
  // The steps change textColumn without screenColumn, so the scroll and the screen column are
  // brought up to date once, after the walk.
  FitCodeCursor();
}

void CodeCursorWordLeft() { MoveCodeCursorWord(0); }
void CodeCursorWordRight() { MoveCodeCursorWord(1); }

}  // namespace melotax
