// The demo program loaded at start, run and stopped in the Windows program
// under Wine: what the windows show of the load, the stops and the
// breakpoints, and where command errors go afterwards.
#include <algorithm>
#include <set>

#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

// The demo run against a board that answers at once and against one that
// holds every answer back 50 ms (the load then takes several seconds).
class WineDemo : public WineGui, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    WineGui::SetUp();
    if (IsSkipped()) return;
    if (GetParam() > 0)
      UseOwnBoard({"--latency", std::to_string(GetParam())});
    else
      UseOwnBoard();
  }
};

std::string LatencyName(const ::testing::TestParamInfo<int>& info) {
  return info.param ? "Latency" + std::to_string(info.param) + "ms" : "Immediate";
}

// The program named on the command line loads at the first paint, to its
// end however long the board takes, and the code window shows the source at
// the PC (the kit's entry); a breakpoint on main and a free run stop there
// with the PC bar on main's first line, and the step key moves the bar on by
// a line.
TEST_P(WineDemo, DemoNamedAtStartLoadsAndStopsAtABreakpointOnMain) {
  // (A load broken off leaves the disassembly at the PC, not the source.)
  StartDemo(DemoFolder("demo"));
  if (HasFatalFailure()) return;
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  ASSERT_TRUE(WaitFor([&] { return CommandRows() > 0; }, 20s)) << "no command window grid";
  TypeLine("BP main");
  ASSERT_TRUE(WaitForScreen(">BP main\r\n>") && WaitForPrompt()) << ReadFile(dump_.string());
  TypeLine("G");
  bool stoppedAtMain = WaitFor(
      [&] {
        int pcRow = PcBarRow();
        return pcRow > 0 && RowText(pcRow).find("|{") != std::string::npos &&
               RowText(pcRow - 1).find("int main(void)") != std::string::npos;
      },
      30s);
  Screenshot("demo-stop-at-main");
  ASSERT_TRUE(stoppedAtMain) << "no PC bar on main:\n"
                             << ReadFile(dump_.string()) << ReadFile(dump_.string() + ".bars");
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  // F10 in the command window steps one source line.
  Xdotool({"key", "F10"});
  EXPECT_TRUE(WaitForPcRow("int takings = 0;", 20s)) << "F10 did not step to the next line:\n"
                                                     << ReadFile(dump_.string());
}

INSTANTIATE_TEST_SUITE_P(BoardAnswers, WineDemo, ::testing::Values(0, 50), LatencyName);

// After a free run stops, every row of the stop report is on the screen as
// the text screen has it, the last one (the instruction at the PC) too.
TEST_F(WineGui, StopReportIsDrawnToItsLastRow) {
  UseOwnBoard();
  if (HasFatalFailure()) return;
  StartDemo(DemoFolder("demo-stop-report"));
  if (HasFatalFailure()) return;
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  TypeLine("BP main");
  ASSERT_TRUE(WaitForScreen(">BP main\r\n>")) << ReadFile(dump_.string());
  TypeLine("G");
  ASSERT_TRUE(WaitForScreen("main:   ADDIU   r29,r29,-28\r\n>")) << ReadFile(dump_.string());
  const WindowDump command = WindowOfKind(kCommandKind);
  ASSERT_GE(command.RowOf("main:   ADDIU"), 0) << ReadFile(dump_.string() + ".windows");
  // Every row but the prompt's, where the caret blinks.
  std::vector<int> wrong;
  fs::path shot;
  EXPECT_TRUE(WaitFor(
      [&] {
        wrong = RowsNotShowingTheirText(shot = Screenshot("stop-report"), command, 0, command.rows - 1);
        return wrong.empty();
      },
      5s))
      << "rows not drawn as the text screen has them: " << ::testing::PrintToString(wrong) << "; see " << shot << "\n"
      << ReadFile(dump_.string() + ".windows");
}

// Breakpoint rows of the code window are underlined, those set while the
// program stands and those the view shows again after a stop.
TEST_F(WineGui, BreakpointRowsAreUnderlinedInTheCodeWindow) {
  UseOwnBoard();
  if (HasFatalFailure()) return;
  StartDemo(DemoFolder("demo-breakpoint-rows"));
  if (HasFatalFailure()) return;
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  TypeLine("BP main");
  ASSERT_TRUE(WaitForScreen(">BP main\r\n>") && WaitForPrompt()) << ReadFile(dump_.string());
  TypeLine("G");
  ASSERT_TRUE(WaitForPcRow("|{", 30s)) << ReadFile(dump_.string());
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  // Lines of main's loop: the call that takes an order and the one that prints it.
  TypeLine("BP .37");
  TypeLine("BP .38");
  // The code window's rows of those lines once they carry the breakpoint
  // attribute (the window's row 0 is screen row 1).
  auto breakpointRows = [&](const std::vector<std::string>& numbers, WindowDump& code) {
    code = WindowOfKind(kCodeKind);
    std::vector<std::string> bars = DumpLines(".bars");
    std::vector<int> rows;
    for (const std::string& number : numbers) {
      int row = code.RowOf(number + "|");
      if (row < 0 || row + 1 >= static_cast<int>(bars.size()) || bars[static_cast<size_t>(row + 1)] != "0F")
        return rows;
      rows.push_back(row);
    }
    return rows;
  };
  auto expectUnderlined = [&](const std::vector<std::string>& numbers, const std::string& when) {
    WindowDump code;
    std::vector<int> rows;
    ASSERT_TRUE(WaitFor([&] { return (rows = breakpointRows(numbers, code)).size() == numbers.size(); }, 20s))
        << when << "\n"
        << ReadFile(dump_.string() + ".windows") << ReadFile(dump_.string() + ".bars");
    fs::path shot;
    for (size_t i = 0; i < rows.size(); ++i)
      EXPECT_TRUE(WaitFor([&] { return RowUnderlined(shot = Screenshot("breakpoint-rows"), code, rows[i]); }, 5s))
          << when << ": line " << numbers[i] << " (row " << rows[i] << ") not underlined; see " << shot;
  };
  expectUnderlined({"0037", "0038"}, "set at the stop");
  // A line without a breakpoint keeps its plain bottom edge.
  const WindowDump code = WindowOfKind(kCodeKind);
  const int plainRow = code.RowOf("0036|");
  ASSERT_GE(plainRow, 0) << ReadFile(dump_.string() + ".windows");
  const fs::path plain = Screenshot("breakpoint-rows-plain");
  EXPECT_FALSE(RowUnderlined(plain, code, plainRow)) << "line 36 underlined; see " << plain;
  // The next stop is at the first of them; main's own line and the other one
  // keep their lines.
  TypeLine("G");
  ASSERT_TRUE(WaitForPcRow("0037|", 30s)) << ReadFile(dump_.string());
  expectUnderlined({"0028", "0038"}, "after the stop at line 37");
}

// After a run started with F5 stops, typed commands work as before it: every
// key reaches the command line and errors go to the command window, not to
// message boxes.
TEST_F(WineGui, CommandErrorsAfterARunFromF5GoToTheCommandWindow) {
  UseOwnBoard();
  if (HasFatalFailure()) return;
  StartDemo(DemoFolder("demo-f5"));
  if (HasFatalFailure()) return;
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  TypeLine("BP take_order");
  Xdotool({"key", "F5"});
  ASSERT_TRUE(WaitForScreen("take_order:")) << ReadFile(dump_.string());
  // Typing starts once the stop report has ended at the prompt.
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  for (const std::string line : {"1xyz", "2xyz"}) {
    TypeLine(line);
    EXPECT_TRUE(WaitFor(
        [&] {
          std::string screen = ReadFile(dump_.string());
          size_t at = screen.find(">" + line + "\r\n");
          return at != std::string::npos && screen.find(kCommandError, at) != std::string::npos;
        },
        10s))
        << line << ":\n"
        << ReadFile(dump_.string());
    EXPECT_TRUE(WindowNamed(kErrorBox).empty()) << "a box for " << line;
    if (!WindowNamed(kErrorBox).empty()) {
      Xdotool({"windowfocus", "--sync", WindowNamed(kErrorBox)});
      Xdotool({"key", "Return"});
    }
  }
}

}  // namespace
}  // namespace melotax::uitest
