// The code window's keys and clicks on the line under the code cursor, its
// find and its picks: melotax-script against the simulated board with the
// demo program stopped in main, in both byte orders. Code-pane rows carry
// melotax-script's marks (P PC bar, B breakpoint row, F found text,
// C current line); after the stop in main the pane shows main.c from line
// 24, so row r (from 1) holds line 23 + r.
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/board_fixture.h"
#include "tests/support/program_paths.h"

namespace melotax::test {
namespace {

constexpr char kStopInMain[] = "BP main\nG,/W\n";
constexpr int kFirstLineAfterMain = 24;

int RowOfLine(int line) { return line - kFirstLineAfterMain + 1; }

// A click (button up) on a cell of the code window.
std::string Click(int column, int row) {
  return "{CORE 8010 CELL=" + std::to_string(column) + "," + std::to_string(row) + "}";
}

// A click on the text of a line of main.c: the code cursor goes there.
std::string ClickText(int line) { return Click(10, RowOfLine(line)); }

// The code-pane row of a source line: its mark and text ("B 0032|..."); empty when not shown.
std::string RowOf(const std::string& pane, int line) {
  char number[8];
  std::snprintf(number, sizeof number, "%04d|", line);
  std::istringstream rows(pane);
  for (std::string row; std::getline(rows, row);)
    if (row.size() >= 7 && row.compare(2, 5, number) == 0) return row;
  return {};
}

char MarkOf(const std::string& pane, int line) {
  const std::string row = RowOf(pane, line);
  return row.empty() ? '?' : row[0];
}

// The rows of the pane with a mark.
std::string MarkedRows(const std::string& pane, char mark) {
  std::string rows;
  std::istringstream in(pane);
  for (std::string row; std::getline(in, row);)
    if (!row.empty() && row[0] == mark) rows += row + "\n";
  return rows;
}

// The command line being typed: the pane's last prompt row, without its attribute row.
std::string CommandLine(const std::string& pane) {
  const std::size_t start = pane.rfind("\n>") + 1;
  return pane.substr(start, pane.find('\n', start) - start);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The line of a code-pane row (from 1); 0 for a row without one.
int LineOnRow(const std::string& pane, int row) {
  std::istringstream rows(pane);
  std::string text;
  for (int r = 0; r < row; ++r) std::getline(rows, text);
  return text.size() >= 7 && text[6] == '|' ? std::stoi(text.substr(2, 4)) : 0;
}

// The command pane's text rows: with --attrs every row is followed by its attributes.
std::string TextRows(const std::string& pane) {
  std::string text;
  std::istringstream rows(pane);
  for (std::string row, attributes; std::getline(rows, row); std::getline(rows, attributes)) text += row + "\n";
  return text;
}

class CodeWindowScript : public ByteOrderBoardTest {
 protected:
  // Keys after loading a program of target/ (the demo unless named).
  ScriptRun Run(const std::string& keys, ScriptOptions options = {}, const std::string& program = "demo") {
    options.codePane = true;
    options.attributes = true;
    options.utf8 = true;
    if (options.rows == ScriptOptions{}.rows) options.rows = 12;
    options.startup = {"-XG", "-SD" + ProjectPath("target/" + program) + ";" + ProjectPath("target/kit")};
    const ScriptRun run = board().RunScript("L " + MipsProgram(program, LittleEndian()) + "\n" + keys, options);
    EXPECT_EQ(run.status, 0) << run.output;
    return run;
  }
};

TEST_P(CodeWindowScript, F9PlantsABreakpointOnTheCursorLineAndTakesItAwayAgain) {
  const ScriptRun set = Run(std::string(kStopInMain) + ClickText(32) + "{F9}BP\n");
  EXPECT_EQ(MarkOf(set.CodePane(), 32), 'B') << set.CodePane();
  EXPECT_NE(set.CommandPane().find("\n 2  E  MAIN.C:32 "), std::string::npos) << set.CommandPane();

  const ScriptRun cleared = Run(std::string(kStopInMain) + ClickText(32) + "{F9}{F9}BP\n");
  EXPECT_EQ(MarkOf(cleared.CodePane(), 32), 'C') << "the current line, no breakpoint\n" << cleared.CodePane();
  EXPECT_EQ(cleared.CommandPane().find("MAIN.C:32"), std::string::npos) << cleared.CommandPane();
}

TEST_P(CodeWindowScript, F9OnALineWithoutCodeBeepsOnceAndSetsNothing) {
  const ScriptRun run = Run(std::string(kStopInMain) + ClickText(31) + "{UP}{F9}BP\n", {.log = true});
  // One beep after the stop in main (the load beeps too).
  EXPECT_EQ(Count(run.output.substr(run.output.find("AskCodeTakeover")), "\nbeep"), 1) << run.output;
  EXPECT_NE(run.output.find("\nstatus ﾌﾞﾚｰｸﾎﾟｲﾝﾄが設定できません\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.CommandPane().find("MAIN.C:30"), std::string::npos) << run.CommandPane();
  EXPECT_EQ(MarkOf(run.CodePane(), 30), 'C') << run.CodePane();
}

TEST_P(CodeWindowScript, TheSixteenthBreakpointIsRefusedWithMessage14) {
  std::string fourteen;
  char line[32];
  for (int i = 1; i <= 14; ++i) {
    std::snprintf(line, sizeof line, "BP main+%X\n", 4 * i);  // the offset in the default radix 16
    fourteen += line;
  }
  const ScriptRun run = Run(std::string(kStopInMain) + fourteen + ClickText(35) + "{F9}");
  EXPECT_NE(run.CommandPane().find("ﾌﾞﾚｰｸﾎﾟｲﾝﾄが設定できません（最大15ポイント）"), std::string::npos)
      << run.CommandPane();
  EXPECT_EQ(MarkOf(run.CodePane(), 35), 'C') << run.CodePane();
}

TEST_P(CodeWindowScript, F7RunsToTheCursorLine) {
  const ScriptRun run = Run(std::string(kStopInMain) + ClickText(33) + "{F7}");
  EXPECT_EQ(MarkOf(run.CodePane(), 33), 'P') << run.CodePane();
  EXPECT_EQ(MarkedRows(run.CodePane(), 'P'), RowOf(run.CodePane(), 33) + "\n") << run.CodePane();
  EXPECT_NE(run.CommandPane().find("MELOTAX demo shop"), std::string::npos) << "the program ran\n" << run.CommandPane();
}

// Columns 0 to 4 hold the line number: a click there toggles the line's
// breakpoint; a click on the text moves the current-line bar; column 5 is
// text on a line that has some.
TEST_P(CodeWindowScript, ClicksOnTheLineNumberToggleAndClicksOnTheTextMoveTheBar) {
  const ScriptRun set = Run(std::string(kStopInMain) + Click(2, RowOfLine(32)) + Click(5, RowOfLine(35)) + "BP\n");
  EXPECT_EQ(MarkOf(set.CodePane(), 32), 'B') << set.CodePane();
  EXPECT_EQ(MarkOf(set.CodePane(), 35), 'C') << set.CodePane();
  EXPECT_EQ(set.CommandPane().find("MAIN.C:35"), std::string::npos) << set.CommandPane();

  const ScriptRun cleared = Run(std::string(kStopInMain) + Click(2, RowOfLine(32)) + Click(4, RowOfLine(32)) +
                                Click(20, RowOfLine(29)) + "BP\n");
  EXPECT_EQ(MarkOf(cleared.CodePane(), 32), ' ') << cleared.CodePane();
  EXPECT_EQ(MarkOf(cleared.CodePane(), 29), 'C') << cleared.CodePane();
  EXPECT_EQ(cleared.CommandPane().find("MAIN.C:32"), std::string::npos) << cleared.CommandPane();
}

// In disassembly (label, source line, then the instruction at main) the
// address and the instruction word toggle; the text only moves the cursor,
// where F9 then toggles.
TEST_P(CodeWindowScript, DisassemblyClicksToggleOnTheAddressAndWord) {
  const ScriptRun run = Run(std::string(kStopInMain) + "{F3}" + Click(7, 4) + Click(12, 5) + "BP\n");
  const std::string pane = run.CodePane();
  EXPECT_EQ(pane.find("  main:\n  0028|{\nP 80010690 "), 0u) << pane;
  EXPECT_NE(pane.find("\nB 80010694 "), std::string::npos) << pane;
  EXPECT_NE(pane.find("\n  80010698 "), std::string::npos) << pane;
  EXPECT_NE(run.CommandPane().find("\n 2  E  80010694 "), std::string::npos) << run.CommandPane();
  EXPECT_EQ(run.CommandPane().find("80010698"), std::string::npos) << run.CommandPane();

  const ScriptRun key = Run(std::string(kStopInMain) + "{F3}" + Click(12, 5) + "{F9}");
  EXPECT_NE(key.CodePane().find("\nB 80010698 "), std::string::npos) << key.CodePane();
}

TEST_P(CodeWindowScript, FindAndFindNextLocateTextInTheSource) {
  const ScriptRun run = Run(std::string(kStopInMain) + "{HOME}{FIND orvan}{CTRL-Q}{CTRL-F}");
  EXPECT_EQ(MarkedRows(run.CodePane(), 'F'), "F 0031|    orvan_puts(\"MELOTAX demo shop\\r\");\n") << run.CodePane();
  const ScriptRun next = Run(std::string(kStopInMain) + "{HOME}{FIND orvan}{CTRL-Q}{CTRL-F}{CTRL-L}");
  // The match comes to the middle of the pane.
  EXPECT_EQ(MarkedRows(next.CodePane(), 'F'), "F 0042|    orvan_print(\"Orders filled: \");\n") << next.CodePane();
  EXPECT_EQ(next.CodePane().find("\n"), RowOf(next.CodePane(), 35).size()) << next.CodePane();
}

TEST_P(CodeWindowScript, FindAndFindNextLocateTextInTheDisassembly) {
  const ScriptRun run = Run(std::string(kStopInMain) + "{F3}{HOME}{FIND JAL}{CTRL-Q}{CTRL-F}");
  EXPECT_NE(MarkedRows(run.CodePane(), 'F').find("800106AC 0C004072    JAL 800101C8 orvan_puts\n"), std::string::npos)
      << run.CodePane();
  const ScriptRun next = Run(std::string(kStopInMain) + "{F3}{HOME}{FIND JAL}{CTRL-Q}{CTRL-F}{CTRL-L}");
  EXPECT_NE(MarkedRows(next.CodePane(), 'F').find("800106BC 0C004180    JAL 80010600 stock_shop\n"), std::string::npos)
      << next.CodePane();
}

// The command pane is searched backwards from its last line; a match above
// the pane's rows brings its line into the pane.
TEST_P(CodeWindowScript, FindSearchesTheCommandPanesScrollBack) {
  const ScriptRun run = Run("? 111\n? 2\n? 3\n? 4\n? 5\n? 6\n{FIND (int ) 111}{CTRL-Q}{CTRL-F}", {.rows = 6});
  const std::string pane = run.CommandPane();
  const std::size_t found = pane.find("(int ) 111 (0x6f)\n");
  ASSERT_NE(found, std::string::npos) << pane;
  EXPECT_EQ(pane.compare(pane.find('\n', found) + 1, 20, "20202020202020202020"), 0) << pane;
}

TEST_P(CodeWindowScript, FindNextInTheCommandPaneGoesOnBackwards) {
  const ScriptRun run = Run("? 2\n? 4\n{FIND (int )}{CTRL-Q}{CTRL-F}{CTRL-L}");
  const std::string pane = run.CommandPane();
  for (const char* line : {"(int ) 2 (0x2)\n", "(int ) 4 (0x4)\n"}) {
    const std::size_t found = pane.find(line);
    ASSERT_NE(found, std::string::npos) << pane;
    EXPECT_EQ(pane.compare(pane.find('\n', found) + 1, 12, "202020202020"), 0) << line << pane;
  }
}

// In inventory_value's loop, the expression under the cursor (on "price")
// is picked whole for the inspect window that a double click opens.
TEST_P(CodeWindowScript, ADoubleClickInspectsTheWholeExpressionUnderTheCursor) {
  // Line 51 on row 8 after the stop at line 48 and three steps into the loop.
  const ScriptRun run =
      Run("BP inventory_value\nG,/W\n{F10}{F10}{F10}{CORE 8010 CELL=38,8}{CORE 8011 CELL=38,8}{SHOW INSPECT}");
  EXPECT_NE(run.output.find("--- inspect window\n (int )stock->items[i].price = 45 (0x2d)\n"), std::string::npos)
      << run.output;
}

// The pick key starts with the character under the cursor; Right widens it;
// Enter types it, F1 keeps it as the first function-key string.
TEST_P(CodeWindowScript, ThePickKeyTypesOrKeepsTheWidenedSelection) {
  const std::string atStock = "BP inventory_value\nG,/W\n{CORE 8010 CELL=22,8}";
  const ScriptRun typed = Run(atStock + "{CTRL-G}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{LEFT}\n");
  EXPECT_EQ(CommandLine(typed.CommandPane()), ">stock") << typed.CommandPane();
  const ScriptRun kept = Run(atStock + "{CTRL-G}{RIGHT}{F1}{HOME}{SHIFT-CTRL-F1}");
  EXPECT_EQ(CommandLine(kept.CommandPane()), ">st") << kept.CommandPane();
}

// A scroll bar's code moves the pane of the window that sent it; the code
// window's focus and cursor row are the same afterwards.
TEST_P(CodeWindowScript, ScrollBarCodesMoveTheSendersPane) {
  const std::string commandLinesUp = "{CORE 8004 KIND=10}{CORE 8004 KIND=10}";
  const ScriptRun command = Run(std::string(kStopInMain) + ClickText(32) + commandLinesUp + "{F9}", {.rows = 8});
  const std::string rows = TextRows(command.CommandPane());
  EXPECT_EQ(rows.substr(rows.size() - 18), "    PC:80010690\n>\n") << rows;
  EXPECT_EQ(LineOnRow(command.CodePane(), 1), kFirstLineAfterMain) << command.CodePane();
  EXPECT_EQ(MarkOf(command.CodePane(), 32), 'B') << command.CodePane();

  // With the focus, the cursor row keeps its place as the lines move under it.
  const ScriptRun focused = Run(std::string(kStopInMain) + ClickText(32) + "{CORE 8002 KIND=11}{F9}");
  EXPECT_EQ(LineOnRow(focused.CodePane(), 1), kFirstLineAfterMain + 1) << focused.CodePane();
  EXPECT_EQ(MarkOf(focused.CodePane(), 33), 'B') << focused.CodePane();

  // Without it, no current-line bar is left on the pane.
  const ScriptRun unfocused = Run(std::string(kStopInMain) + "{CORE 8004 KIND=11}{CORE 8004 KIND=11}");
  EXPECT_EQ(LineOnRow(unfocused.CodePane(), 1), kFirstLineAfterMain - 2) << unfocused.CodePane();
  EXPECT_EQ(MarkedRows(unfocused.CodePane(), 'C'), "") << unfocused.CodePane();
}

// In disassembly the pick key takes the field at the pick column, which
// Ctrl+F cycles: address, instruction word, mnemonic with its operands.
TEST_P(CodeWindowScript, ThePickKeyTakesTheDisassemblyFieldAtThePickColumn) {
  // Row 11: 800106A8 24441128    ADDIU r4,r2,1128
  const std::string atAddiu = std::string(kStopInMain) + "{F3}" + Click(12, 11);
  for (const auto& [keys, picked] : {std::pair{"{CTRL-G}", ">800106A8"}, std::pair{"{CTRL-F}{CTRL-G}", ">24441128"},
                                     std::pair{"{CTRL-F}{CTRL-F}{CTRL-G}", ">ADDIU r4,r2,1128"},
                                     std::pair{"{CTRL-F}{CTRL-F}{CTRL-F}{CTRL-G}", ">800106A8"}}) {
    const ScriptRun run = Run(atAddiu + keys);
    EXPECT_EQ(CommandLine(run.CommandPane()), picked) << keys << "\n" << run.CommandPane();
  }
}

// Shift+Home shows the next module's file.
TEST_P(CodeWindowScript, TheNextSourceFileKeyShowsTheNextModulesFile) {
  const ScriptRun run = Run(std::string(kStopInMain) + "{SHIFT-HOME}");
  EXPECT_EQ(run.CodePane().find("  0001|#include \"inventory.h\"\n"), 0u) << run.CodePane();
}

// New output since the last match: find-next starts again from the pane's
// last line instead of going on above the match.
TEST_P(CodeWindowScript, FindNextAfterNewOutputStartsAgainFromTheBottom) {
  const ScriptRun run = Run("? 2\n? 4\n{FIND (int )}{CTRL-Q}{CTRL-F}? 6\n{CTRL-L}");
  const std::string pane = run.CommandPane();
  for (const auto& [line, attributes] :
       {std::pair{"(int ) 6 (0x6)\n", "202020202020"}, std::pair{"(int ) 2 (0x2)\n", "070707070707"}}) {
    const std::size_t found = pane.find(line);
    ASSERT_NE(found, std::string::npos) << pane;
    EXPECT_EQ(pane.compare(pane.find('\n', found) + 1, 12, attributes), 0) << line << pane;
  }
}

// The evaluate and add-watch commands of the watch, local and code windows;
// a watch that cannot be added says so on the status line.
TEST_P(CodeWindowScript, TheWindowsEvaluateAndAddWatches) {
  const ScriptRun run = Run(std::string(kStopInMain) +
                                "{CORE 8100 TEXT=stock.count}{SHOW INSPECT}{CORE 8101 TEXT=orders_filled}"
                                "{CORE 8101 TEXT=no_such_name}{SHOW WATCH}",
                            {.log = true});
  EXPECT_NE(run.output.find("--- inspect window\n (int )stock.count = 0 (0x0)\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("--- watch window\n 1| (int ) orders_filled = 0 (0x0)\n--- "), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\nstatus ｳｫｯﾁ登録できません\n"), std::string::npos) << run.output;
}

// The break window's operations on its lines (w0: the operation in the top
// four bits, the line in the low byte), each followed by its refresh
// (request 7). Entries: 1 main, 2 stock_shop, 3 print_inventory.
TEST_P(CodeWindowScript, TheBreakWindowEnablesDisablesAndDeletesItsLines) {
  const std::string three = std::string(kStopInMain) + "BP stock_shop\nBP print_inventory\n";
  const ScriptRun disabled = Run(three + "{CORE 8300 W0=0002}BP\nG,/W\n", {.rows = 40});
  EXPECT_NE(disabled.CommandPane().find("\n 2  D  MAIN.C:20 "), std::string::npos) << disabled.CommandPane();
  EXPECT_NE(disabled.CommandPane().find("\nprint_inventory(stock = @800111F0)\n"), std::string::npos)
      << "the run passed the disabled stock_shop\n"
      << disabled.CommandPane();

  const ScriptRun enabled = Run(three + "{CORE 8300 W0=0002}{CORE 8300 W0=0002}BP\nG,/W\n", {.rows = 40});
  EXPECT_NE(enabled.CommandPane().find("\n 2  E  MAIN.C:20 "), std::string::npos) << enabled.CommandPane();
  EXPECT_NE(enabled.CommandPane().find("\nstock_shop(shop = @800111F0)\n"), std::string::npos) << enabled.CommandPane();

  // Deleting line 1 moves the others up; the separator line (count + 1)
  // and 0x2000 change nothing; 0x2000 leaves its line in w0.
  const ScriptRun deleted =
      Run(three + "{CORE 8300 W0=4001}{CORE 8300 W0=0003}{CORE 8300 W0=2002}BP\n", {.rows = 40, .log = true});
  const std::string list = TextRows(deleted.CommandPane());
  EXPECT_EQ(list.substr(list.rfind(">BP\n")),
            ">BP\n"
            "NO E/D Address        Pass                  Command\n"
            " 1  E  MAIN.C:20         1                 :\n"
            " 2  E  REPORT.C:26       1 print_inventory :\n"
            ">\n")
      << list;
  EXPECT_EQ(MarkOf(deleted.CodePane(), 28), 'P') << deleted.CodePane();
  const std::string refreshes = deleted.output.substr(deleted.output.rfind("request 7 RefreshBreakWindow w0=1 "));
  EXPECT_EQ(Count(refreshes, "request 7 RefreshBreakWindow w0=0 "), 2) << refreshes;
  EXPECT_EQ(Count(refreshes, "request 7 RefreshBreakWindow w0=2 "), 1) << refreshes;
}

TEST_P(CodeWindowScript, TheBreakWindowRemovesAllBreakpoints) {
  const ScriptRun run =
      Run(std::string(kStopInMain) + ClickText(33) + "{F9}BP stock_shop\n{CORE 8300 W0=8000}BP\n", {.rows = 40});
  const std::string list = TextRows(run.CommandPane());
  EXPECT_EQ(list.substr(list.rfind(">BP\n")), ">BP\nNO E/D Address        Pass                  Command\n>\n") << list;
  EXPECT_EQ(MarkedRows(run.CodePane(), 'B'), "") << run.CodePane();
}

// A back-trace line: file in 12 columns from offset 1, ':', the line in 4,
// " : ", the address. In a 30-row pane the line stands on row 11 below the
// 10 lines above it; near the file's top the file shows from line 1.
TEST_P(CodeWindowScript, ABackTraceFrameShowsItsLineAThirdDownThePane) {
  struct Case {
    const char* frame;
    int firstLine;
    int cursorRow;
  };
  for (const Case& c :
       {Case{" CALLS.C     : 120 : 80010720 bottom", 110, 11}, Case{" CALLS.C     :   4 : 80010720 bottom", 1, 4},
        Case{" CALLS.C     :  10 : 80010720 bottom", 1, 10}, Case{" CALLS.C     :  11 : 80010720 bottom", 1, 11},
        Case{" CALLS.C     :  12 : 80010720 bottom", 2, 11}}) {
    // A click on row 1 first gives the code window the focus (and its bar).
    const ScriptRun run = Run(Click(10, 1) + "{CORE 8400 TEXT=" + c.frame + "}", {.codeRows = 30}, "calls");
    const std::string pane = run.CodePane();
    EXPECT_EQ(LineOnRow(pane, 1), c.firstLine) << c.frame << "\n" << pane;
    EXPECT_EQ(LineOnRow(pane, c.cursorRow), c.firstLine + c.cursorRow - 1) << c.frame << "\n" << pane;
    EXPECT_EQ(MarkedRows(pane, 'C'), RowOf(pane, c.firstLine + c.cursorRow - 1) + "\n") << c.frame << "\n" << pane;
  }
}

// Without a file, or in disassembly, the frame's address is shown; a name
// too long for its 12 columns leaves no ':' at offset 19 and shows nothing.
TEST_P(CodeWindowScript, ABackTraceFrameWithoutAFileShowsItsAddress) {
  const ScriptRun bare = Run("{CORE 8400 TEXT=                   : 80010720 bottom}", {}, "calls");
  EXPECT_EQ(bare.CodePane().find("  bottom:\n  0041|{\n  80010720 "), 0u) << bare.CodePane();
  const ScriptRun disassembly = Run("{F3}{CORE 8400 TEXT= CALLS.C     :  41 : 80010720 bottom}", {}, "calls");
  EXPECT_EQ(disassembly.CodePane().find("  bottom:\n  0041|{\n  80010720 "), 0u) << disassembly.CodePane();
  const ScriptRun tooLong = Run("{F3}{CORE 8400 TEXT= call_chains_x.c:  41 : 80010720 bottom}", {}, "calls");
  EXPECT_EQ(tooLong.CodePane().find("80010720"), std::string::npos) << tooLong.CodePane();
}

// The frame's close: the settings file is written and the task ends; the
// keys after it are not read.
TEST_P(CodeWindowScript, EndOfTheFrameSavesTheSettingsAndEndsTheTask) {
  const ScriptRun run = Run("? 1+1\n{CORE FFFF}? 2+2\n");
  EXPECT_TRUE(std::filesystem::exists(board().directory() / "VKDVR4300X.DAT"));
  EXPECT_NE(run.CommandPane().find("(int ) 2 (0x2)"), std::string::npos) << run.CommandPane();
  EXPECT_EQ(run.CommandPane().find("? 2+2"), std::string::npos) << run.CommandPane();
}

// The inspect window's typed text is echoed on the command line's row.
TEST_P(CodeWindowScript, TheInspectWindowsTextIsEchoedOnTheCommandRow) {
  const ScriptRun run = Run("? 1\n{CORE 8102 TEXT=(int )orders_filled = 3}");
  EXPECT_NE(run.CommandPane().find("\n>? 1\n"), std::string::npos) << run.CommandPane();
  const std::string pane = run.CommandPane();
  EXPECT_NE(pane.find("\n(int )orders_filled = 3\n"), std::string::npos) << pane;
  EXPECT_EQ(CommandLine(pane), ">") << pane;
}

// The view buttons switch only when the view is the other one; the module
// command picks a file in the module dialog and shows it.
TEST_P(CodeWindowScript, TheViewButtonsAndTheModuleCommand) {
  const ScriptRun source = Run(std::string(kStopInMain) + "{CORE 8200}");
  EXPECT_EQ(LineOnRow(source.CodePane(), 1), kFirstLineAfterMain) << source.CodePane();
  const ScriptRun disassembly = Run(std::string(kStopInMain) + "{CORE 8201}{CORE 8201}");
  EXPECT_EQ(disassembly.CodePane().find("  main:\n"), 0u) << disassembly.CodePane();
  const ScriptRun back = Run(std::string(kStopInMain) + "{CORE 8201}{CORE 8200}");
  EXPECT_EQ(LineOnRow(back.CodePane(), 1), kFirstLineAfterMain) << back.CodePane();

  const ScriptRun module = Run(std::string(kStopInMain) + "{MODULE report.c}{CORE 8202}");
  EXPECT_EQ(module.CodePane().find("  0001|#include \"report.h\"\n"), 0u) << module.CodePane();
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, CodeWindowScript, ::testing::Bool(), ByteOrderName);

}  // namespace
}  // namespace melotax::test
