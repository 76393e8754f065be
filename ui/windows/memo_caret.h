#pragma once
// The memo's WordStar caret keys: where Ctrl+E, X, R, C, S and D put the
// caret in a text of lines, as an edit control reports them.
#include <optional>

namespace melotax::ui {

// What the caret keys need to know of the text.
class MemoLines {
 public:
  virtual ~MemoLines() = default;
  virtual int LineCount() const = 0;
  virtual int LineOf(int position) const = 0;  // the line holding a character position
  virtual int LineStart(int line) const = 0;   // the position of a line's first character
  virtual int LineLength(int line) const = 0;  // without its line break
};

struct CaretMove {
  int position;     // the new caret (an empty selection)
  int scrollLines;  // lines the text scrolls (negative: up)
};

// The move for a caret key character (Ctrl+E 0x05 ... Ctrl+D 0x04) from the
// caret position; page is the number of lines a page key moves. None for
// another character or when the caret stays where it is.
std::optional<CaretMove> MemoCaretKey(char key, int caret, int page, const MemoLines& lines);

// A page of the memo: its visible rows, less one when it shows two or more.
inline int MemoPage(int visibleRows) { return visibleRows >= 2 ? visibleRows - 1 : visibleRows; }

}  // namespace melotax::ui
