// The scroll-back ring and the command pane's movements through it.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/input/key_hooks.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/pane_scrolling.h"
#include "kernel/screen/scrollback_ring.h"
#include "kernel/screen/text_screen.h"
#include "kernel/task/error_trap.h"
#include "tests/kernel/service_test_support.h"

namespace melotax {
namespace {

constexpr int kTop = 10;
constexpr int kRows = 10;  // R: nine ring rows and the prompt row

// The pane covers screen rows 10 to 19, with the prompt on row 19. Tests fill the ring directly,
// move the pane inside the command task, then compare screen rows, the ring's viewLine and the
// posted scroll-box positions.
class ScrollbackTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    savedKeyHooks_ = KeyHooks;
    InitTextScreen();
    CodeWindowFocus = 0;
    CurrentScreenWindow = ScreenConsole;
    ScreenColumns = WindowColumns = kScreenColumnsMax;
    WindowTop = kTop;
    // The bottom is exclusive, so the cursor below is placed on the row before it.
    WindowBottom = kTop + kRows;
    SetScreenCursor(0, WindowBottom - 1);
    PromptChar = '>';
    CmdThumbAtEnd = 0;
    // Scripts many answers ahead, so that a test can scroll repeatedly and thumbs_ keeps the
    // positions in the order they were posted.
    for (int i = 0; i < 256; ++i)
      front_.ScriptAnswer(GuiRequestCode::SetScrollThumb,
                          [this](GuiRequestRecord& request) { thumbs_.push_back(request.params.w[1]); });
  }
  void TearDown() override {
    KeyHooks = savedKeyHooks_;
    ServiceTest::TearDown();
  }

  // Lines "line 1" .. "line n" and the prompt as the current line.
  static void Fill(int lines) {
    // Only the ring is filled; the screen stays blank until a movement draws it. The prompt has no
    // line feed, so lineCount is n and lineStart points at the '>'.
    for (int i = 1; i <= lines; ++i) {
      for (const char ch : "line " + std::to_string(i)) RingAppend(ch);
      RingAppend('\n');
    }
    RingAppend('>');
  }

  static std::string Row(int row) {
    std::string text;
    for (int column = 0; column < 40; ++column) text.push_back(static_cast<char>(GetCellChar(column, row)));
    // The length 2 puts the NUL into the set of trimmed characters. For a blank row the search
    // gives npos, and npos + 1 is 0, so the whole text is erased.
    text.erase(text.find_last_not_of(" \0", std::string::npos, 2) + 1);
    return text;
  }

  // Runs body in the command task and collects the scroll-box positions posted.
  std::vector<std::uint32_t> InTask(const std::function<void()>& body) {
    thumbs_.clear();
    RunAsCmdTask(body);
    return thumbs_;
  }

  KeyActionHooks savedKeyHooks_;
  std::vector<std::uint32_t> thumbs_;
};

TEST_F(ScrollbackTest, AWrappingRingDropsWholeOldestLines) {
  const std::string text(99, 'x');
  for (int i = 0; i < 400; ++i) {
    for (const char ch : text) RingAppend(ch);
    RingAppend('\n');
  }
  const auto& ring = ScrollbackRing;
  // Adding the size before subtracting keeps the unsigned difference from going below zero when
  // write has wrapped past oldest.
  const std::size_t kept = (ring.write + kScrollbackSize - ring.oldest) % kScrollbackSize;
  EXPECT_LE(kept, kScrollbackSize - 1);
  // The byte before the oldest one ends a line, so no cut-off line is left at the start.
  EXPECT_EQ(ring.bytes[(ring.oldest + kScrollbackSize - 1) % kScrollbackSize], '\n');
  int lfs = 0;
  for (std::size_t n = 0, p = ring.oldest; n < kept; ++n, p = (p + 1) % kScrollbackSize) lfs += ring.bytes[p] == '\n';
  EXPECT_EQ(ring.lineCount, lfs);
  EXPECT_EQ(ring.viewLine, ring.lineCount);
  // One byte of the ring stays free, and each line takes 100 bytes with its line feed, hence the
  // whole lines that fit into the size less one.
  EXPECT_EQ(ring.lineCount, static_cast<int>((kScrollbackSize - 1) / 100));
}

// Stepping back from index 0 lands on the last byte. That byte is a line feed, so the line it
// ended is open again and lineCount falls from 5 to 4.
TEST_F(ScrollbackTest, BackspaceAtTheFirstByteTakesBackTheLastByte) {
  auto& ring = ScrollbackRing;
  ring.bytes[kScrollbackSize - 1] = '\n';
  ring.lineCount = 5;
  ring.write = 0;
  ring.oldest = 100;
  RingAppend('\b');
  EXPECT_EQ(ring.write, kScrollbackSize - 1);
  EXPECT_EQ(ring.lineCount, 4);
}

TEST_F(ScrollbackTest, MovingLinesStopsAtTheOldestLineAndTheCurrentLine) {
  Fill(5);
  const auto& ring = ScrollbackRing;
  EXPECT_EQ(RingMoveLines(-1, ring.lineStart), ring.lineStart);
  EXPECT_EQ(RingMoveLines(-100, ring.lineStart), ring.oldest);
  EXPECT_EQ(RingMoveLines(100, ring.oldest), ring.lineStart);
  EXPECT_EQ(RingMoveLines(2, ring.oldest), RingMoveLines(-4, ring.lineStart));
}

TEST_F(ScrollbackTest, PageUpShowsTheLinesAboveAndReportsTheScrollBox) {
  Fill(30);
  const auto thumbs = InTask([] { PageUpPane(0); });
  EXPECT_EQ(ScrollbackRing.viewLine, 21);
  for (int i = 0; i < kRows - 1; ++i) EXPECT_EQ(Row(kTop + i), "line " + std::to_string(13 + i));
  EXPECT_EQ(thumbs, (std::vector<std::uint32_t>{550}));
}

TEST_F(ScrollbackTest, PageDownAtTheEndMovesNothing) {
  Fill(30);
  int result = 0;
  InTask([&] { result = PageDownPane(0); });
  // The result 3 reports that the end was already reached. Nothing is drawn, so the top row is
  // still blank.
  EXPECT_EQ(result, 3);
  EXPECT_EQ(ScrollbackRing.viewLine, 30);
  EXPECT_EQ(Row(kTop), "");
}

TEST_F(ScrollbackTest, PageDownAfterPageUpsEndsOnAFullLastPage) {
  Fill(30);
  InTask([] {
    PageUpPane(0);
    PageUpPane(0);
    PageDownPane(0);
  });
  EXPECT_EQ(ScrollbackRing.viewLine, 21);
  for (int i = 0; i < kRows - 1; ++i) EXPECT_EQ(Row(kTop + i), "line " + std::to_string(13 + i));
  InTask([] { PageDownPane(0); });
  EXPECT_EQ(ScrollbackRing.viewLine, 30);
  for (int i = 0; i < kRows - 1; ++i) EXPECT_EQ(Row(kTop + i), "line " + std::to_string(22 + i));
}

TEST_F(ScrollbackTest, ToTheTopShowsTheOldestLines) {
  Fill(30);
  InTask([] { PageUpPane(1); });
  // The view stops at 9 and not at 1, so that all rows above the prompt stay filled.
  EXPECT_EQ(ScrollbackRing.viewLine, kRows - 1);
  for (int i = 0; i < kRows - 1; ++i) EXPECT_EQ(Row(kTop + i), "line " + std::to_string(1 + i));
  EXPECT_EQ(Row(kTop + kRows - 1), ">");
}

TEST_F(ScrollbackTest, LineUpAndLineDownMoveOneLine) {
  Fill(30);
  InTask([] {
    // Show the end first, as the pane does after output.
    PageDownPane(1);
    LineUpPane();
  });
  EXPECT_EQ(ScrollbackRing.viewLine, 29);
  EXPECT_EQ(Row(kTop), "line 21");
  EXPECT_EQ(Row(kTop + kRows - 2), "line 29");
  InTask([] { LineDownPane(); });
  EXPECT_EQ(ScrollbackRing.viewLine, 30);
  EXPECT_EQ(Row(kTop), "line 22");
  EXPECT_EQ(Row(kTop + kRows - 2), "line 30");
}

TEST_F(ScrollbackTest, RedrawWithFewerLinesThanThePaneAddsPromptLines) {
  Fill(3);
  InTask([] { RedrawCommandWindow(0); });
  EXPECT_EQ(Row(kTop), "line 1");
  EXPECT_EQ(Row(kTop + 2), "line 3");
  for (int row = kTop + 3; row < kTop + kRows - 1; ++row) EXPECT_EQ(Row(row), ">");
  EXPECT_EQ(Row(kTop + kRows - 1), ">");
  // The six added prompt lines go into the ring as well, raising lineCount from 3 to 9.
  EXPECT_EQ(ScrollbackRing.lineCount, kRows - 1);
}

TEST_F(ScrollbackTest, LineDownAtTheEndContinuesAListingAboveThePrompt) {
  Fill(30);
  KeyHooks.CanContinueListing = [] { return true; };
  // The hook begins with a line feed and ends without one, yet lineCount grows only from 30 to 31.
  // The old prompt therefore does not stay behind as a line of its own between the two listing
  // lines.
  KeyHooks.ContinueListing = [] { ConsolePuts("\nline 31"); };
  InTask([] { LineDownPane(); });
  EXPECT_EQ(Row(kTop + kRows - 2), "line 31");
  EXPECT_EQ(CursorRow, kTop + kRows - 1);
  EXPECT_EQ(ScrollbackRing.lineCount, 31);
  // The ring's current line is the prompt again.
  const auto& ring = ScrollbackRing;
  EXPECT_EQ(ring.bytes[ring.lineStart], '>');
}

TEST_F(ScrollbackTest, LineProviderWalksLinesAndEndsAtBothEnds) {
  Fill(3);
  char buffer[1024];
  auto& w = GuiRequest.params.w;
  w[5] = 1;
  // Checks the result before the text, since the buffer is uninitialized until a call succeeds.
  ASSERT_EQ(GetViewLineText(buffer, 3), 0);
  EXPECT_STREQ(buffer, "line 3");
  EXPECT_EQ(GetViewLineText(buffer, 4), 0xFFFF);
  ASSERT_EQ(GetViewLineText(buffer, 2), 0);
  EXPECT_STREQ(buffer, "line 2");
  ASSERT_EQ(GetViewLineText(buffer, 1), 0);
  EXPECT_STREQ(buffer, "line 1");
  EXPECT_EQ(GetViewLineText(buffer, 0), 0xFFFF);
}

}  // namespace
}  // namespace melotax
