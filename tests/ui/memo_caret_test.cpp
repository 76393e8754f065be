// The memo's WordStar caret keys over a text of lines.
#include "ui/windows/memo_caret.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace melotax::ui {
namespace {

// Lines as an edit control holds them: separated by CR LF.
class TextLines : public MemoLines {
 public:
  explicit TextLines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  int LineCount() const override { return static_cast<int>(lines_.size()); }
  int LineStart(int line) const override {
    int start = 0;
    for (int i = 0; i < line; ++i) start += static_cast<int>(lines_[static_cast<size_t>(i)].size()) + 2;
    return start;
  }
  int LineLength(int line) const override { return static_cast<int>(lines_[static_cast<size_t>(line)].size()); }
  int LineOf(int position) const override {
    int line = 0;
    while (line + 1 < LineCount() && LineStart(line + 1) <= position) ++line;
    return line;
  }

 private:
  std::vector<std::string> lines_;
};

constexpr char kCtrlC = 0x03, kCtrlD = 0x04, kCtrlE = 0x05, kCtrlR = 0x12, kCtrlS = 0x13, kCtrlX = 0x18;

TEST(MemoCaret, KeysMoveByCharacterLineAndPage) {
  // Starts: 0 "abcdef", 8 "xy", 12 "", 14 "ghijkl", 22 "m"
  const TextLines text({"abcdef", "xy", "", "ghijkl", "m"});
  struct Case {
    char key;
    int caret;
    int page;
    std::optional<int> to;
    int scroll;
  };
  const Case cases[] = {
      {kCtrlE, 4, 1, std::nullopt, 0},   // first line: stays
      {kCtrlE, 18, 1, 12, 0},            // column 4 cut to the empty line
      {kCtrlX, 4, 1, 10, 0},             // column 4 cut to "xy"
      {kCtrlX, 22, 1, std::nullopt, 0},  // last line: stays
      {kCtrlS, 0, 1, std::nullopt, 0},   // the text's start: stays
      {kCtrlS, 8, 1, 6, 0},              // a line start: the previous line's end
      {kCtrlS, 3, 1, 2, 0},
      {kCtrlD, 6, 1, 8, 0},  // a line's end: the next line's start
      {kCtrlD, 9, 1, 10, 0},
      {kCtrlD, 23, 1, std::nullopt, 0},  // the text's end: stays
      {kCtrlR, 18, 2, 10, -2},           // two lines up, column 4 cut to "xy"
      {kCtrlR, 10, 5, 2, -5},            // at most to line 0
      {kCtrlC, 2, 3, 16, 3},
      {kCtrlC, 2, 9, 23, 9},  // at most to the last line
      {'a', 2, 1, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    std::optional<CaretMove> move = MemoCaretKey(c.key, c.caret, c.page, text);
    ASSERT_EQ(move.has_value(), c.to.has_value()) << int(c.key) << " at " << c.caret;
    if (!move) continue;
    EXPECT_EQ(move->position, *c.to) << int(c.key) << " at " << c.caret;
    EXPECT_EQ(move->scrollLines, c.scroll) << int(c.key) << " at " << c.caret;
  }
}

TEST(MemoCaret, APageIsTheVisibleRowsLessOne) {
  EXPECT_EQ(MemoPage(1), 1);
  EXPECT_EQ(MemoPage(2), 1);
  EXPECT_EQ(MemoPage(20), 19);
}

}  // namespace
}  // namespace melotax::ui
