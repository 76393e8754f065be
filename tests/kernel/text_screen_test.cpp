/*
 * Feeds bytes to the text screen and checks the cells, attributes, cursor and dirty rectangles
 * they leave behind. Put sends a string through ScreenPutc, which acts on control and escape bytes
 * and stores the others at CursorColumn and CursorRow. That state is global, so the fixture puts
 * it back to a known screen before each test. The later tests change the pane sizes before
 * SetScreenSplit, or catch console output in a buffer between BeginCaptureOutput and
 * EndCaptureOutput.
 */
#include "kernel/screen/text_screen.h"

#include <string>

#include <gtest/gtest.h>

#include "kernel/screen/console.h"
#include "kernel/services/string_table.h"
#include "kernel/task/handoff.h"
#include "tests/support/text_screen_reset.h"

namespace melotax {
namespace {

// A 20-row screen: code pane rows 1-8, command pane rows 10-19, the console
// selected with its cursor at the start of row 12.
class TextScreenTest : public testing::Test {
 protected:
  void SetUp() override {
    test::ResetTextScreen(10, 10);
    JapaneseText = 1;
    CodeViewMode = 1;
    SetScreenCursor(0, 12);
    // Cleared last, so that a rectangle checked in a test holds only what that test marked.
    DirtyRects = {};
  }

  static void Put(const std::string& bytes) {
    for (const char ch : bytes) ScreenPutc(ch);
  }
};

TEST_F(TextScreenTest, EscapeBytesSelectAttributes) {
  // The literal is cut after each escape because a hex escape takes every hex digit that follows:
  // "\x03a" would be one number, not the byte 3 and the letter a.
  Put("\xFF\x03"
      "a\xFE"
      "b\xFF"
      "Ac");
  EXPECT_EQ(GetCellChar(0, 12), 'a');
  EXPECT_EQ(GetCellAttr(0, 12), AttrPcBar);
  EXPECT_EQ(GetCellAttr(1, 12), AttrNormal);
  // An escape byte outside 1-7 gives 0x03 and prints the byte.
  EXPECT_EQ(GetCellChar(2, 12), 'A');
  EXPECT_EQ(GetCellAttr(2, 12), AttrLineNumbers);
  EXPECT_EQ(GetCellAttr(3, 12), AttrLineNumbers);
}

TEST_F(TextScreenTest, EveryEscapeHasItsAttribute) {
  const std::uint8_t expected[] = {0x20, 0x30, 0x60, 0x70, 0x02, 0x03, 0x06};
  for (int n = 1; n <= 7; ++n) {
    // The two escape bytes take no column, so the x for n lands in column n - 1, and the
    // attributes line up with the array.
    Put(std::string("\xFF") + static_cast<char>(n) + "x");
    EXPECT_EQ(GetCellAttr(n - 1, 12), expected[n - 1]) << n;
  }
}

TEST_F(TextScreenTest, TabStopsInTheCommandAndCodePanes) {
  SetScreenCursor(3, 12);
  ScreenPutc('\t');
  // The stops depend on the selected window: column 3 goes to 8 here, but in the code pane below
  // column 6 goes to 13, not to 8.
  EXPECT_EQ(CursorColumn, 8);
  SelectScreenWindow(ScreenConsole, ScreenCodePane);
  CurrentScreenWindow = ScreenCodePane;
  SetScreenCursor(6, 2);
  ScreenPutc('\t');
  EXPECT_EQ(CursorColumn, 13);
  RestoreConsoleWindow();
}

TEST_F(TextScreenTest, DoubleByteCharacterIsNeverSplit) {
  SetScreenCursor(198, 12);
  Put("\x82\xA0");
  EXPECT_EQ(GetCellChar(198, 12), 0x82);
  EXPECT_EQ(GetCellChar(199, 12), 0xA0);
  EXPECT_EQ(CursorColumn, 200);

  // Only one cell is left for a two-byte character. A blank is stored in place of the lead byte,
  // yet the cursor still moves on by two.
  SetScreenCursor(199, 13);
  Put("\x82\xA0");
  EXPECT_EQ(GetCellChar(199, 13), ' ');
  EXPECT_EQ(CursorColumn, 201);  // the trail byte moved past the last column
}

TEST_F(TextScreenTest, BackspaceBlanksWithNormalAttribute) {
  SetScreenCursor(0, 10);
  ScreenPutc('\b');
  EXPECT_EQ(CursorColumn, 0);
  SetScreenCursor(5, 12);
  // A current attribute other than normal shows that the blanked cell does not take it over.
  TextAttr = AttrReverse;
  ScreenPutc('\b');
  EXPECT_EQ(CursorColumn, 4);
  EXPECT_EQ(GetCellChar(4, 12), ' ');
  EXPECT_EQ(GetCellAttr(4, 12), AttrNormal);
}

// The text moves up from row 19 to row 18 while the cursor stays on the last row, now blank.
TEST_F(TextScreenTest, LineFeedOnTheLastRowScrollsThePane) {
  SetScreenCursor(0, 19);
  Put("last");
  ScreenPutc('\n');
  EXPECT_EQ(CursorRow, 19);
  EXPECT_EQ(CursorColumn, 0);
  EXPECT_EQ(GetCellChar(0, 18), 'l');
  EXPECT_EQ(GetCellChar(0, 19), ' ');
}

TEST_F(TextScreenTest, NothingIsStoredBeyondTheWindowColumns) {
  SetScreenCursor(199, 12);
  // The b finds no cell but still advances the cursor, from 200 to 201, so CursorColumn may lie
  // past the last column until a carriage return.
  Put("ab");
  EXPECT_EQ(GetCellChar(199, 12), 'a');
  EXPECT_EQ(CursorColumn, 201);
  ScreenPutc('\r');
  EXPECT_EQ(CursorColumn, 0);
}

TEST_F(TextScreenTest, DirtyRectanglesSplitAtTheCodePaneBottom) {
  // The bottom edge is exclusive. Rows 5 to 20 are shared out at row 9: the code pane gets 5 to 8
  // and the command pane 9 to 20.
  MarkRectDirty(3, 5, 40, 21);
  const DirtyRect code = DirtyRects[PaneCode];
  const DirtyRect command = DirtyRects[PaneCommand];
  EXPECT_EQ(code.top, 5);
  EXPECT_EQ(code.bottom, 9);
  EXPECT_EQ(command.top, 9);
  EXPECT_EQ(command.bottom, 21);
  EXPECT_EQ(command.left, 3);
  EXPECT_EQ(command.right, 40);
}

TEST_F(TextScreenTest, WritingWidensTheCommandPaneRectangle) {
  SetScreenCursor(4, 12);
  Put("xy");
  EXPECT_EQ(DirtyRects[PaneCommand].left, 4);
  // One past the last column written: x and y fill columns 4 and 5. A bottom of 0, as in the code
  // pane below, means that nothing was marked.
  EXPECT_EQ(DirtyRects[PaneCommand].right, 6);
  EXPECT_EQ(DirtyRects[PaneCommand].top, 12);
  EXPECT_EQ(DirtyRects[PaneCommand].bottom, 13);
  EXPECT_EQ(DirtyRects[PaneCode].bottom, 0);
}

TEST_F(TextScreenTest, CursorOffTheScreenStoresAndMarksNothingOutside) {
  SetScreenCursor(5000, 60000);
  Put("far");
  EXPECT_EQ(DirtyRects[PaneCommand].bottom, 0);
  // Column 230 is past the 200 columns of the window, and the marked rectangle is held to the
  // width of the screen buffer.
  SetScreenCursor(230, 12);
  Put("x");
  EXPECT_EQ(DirtyRects[PaneCommand].right, kScreenColumnsMax);
  EXPECT_EQ(GetCellAttr(300, 3), 0);
}

TEST_F(TextScreenTest, MessageWindowPushesNestThreeDeepAndPairUp) {
  // The second argument is 0 for a push and 1 for a pop. The fourth push is refused and leaves the
  // depth at 3, so three pops already bring back the console with its attribute and cursor row.
  for (int i = 0; i < 4; ++i) PushScreenWindow(AttrReverse, 0);
  EXPECT_EQ(ScreenWindowStackDepth(), 3);
  EXPECT_EQ(CurrentScreenWindow, ScreenMessage);
  for (int i = 0; i < 4; ++i) PushScreenWindow(0, 1);
  EXPECT_EQ(ScreenWindowStackDepth(), 0);
  EXPECT_EQ(CurrentScreenWindow, ScreenConsole);
  EXPECT_EQ(TextAttr, AttrNormal);
  EXPECT_EQ(CursorRow, 12);
  PushScreenWindow(0, 1);  // a pop at depth 0 does nothing
  EXPECT_EQ(CurrentScreenWindow, ScreenConsole);
}

TEST_F(TextScreenTest, SplitShrinksTheOtherPane) {
  CodeRows = 100;
  CmdRows = 100;
  // The argument picks the pane that gives up rows when both together are too tall. 10 cuts the
  // code pane to 59 and leaves the command pane its 100, 159 in all; 11 cuts the command pane
  // instead.
  SetScreenSplit(10);
  EXPECT_EQ(CodeRows, 59);
  EXPECT_EQ(ScreenRows, 159);
  CodeRows = 100;
  CmdRows = 100;
  SetScreenSplit(11);
  EXPECT_EQ(CmdRows, 59);
}

TEST_F(TextScreenTest, SplitDuringTheCodeTakeoverKeepsTheConsoleCursorDistanceFromTheBottom) {
  SetScreenCursor(0, 17);  // two rows above the bottom row 19
  // Four more rows move the bottom row from 19 to 23, so a cursor two rows above it goes from 17
  // to 21. Shrinking back without the request only pulls 21 up to the new bottom row, 19.
  CmdRows = 14;
  GuiRequest.code = GuiRequestCode::ActivateTwinCode;
  SetScreenSplit(11);
  GuiRequest.code = GuiRequestCode::None;
  EXPECT_EQ(CursorRow, 21);
  CmdRows = 10;
  SetScreenSplit(11);
  EXPECT_EQ(CursorRow, 19);  // otherwise only kept inside the pane
}

TEST_F(TextScreenTest, RowsTheCommandPaneGainsFromTheCodePaneStartBlank) {
  // A taller code pane drew rows 1-13; the command pane then began at row 15.
  for (int row = 1; row < 15; ++row) {
    // A cell takes two bytes, hence the factor 2; this writes the character of column 0 directly,
    // without moving the cursor or marking anything.
    TextScreen[static_cast<std::size_t>(row) * kScreenColumnsMax * 2] = 'c';
    SetCellAttr(0, row, AttrPcBar);
  }
  SetScreenCursor(0, 15);
  Put("banner");
  // The old top of the command pane. With CodeRows at 10 its new top is row 10, so rows 10 to 14
  // change owner and must lose what the code pane drew.
  WindowTop = 15;
  CodeRows = 10;
  SetScreenSplit(10);
  for (int row = 10; row < 15; ++row) {
    EXPECT_EQ(GetCellChar(0, row), ' ') << row;
    EXPECT_EQ(GetCellAttr(0, row), AttrNormal) << row;
  }
  EXPECT_EQ(GetCellChar(0, 9), 'c');   // the code pane keeps its rows
  EXPECT_EQ(GetCellChar(0, 15), 'b');  // and the command pane its text
}

TEST_F(TextScreenTest, CaptureKeepsAtMost199Characters) {
  char buffer[256];
  BeginCaptureOutput(buffer);
  // The buffer would hold all 200 characters, so it is the capture's own limit that drops the last
  // one.
  for (int i = 0; i < 200; ++i) ConsolePutc(static_cast<char>('0' + i % 10));
  EXPECT_EQ(EndCaptureOutput(), kCaptureLimit);
  EXPECT_EQ(std::string(buffer).size(), 199u);
}

TEST_F(TextScreenTest, PrintFieldStartingOnATrailByteShowsABlank) {
  char buffer[64];
  BeginCaptureOutput(buffer);
  // Offset 2 falls on \xA0, the second half of the pair that starts at 1. Half a character cannot
  // be shown, so a blank takes its place; from offset 1 the pair stays whole.
  PrintField("a\x82\xA0z", 2);
  EndCaptureOutput();
  EXPECT_STREQ(buffer, " z");
  BeginCaptureOutput(buffer);
  PrintField("a\x82\xA0z", 1);
  EndCaptureOutput();
  EXPECT_STREQ(buffer, "\x82\xA0z");
}

}  // namespace
}  // namespace melotax
