// What the code pane shows in each mode, and its bars.
#include "tests/kernel/code_view_fixture.h"

namespace melotax {
namespace {

// Draws the pane in disassembly or source view and compares row texts, the row table and cell
// colours with the small program of the fixture. The mode, the step mode, the file name and the
// bar's row live in globals that carry over from one call to the next, so the order of calls
// within a test is part of what it checks. A stop already in view should move just the bar, while
// one out of view lays the pane out again. The remaining tests cover mode switches, missing
// source, text cutting, titles and the scroll position.
TEST_F(CodeViewTest, MixedViewInterleavesLabelsSourceAndInstructions) {
  ShowDisassembly(0x800000F8);
  // One address can fill several rows that share its entry: 0x80000100 has a label, a source row
  // and an instruction, 0x80000108 a source row and an instruction.
  struct Expected {
    const char* text;
    std::uint8_t kind;
    std::uint32_t entry;
  } rows[] = {
      {"800000F8 00000000    nop", RowInstruction, 0x800000F8},
      {"800000FC 00000000    nop", RowInstruction, 0x800000FC},
      {"main:", RowLabel, 0x80000100},
      {"0010|main line 10", RowSourceLine, 0x80000100},
      {"80000100 00000000    nop", RowInstruction, 0x80000100},
      {"80000104 00000000    nop", RowInstruction, 0x80000104},
      {"0011|main line 11", RowSourceLine, 0x80000108},
      {"80000108 00000000    nop", RowInstruction, 0x80000108},
  };
  for (int i = 0; i < 8; ++i) {
    const int row = kTop + i;
    EXPECT_EQ(Row(row), rows[i].text) << row;
    EXPECT_EQ(CodeRowTable.kind[static_cast<std::size_t>(row)], rows[i].kind) << row;
    EXPECT_EQ(CodeRowTable.entry[static_cast<std::size_t>(row)], rows[i].entry) << row;
  }
  // The table holds one entry past the pane: the last row shows 0x80000108, so the next address is
  // four bytes on.
  EXPECT_EQ(CodeRowTable.entry[kBottom], 0x8000010Cu);  // what follows the last row
  EXPECT_TRUE(RowHasAttr(4, AttrLineNumbers, 0, 5));    // a source row's prefix
  EXPECT_EQ(LastDrawnView, ViewDisassembly);
}

TEST_F(CodeViewTest, PcBarAndBreakRowsInDisassembly) {
  services.breakAddresses = {0x80000104};
  ShowDisassembly(0x800000F8);
  const int pcRow = RowOf("80000100 00000000    nop");
  const int breakRow = RowOf("80000104 00000000    nop");
  EXPECT_TRUE(RowHasAttr(pcRow, AttrPcBar, 0, ScreenColumns));
  EXPECT_EQ(PcBarRow, pcRow);
  EXPECT_TRUE(RowHasAttr(breakRow, AttrBreakRow, 0, ScreenColumns));
  // The label and source rows of the PC's address do not get the bar.
  EXPECT_TRUE(RowHasAttr(RowOf("main:"), AttrNormal));
  // A look at column 0 is enough, because the bar would start there.
  EXPECT_FALSE(RowHasAttr(RowOf("0010|main line 10"), AttrPcBar, 0, 1));
}

// The new PC is also a breakpoint, and the PC bar's colours win over the breakpoint's on that row.
TEST_F(CodeViewTest, StopOnAShownInstructionMovesOnlyThePcBar) {
  services.breakAddresses = {0x80000104};
  ShowDisassembly(0x800000F8);
  const int oldRow = PcBarRow;
  services.pc = 0x80000104;
  ShowCodeWindow(nullptr, 0);
  EXPECT_EQ(FirstEntry(), 0x800000F8u);
  EXPECT_EQ(PcBarRow, RowOf("80000104 00000000    nop"));
  EXPECT_TRUE(RowHasAttr(PcBarRow, AttrPcBar));
  EXPECT_TRUE(RowHasAttr(oldRow, AttrNormal));  // its own attributes back
  // Off screen: the view moves to the PC.
  services.pc = 0x80000400;
  ShowCodeWindow(nullptr, 0);
  // Nothing labels 0x80000400 and no source line starts there, so the instruction itself is the
  // first row and carries the bar.
  EXPECT_EQ(FirstEntry(), 0x80000400u);
  EXPECT_EQ(PcBarRow, kTop);
}

TEST_F(CodeViewTest, SourceViewShowsLinesWithPcBarAndBreakRows) {
  services.breakLines = {21};
  ShowSource("main.c", 20);
  EXPECT_EQ(CodeViewMode, ViewSource);
  EXPECT_EQ(FirstEntry(), 18u);  // a third of the pane above the PC's line
  EXPECT_EQ(Row(kTop), "0018|main line 18");
  EXPECT_EQ(Row(kBottom - 1), "0025|main line 25");
  EXPECT_EQ(CodeTitle, "main.c");
  const int pcRow = RowOf("0020|main line 20");
  EXPECT_EQ(PcBarRow, pcRow);
  EXPECT_TRUE(RowHasAttr(pcRow, AttrPcBar, 0, ScreenColumns));
  const int breakRow = RowOf("0021|main line 21");
  // A breakpoint leaves the five prefix columns in the line number colours, unlike the PC bar,
  // which covers the row from column 0.
  EXPECT_TRUE(RowHasAttr(breakRow, AttrLineNumbers, 0, 5));
  EXPECT_TRUE(RowHasAttr(breakRow, AttrBreakRow, 5, ScreenColumns));
  EXPECT_TRUE(RowHasAttr(kTop, AttrLineNumbers, 0, 5));
  EXPECT_TRUE(RowHasAttr(kTop, AttrNormal, 5, 20));
}

TEST_F(CodeViewTest, SourceStopInTheSameViewMovesOnlyThePcBar) {
  ShowSource("main.c", 20);
  const int oldRow = PcBarRow;
  ShowCodeWindow("main.c", 22);
  EXPECT_EQ(FirstEntry(), 18u);
  EXPECT_EQ(PcBarRow, RowOf("0022|main line 22"));
  EXPECT_TRUE(RowHasAttr(oldRow, AttrLineNumbers, 0, 5));
  EXPECT_TRUE(RowHasAttr(oldRow, AttrNormal, 5, 20));
}

TEST_F(CodeViewTest, PcInAnotherFileGivesNoBar) {
  services.pc = 0x80000900;  // no line holds it
  ShowSourceAtPc("main.c", 1);
  EXPECT_EQ(PcLine, kPcLineNone);
  // Row 0 lies above the pane and stands for no bar.
  EXPECT_EQ(PcBarRow, 0);
  for (int row = kTop; row < kBottom; ++row) EXPECT_FALSE(RowHasAttr(row, AttrPcBar, 0, 1)) << row;
}

// The current line is marked on the four digits of its number. The cursor is not on the PC's row
// here: hiding the bar brings back the line number colours, not the PC bar's.
TEST_F(CodeViewTest, CurrentLineBarWithCodeFocus) {
  CodeWindowFocus = 1;
  ShowSource("main.c", 20);
  const int row = CodeCursor.screenRow;
  EXPECT_TRUE(RowHasAttr(row, AttrCurrentLineNumber, 0, 4));
  HideCurrentLineBar();
  EXPECT_TRUE(RowHasAttr(row, AttrLineNumbers, 0, 4));
  CodeScrollFlags = kScrollFlagGuiLineScroll;  // the GUI's line scroll suppresses the bar
  ShowCurrentLineBar();
  EXPECT_TRUE(RowHasAttr(row, AttrLineNumbers, 0, 4));
}

TEST_F(CodeViewTest, ModeSwitchKeepsEachFilesPosition) {
  ShowSource("main.c", 20);
  ShowCodeWindow("wide.c", 50);
  EXPECT_EQ(Row(kTop), "0048|w48");
  SetCodeViewMode(ViewDisassembly);
  EXPECT_EQ(StepMode, 0);
  EXPECT_EQ(SavedSourceLine, 48);
  EXPECT_EQ(services.viewStates[1].firstLine, 18u);
  EXPECT_EQ(services.viewStates[2].firstLine, 48u);
  SetCodeViewMode(ViewSource);
  EXPECT_EQ(StepMode, 2);
  EXPECT_EQ(ShowSourceKeepMode("main.c", 0), 0);  // 0: the file's saved first line
  EXPECT_EQ(Row(kTop), "0018|main line 18");
}

TEST_F(CodeViewTest, ToggleBetweenSourceAndDisassemblyFollowsTheCursorLine) {
  CodeWindowFocus = 1;
  ShowSource("main.c", 11);
  CodeCursor.screenRow = static_cast<std::uint16_t>(RowOf("0011|main line 11"));
  ToggleCodeViewMode(ViewDisassembly, 1);
  EXPECT_EQ(CodeViewMode, ViewDisassembly);
  EXPECT_EQ(FirstEntry(), 0x80000108u);
  EXPECT_EQ(CodeCursor.screenRow, kTop);
  ToggleCodeViewMode(ViewSource, 0);  // a line starts at the PC
  EXPECT_EQ(CodeViewMode, ViewSource);
  EXPECT_EQ(PcLine, 10);
  EXPECT_NE(RowOf("0010|main line 10"), 0);
}

TEST_F(CodeViewTest, ToggleToSourceWithoutSourceShowsDisassembly) {
  // With no line starts HasLineInformation answers false, so the request for source ends in
  // disassembly and the step mode falls to 0.
  services.lineStarts.clear();
  ToggleCodeViewMode(ViewSource, 0);
  EXPECT_EQ(CodeViewMode, ViewDisassembly);
  EXPECT_EQ(StepMode, 0);
  EXPECT_EQ(Row(PcBarRow), "80000100 00000000    nop");
}

TEST_F(CodeViewTest, MissingSourceLeavesThePaneAsItWas) {
  ShowDisassembly(0x800000F8);
  const std::vector<std::string> before = Rows();
  // The result 1 reports that the file could not be shown; 0 is success.
  EXPECT_EQ(ShowSourceKeepMode("absent.c", 1), 1);
  EXPECT_EQ(Rows(), before);
}

TEST_F(CodeViewTest, LineProviderGivesSourceLinesByNumber) {
  ShowSource("main.c", 20);
  char buffer[8];
  EXPECT_EQ(GetCodeViewLineText(buffer, sizeof buffer, 3), 0);
  EXPECT_STREQ(buffer, "main li");  // cut to the buffer
  EXPECT_EQ(GetCodeViewLineText(buffer, sizeof buffer, 0), 0xFFFF);
  EXPECT_EQ(GetCodeViewLineText(buffer, sizeof buffer, 41), 0xFFFF);
  SetCodeViewMode(ViewDisassembly);
  EXPECT_EQ(GetCodeViewLineText(buffer, sizeof buffer, 3), 0xFFFF);
}

// A double-byte character cut by the horizontal scroll shows as a blank.
TEST_F(CodeViewTest, HorizontalScrollNeverSplitsADoubleByteCharacter) {
  // The literal is split because the letters b to f are hex digits and would be read as part of
  // the escape before them. The double-byte character takes text columns 1 and 2, and "b" is in
  // column 3.
  services.files["j.c"] = {
      "a\x83\x52"
      "bcdefg"};
  ShowSource("j.c", 1);
  CodeHScroll = 2;  // the second byte of the character
  RefreshCodeWindow();
  EXPECT_EQ(Row(kTop), "0001| bcdefg");
  CodeHScroll = 1;
  RefreshCodeWindow();
  EXPECT_EQ(Row(kTop),
            "0001|\x83\x52"
            "bcdefg");
}

TEST_F(CodeViewTest, RefreshRedrawsInPlaceWithNewBreakpoints) {
  ShowDisassembly(0x800000F8);
  services.breakAddresses = {0x800000FC};
  // Breakpoints are asked for again on a refresh, so the new one at 0x800000FC colours the second
  // row without the top address moving.
  RefreshCodeWindow();
  EXPECT_EQ(FirstEntry(), 0x800000F8u);
  EXPECT_TRUE(RowHasAttr(kTop + 1, AttrBreakRow));
  EXPECT_EQ(PcBarRow, RowOf("80000100 00000000    nop"));
}

TEST_F(CodeViewTest, AStopInAFileThatCannotBeShownStaysInDisassembly) {
  ShowSource("main.c", 20);
  SetCodeViewMode(ViewDisassembly);
  StepMode = 2;
  ShowCodeWindow("absent.c", 5);
  EXPECT_EQ(CodeViewMode, ViewDisassembly);
  // The failed attempt leaves the name of the last file that was shown.
  EXPECT_EQ(CodeFileName, "main.c");
  EXPECT_EQ(Row(PcBarRow), "80000100 00000000    nop");
  EXPECT_EQ(StepMode, 2);  // the next stop tries source again
}

TEST_F(CodeViewTest, Titles) {
  SetCodeWindowTitle("");
  EXPECT_EQ(CodeTitle, "\x83\x52\x81\x5B\x83\x68");
  // The default title follows the language setting; SetUp puts it back to 1 for the next test.
  JapaneseText = 0;
  SetCodeWindowTitle("");
  EXPECT_EQ(CodeTitle, "Code");
  // Bytes 0xFF and 0xFE are dropped from a title. The literal is split so that "a" and "b" are not
  // taken as further hex digits.
  SetCodeWindowTitle(
      "\xFF"
      "a\xFE"
      "b");
  EXPECT_EQ(CodeTitle, "ab");
  SetCodeWindowTitle(std::string(300, 'x'));
  EXPECT_EQ(CodeTitle.size(), 255u);
  ShowDisassembly(0x80000100);
  EXPECT_EQ(CodeTitle, "main");
}

// The default memory map spans the whole 32-bit space; the position must not
// divide by its length.
TEST_F(CodeViewTest, ScrollPositionOverTheWholeAddressSpace) {
  // The position is in thousandths of the range. The full range has 2^32 bytes, which is 0 in 32
  // bits. 0x80000000 is half of it and gives 500; 0xFFFFFFF0 falls just short of the end and
  // rounds down to 999. In the small range an offset of 0x80000 out of 0x100000 is 500 again.
  struct Case {
    AddressRange range;
    std::uint32_t first;
    std::uint16_t position;
  } cases[] = {
      {{0, 0xFFFFFFFFu}, 0x80000000u, 500},
      {{0, 0xFFFFFFFFu}, 0, 0},
      {{0, 0xFFFFFFFFu}, 0xFFFFFFF0u, 999},
      {{0x80000000u, 0x800FFFFFu}, 0x80080000u, 500},
  };
  for (const Case& c : cases) {
    services.map = {c.range};
    CodeViewMode = ViewDisassembly;
    // The top entry is set by hand, as the position depends on it and not on anything drawn.
    CodeRowTable.entry[kTop] = c.first;
    EXPECT_EQ(UpdateCodeScrollThumb(), c.position) << std::hex << c.first;
  }
  // An address outside the map has no range to be measured against, so the position is 0.
  services.map.clear();
  EXPECT_EQ(UpdateCodeScrollThumb(), 0);
  CodeViewMode = ViewSource;
  // A source file with no known lines puts the thumb at the end, 1000.
  CodeFileLines = 0;
  CodeRowTable.entry[kTop] = 1;
  EXPECT_EQ(UpdateCodeScrollThumb(), 1000);
}

}  // namespace
}  // namespace melotax
