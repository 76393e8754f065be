/*
 * Turns a caret key into a new caret position and a scroll amount, without touching the edit
 * control itself. The caret is split into line and column, and the target line is then found from
 * the key.
 */
#include "ui/windows/memo_caret.h"

#include <algorithm>

namespace melotax::ui {

namespace {

enum : char { kCtrlC = 0x03, kCtrlD = 0x04, kCtrlE = 0x05, kCtrlR = 0x12, kCtrlS = 0x13, kCtrlX = 0x18 };

// The caret on another line keeps its column, cut to that line's length.
int OnLine(const MemoLines& lines, int line, int column) {
  return lines.LineStart(line) + std::min(column, lines.LineLength(line));
}

}  // namespace

std::optional<CaretMove> MemoCaretKey(char key, int caret, int page, const MemoLines& lines) {
  const int line = lines.LineOf(caret);
  const int start = lines.LineStart(line);
  const int length = lines.LineLength(line);
  const int column = caret - start;
  const int lastLine = lines.LineCount() - 1;
  switch (key) {
    case kCtrlE:
      if (line == 0) return std::nullopt;
      return CaretMove{OnLine(lines, line - 1, column), 0};
    case kCtrlX:
      if (line >= lastLine) return std::nullopt;
      return CaretMove{OnLine(lines, line + 1, column), 0};
    case kCtrlR:
      // Page keys give a move even on the first or last line, so the scroll request is still made
      // there.
      return CaretMove{OnLine(lines, std::max(0, line - page), column), -page};
    case kCtrlC:
      return CaretMove{OnLine(lines, std::min(lastLine, line + page), column), page};
    case kCtrlS:
      if (column > 0) return CaretMove{caret - 1, 0};
      if (line == 0) return std::nullopt;
      // This is the end of the line above, before its line break.
      return CaretMove{lines.LineStart(line - 1) + lines.LineLength(line - 1), 0};
    case kCtrlD:
      // At the end of a line the caret skips the line break and goes to the next line's start.
      if (column < length) return CaretMove{caret + 1, 0};
      if (line >= lastLine) return std::nullopt;
      return CaretMove{lines.LineStart(line + 1), 0};
    default:
      return std::nullopt;
  }
}

}  // namespace melotax::ui
