// Moving through the code pane: lines, pages, the source cursor and the view history.
#include "kernel/input/key_files.h"
#include "kernel/input/key_hooks.h"
#include "kernel/services/subsystem_hooks.h"
#include "tests/kernel/code_view_fixture.h"

namespace melotax {
namespace {

TEST_F(CodeViewTest, SourcePaging) {
  ShowSource("main.c", 20);  // rows 18-25 of 40
  struct Step {
    bool (*move)(bool);
    bool flag;
    bool moved;
    std::uint32_t first;
  } steps[] = {
      {CodePageDown, false, true, 26},  {CodePageDown, false, true, 34},
      {CodePageDown, false, false, 34},                               // line 42 lies beyond the file's last line
      {CodePageUp, false, true, 26},    {CodePageUp, true, true, 1},  // to the top
      {CodePageUp, false, false, 1},                                  // nothing above line 1
      {CodePageDown, true, true, 34},                                 // to the end: last line - rows + 2
      {CodePageUp, false, true, 26},    {CodePageUp, false, true, 18},
      {CodePageUp, false, true, 10},    {CodePageUp, false, true, 2},
      {CodePageUp, false, true, 1},  // below 2 becomes 1
  };
  for (const Step& step : steps) {
    EXPECT_EQ(step.move(step.flag), step.moved);
    EXPECT_EQ(FirstEntry(), step.first);
  }
  EXPECT_EQ(Row(kTop), "0001|main line 1");
}

TEST_F(CodeViewTest, SourceLineMovesScrollAtTheEdges) {
  CodeWindowFocus = 1;
  ShowSource("main.c", 1);
  CodeCursor.screenRow = kTop;
  EXPECT_FALSE(CodeLineUp());  // line 1 at the top
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(CodeLineDown());
  EXPECT_EQ(CodeCursor.screenRow, kBottom - 1);
  EXPECT_EQ(FirstEntry(), 1u);
  EXPECT_TRUE(CodeLineDown());  // now the view moves
  EXPECT_EQ(FirstEntry(), 2u);
  EXPECT_EQ(Row(kBottom - 1), "0009|main line 9");
  EXPECT_EQ(Row(kTop), "0002|main line 2");
  EXPECT_TRUE(CodeScrollFlags & kScrollFlagMoved);
  CodeCursor.screenRow = kTop;
  EXPECT_TRUE(CodeLineUp());
  EXPECT_EQ(Row(kTop), "0001|main line 1");
  EXPECT_EQ(Row(kTop + 1), "0002|main line 2");
}

TEST_F(CodeViewTest, PcBarMovesWithScrolledRows) {
  CodeWindowFocus = 1;
  ShowSource("main.c", 3);  // rows 1-8, the PC on line 3
  const int pcRow = PcBarRow;
  CodeCursor.screenRow = kBottom - 1;
  CodeLineDown();
  EXPECT_EQ(PcBarRow, pcRow - 1);
  EXPECT_TRUE(RowHasAttr(PcBarRow, AttrPcBar, 0, 1));
  CodeLineDown();
  CodeLineDown();
  EXPECT_EQ(PcBarRow, 0);  // scrolled out of the pane
}

TEST_F(CodeViewTest, DisassemblyPageDownThenUpReturns) {
  ShowDisassembly(0x800000F8);
  EXPECT_TRUE(CodePageDown());
  EXPECT_EQ(FirstEntry(), 0x8000010Cu);
  EXPECT_TRUE(CodePageUp());
  EXPECT_EQ(FirstEntry(), 0x800000F8u);
  EXPECT_EQ(Row(kTop + 2), "main:");
  services.running = true;  // not while the target runs
  EXPECT_FALSE(CodePageDown());
  EXPECT_FALSE(CodeLineUp());
}

TEST_F(CodeViewTest, RowsAboveTheFirstDisassemblyRow) {
  ShowDisassembly(0x80000108);  // first row: source line 11
  // Line up, row by row, redraws exactly what a full draw from there shows.
  const std::vector<std::string> expected = {"main:", "0010|main line 10", "80000100 00000000    nop",
                                             "80000104 00000000    nop", "0011|main line 11"};
  CodeCursor.screenRow = kTop;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(CodeLineUp());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Row(kTop + static_cast<int>(i)), expected[i]);
  EXPECT_TRUE(CodeLineUp());
  EXPECT_EQ(Row(kTop), "800000FC 00000000    nop");
}

TEST_F(CodeViewTest, LineUpStopsAtAddressZeroAndTheMapEdge) {
  services.map = {{0, 0xFFFFFFFFu}};
  services.labels.clear();
  services.lineStarts.clear();
  ShowDisassembly(0);
  CodeCursor.screenRow = kTop;
  EXPECT_FALSE(CodeLineUp());
  EXPECT_EQ(FirstEntry(), 0u);
  services.map = {{0x80000000u, 0x800FFFFFu}};
  ShowDisassembly(0x80000000);
  EXPECT_FALSE(CodeLineUp());
  EXPECT_FALSE(CodePageUp());
  EXPECT_EQ(FirstEntry(), 0x80000000u);
}

TEST_F(CodeViewTest, ScrollBoxDragInSource) {
  ShowSource("main.c", 20);
  struct Case {
    std::uint32_t position;
    std::uint32_t first;
  } cases[] = {{500, 20}, {0, 1}, {1000, 34}, {800, 32}, {825, 34}};
  for (const Case& c : cases) {
    CodeThumbDrag(c.position);
    EXPECT_EQ(FirstEntry(), c.first) << c.position;
  }
}

// The default memory map spans the whole 32-bit space: no range length of 0.
TEST_F(CodeViewTest, ScrollBoxDragInDisassembly) {
  struct Case {
    AddressRange range;
    std::uint32_t position;
    std::uint32_t first;
  } cases[] = {
      {{0, 0xFFFFFFFFu}, 500, 0x80000000u},
      {{0, 0xFFFFFFFFu}, 1000, 0xFFFFFFD0u},
      {{0, 0xFFFFFFFFu}, 0, 0},
      {{0x80000000u, 0x800FFFFFu}, 250, 0x80040000u},
      {{0x80000000u, 0x8000001Fu}, 500, 0x80000000u},  // a range smaller than the margin
  };
  for (const Case& c : cases) {
    services.map = {c.range};
    ShowDisassembly(c.range.start);
    CodeThumbDrag(c.position);
    EXPECT_EQ(FirstEntry(), c.first) << c.position;
  }
}

TEST_F(CodeViewTest, HorizontalScrollMovesInStepsOfFive) {
  services.files["long.c"] = {std::string(100, 'x')};
  CodeWindowFocus = 1;
  PaneCells = {40, 8};
  ShowSource("long.c", 1);
  CodeCursor.screenRow = kTop;
  CodeCursor.textColumn = 60 + kFirstTextColumn;
  FitCodeCursor();
  EXPECT_EQ(CodeHScroll, 30);
  EXPECT_EQ(CodeCursor.screenColumn, 35);
  EXPECT_EQ(Row(kTop), "0001|" + std::string(55, 'x').substr(0, 55));
  CodeCursorLeft(true);
  EXPECT_EQ(CodeHScroll, 0);
  EXPECT_EQ(CodeCursor.screenColumn, 5);
}

TEST_F(CodeViewTest, WordMoves) {
  services.files["w.c"] = {"foo(bar) baz_1 [q]", "next line"};
  CodeWindowFocus = 1;
  struct Case {
    int fromChar;
    int direction;
    bool replay;
    int toChar;
  } cases[] = {
      {0, 1, false, 3},                     // from 'f' right: stops on '('
      {5, 0, false, 3},                     // from the 'a' of bar left: stops on '('
      {0, 1, true, 4},                      // while a key file plays the bracket is passed
      {5, 0, true, 0},   {4, 1, false, 9},  // bar) -> baz_1
      {11, 0, false, 4},                    // inside baz_1 left: past it and the gap to the start of bar
      {14, 0, false, 9},                    // from the blank after baz_1 left: its first character
      {9, 1, false, 15},                    // baz_1 -> the '[' stops
  };
  for (const Case& c : cases) {
    ShowSource("w.c", 1);
    CodeCursor.screenRow = kTop;
    CodeCursor.textColumn = static_cast<std::uint16_t>(c.fromChar + kFirstTextColumn);
    KeyReplayPlaying = [&c] { return c.replay; };
    MoveCodeCursorWord(c.direction);
    EXPECT_EQ(CodeCursor.screenRow, kTop);
    EXPECT_EQ(CodeCursor.textColumn - kFirstTextColumn, c.toChar) << c.fromChar << " " << c.direction;
  }
  KeyReplayPlaying = KeyReplayActive;
  // Right from the last word crosses to the next line.
  CodeCursor.textColumn = 16 + kFirstTextColumn;
  MoveCodeCursorWord(1);
  EXPECT_EQ(CodeCursor.screenRow, kTop + 1);
  EXPECT_EQ(CodeCursor.textColumn, kFirstTextColumn);
}

TEST_F(CodeViewTest, ViewHistoryKeeps32Positions) {
  services.map = {{0, 0xFFFFFFFFu}};
  for (std::uint32_t i = 0; i < 40; ++i) {
    services.pc = 0x80001000 + i * 0x100;
    ShowCodeWindow(nullptr, 0);
  }
  EXPECT_EQ(ViewHistoryAt(0).first, 0x80001000u + 39 * 0x100);
  for (int i = 1; i < kViewHistoryEntries; ++i) EXPECT_EQ(StepViewHistory(0), 1) << i;
  EXPECT_EQ(ViewHistoryIndex(), 31);
  EXPECT_EQ(FirstEntry(), 0x80001000u + 8 * 0x100);
  EXPECT_EQ(StepViewHistory(0), 0);  // nothing older than the 32nd
  EXPECT_EQ(StepViewHistory(1), 1);
  EXPECT_EQ(FirstEntry(), 0x80001000u + 9 * 0x100);
}

TEST_F(CodeViewTest, SteppingBackShowsTheOldPcRowWithTheMarkerBar) {
  ShowSource("main.c", 20);
  const int oldPcRow = PcBarRow;
  ShowCodeWindow("main.c", 35);  // a stop further down moves the view
  EXPECT_NE(FirstEntry(), 18u);
  EXPECT_EQ(StepViewHistory(0), 1);
  EXPECT_EQ(FirstEntry(), 18u);
  EXPECT_EQ(MarkerRow, oldPcRow);
  EXPECT_TRUE(RowHasAttr(oldPcRow, AttrMarkerBar, 0, ScreenColumns));
  EXPECT_EQ(StepViewHistory(1), 1);  // back to the newest: no marker
  EXPECT_EQ(MarkerRow, 0);
  EXPECT_EQ(StepViewHistory(1), 0);
  ClearViewHistory();
  EXPECT_EQ(StepViewHistory(0), 0);
}

TEST_F(CodeViewTest, HistoryOfAFileTheProgramDoesNotKnowIsSkipped) {
  services.files["other.c"] = {"x"};
  ShowSource("other.c", 1);  // module 0
  ShowCodeWindow("main.c", 20);
  EXPECT_EQ(StepViewHistory(0), 0);
  EXPECT_EQ(Row(kTop), "0018|main line 18");
}

TEST_F(CodeViewTest, HistoryMixesSourceAndDisassemblyViews) {
  ShowSource("main.c", 20);
  SetCodeViewMode(ViewDisassembly);
  ShowCodeWindow(nullptr, 0);
  EXPECT_EQ(ViewHistoryAt(0).module, kHistoryDisassembly);
  EXPECT_EQ(ViewHistoryAt(1).module, 1);
  EXPECT_EQ(StepViewHistory(0), 1);
  EXPECT_EQ(CodeViewMode, ViewSource);
  EXPECT_EQ(StepMode, 2);
  EXPECT_EQ(Row(kTop), "0018|main line 18");
  EXPECT_EQ(StepViewHistory(1), 1);
  EXPECT_EQ(CodeViewMode, ViewDisassembly);
  EXPECT_EQ(FirstEntry(), 0x80000100u);
}

}  // namespace
}  // namespace melotax

namespace melotax {
namespace {

class CodePaneKeysTest : public CodeViewTest {
 protected:
  void SetUp() override {
    CodeViewTest::SetUp();
    InstallCodeViewHooks();
  }
  void TearDown() override {
    KeyHooks = savedKeyHooks;
    Hooks = savedHooks;
    CodeViewTest::TearDown();
  }
  KeyActionHooks savedKeyHooks = KeyHooks;
  SubsystemHooks savedHooks = Hooks;
};

TEST_F(CodePaneKeysTest, PaneMovementsTellTheKeyInputWhetherTheyMoved) {
  ShowSource("main.c", 20);
  EXPECT_EQ(KeyHooks.CodePageDown(0), 0);
  EXPECT_EQ(KeyHooks.CodePageUp(1), 0);
  EXPECT_EQ(KeyHooks.CodePageUp(0), 3);  // already at line 1
  char buffer[1024];
  EXPECT_EQ(KeyHooks.CodeViewLineText(buffer, 2), 0);
  EXPECT_STREQ(buffer, "main line 2");
}

TEST_F(CodePaneKeysTest, TheViewSwitchNeedsLineInformationAndTheConsole) {
  ShowDisassembly(0x800000F8);
  EXPECT_TRUE(KeyHooks.SwitchCodeView());
  EXPECT_EQ(CodeViewMode, ViewSource);
  EXPECT_EQ(StepMode, 2);
  EXPECT_TRUE(KeyHooks.SwitchCodeView());
  EXPECT_EQ(CodeViewMode, ViewDisassembly);
  CurrentScreenWindow = ScreenCodePane;
  EXPECT_FALSE(KeyHooks.SwitchCodeView());
  CurrentScreenWindow = ScreenConsole;
  services.lineStarts.clear();
  EXPECT_FALSE(KeyHooks.SwitchCodeView());
}

}  // namespace
}  // namespace melotax
