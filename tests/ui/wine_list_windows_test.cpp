// The list windows of the Windows program under Wine, against the board with
// the demo: what they show at a stop, their keys and edits, and what the
// board holds afterwards.
#include <cstdlib>

#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

enum Kind : int {
  kWatch = 0,
  kMemory = 1,
  kRegister = 2,
  kStack = 3,
  kLocal = 4,
  kBacktrace = 5,
  kBreak = 6,
  kInspect = 9,
  kCommand = 10,
  kCode = 11,
};

// The window's rows, for failure messages.
std::string Rows(const WindowDump& w) {
  std::string text = "window " + std::to_string(w.kind) + " \"" + w.title + "\"\n";
  for (const std::string& line : w.lines) text += line + "\n";
  return text;
}

// Whether a row of a window has ink in the highlight colour (blue): the
// register window draws the registers a stop changed in it.
bool RowInHighlightColour(const fs::path& shot, const WindowDump& w, int row) {
  for (const std::string& colour :
       PixelColours(shot, w.left, w.top + row * w.cellHeight, w.columns * w.cellWidth, w.cellHeight)) {
    const long rgb = std::strtol(colour.c_str() + 1, nullptr, 16);
    const long red = rgb >> 16, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    if (blue > 120 && red < 80 && green < 80) return true;
  }
  return false;
}

class WineListWindows : public WineGui {
 protected:
  void SetUp() override {
    WineGui::SetUp();
    if (IsSkipped()) return;
    UseOwnBoard();
  }

  // The demo with the call-stack walk of its toolchain, the frame focused.
  void StartWalkableDemo(const std::string& name) {
    StartDemo(DemoFolder(name), {"-XG"});
    if (HasFatalFailure()) return;
    Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  }

  // A stop in inventory_find, called by take_order from main.
  void StopThreeCallsDeep(const std::string& name) {
    StartWalkableDemo(name);
    if (HasFatalFailure()) return;
    TypeInCommandWindow("BP inventory_find");
    ASSERT_TRUE(WaitForScreen(">BP inventory_find\r\n>") && WaitForPrompt()) << ReadFile(dump_.string());
    TypeLine("G");
    ASSERT_TRUE(WaitForWindowRow(kBacktrace, "inventory_find(", 30s)) << Rows(WindowOfKind(kBacktrace));
    ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  }

  // A stop at main with a breakpoint set on line 37, the call of the first
  // order.
  void StopAtMainBreakingAtTheFirstOrder(const std::string& name) {
    StartWalkableDemo(name);
    if (HasFatalFailure()) return;
    TypeInCommandWindow("BP main");
    ASSERT_TRUE(WaitForScreen(">BP main\r\n>") && WaitForPrompt()) << ReadFile(dump_.string());
    TypeLine("G");
    ASSERT_TRUE(WaitForPcRow("|{", 30s)) << ReadFile(dump_.string());
    ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
    TypeInCommandWindow("BP .37");
    ASSERT_TRUE(WaitForScreen(">BP .37\r\n>") && WaitForPrompt()) << ReadFile(dump_.string());
  }

  void TypeInCommandWindow(const std::string& line) {
    ASSERT_TRUE(ActivateWithKeys("c", kCommand));
    TypeLine(line);
  }
};

// At a stop three calls deep the back-trace window lists the frames
// innermost first, the local window opens the function's struct, and the
// register window marks what a step changed and edits registers on the board.
TEST_F(WineListWindows, AStopThreeCallsDeepShowsItsFramesLocalsAndRegisters) {
  StopThreeCallsDeep("list-stop");
  if (HasFatalFailure()) return;
  const WindowDump trace = WindowOfKind(kBacktrace);
  EXPECT_EQ(trace.RowOf("inventory_find("), 0) << Rows(trace);
  EXPECT_EQ(trace.RowOf("take_order+"), 1) << Rows(trace);
  EXPECT_EQ(trace.RowOf("main+"), 2) << Rows(trace);
  ASSERT_TRUE(ActivateWithKeys("t", kBacktrace));
  Screenshot("list-backtrace");

  // The locals of inventory_find, the stock it searches opened down to its members.
  ASSERT_TRUE(ActivateWithKeys("l", kLocal));
  ASSERT_TRUE(WaitForWindowRow(kLocal, "+ stock = @")) << Rows(WindowOfKind(kLocal));
  EXPECT_GE(WindowOfKind(kLocal).RowOf("+ name = "), 0) << Rows(WindowOfKind(kLocal));
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForWindowRow(kLocal, "(struct inventory )*stock")) << Rows(WindowOfKind(kLocal));
  Xdotool({"key", "Down", "Return"});
  ASSERT_TRUE(WaitForWindowRow(kLocal, "count = 3")) << Rows(WindowOfKind(kLocal));
  EXPECT_GE(WindowOfKind(kLocal).RowOf("items = "), 0) << Rows(WindowOfKind(kLocal));
  Screenshot("list-locals");

  // The stack window starts at the stack pointer the register window shows.
  ASSERT_TRUE(ActivateWithKeys("r", kRegister));
  Xdotool({"key", "F1"});
  ASSERT_TRUE(WaitForWindowRow(kRegister, "R29(sp)")) << Rows(WindowOfKind(kRegister));
  WindowDump registers = WindowOfKind(kRegister);
  Xdotool({"key", "F1"});
  const std::string spLine = registers.lines.at(static_cast<size_t>(registers.RowOf("R29(sp)")));
  const std::string sp = spLine.substr(spLine.find_first_not_of(' ', spLine.find("R29(sp)") + 7), 8);
  ASSERT_TRUE(ActivateWithKeys("s", kStack));
  ASSERT_TRUE(WaitForWindowRow(kStack, " SP+  4 : ")) << Rows(WindowOfKind(kStack));
  const WindowDump stack = WindowOfKind(kStack);
  ASSERT_EQ(stack.RowOf(" SP     : "), 0) << Rows(stack);
  const std::string words[] = {stack.lines.at(0).substr(10, 8), stack.lines.at(1).substr(10, 8)};
  Screenshot("list-stack");
  // The words as the dump command shows them at the stack pointer.
  TypeInCommandWindow("DD " + sp);
  EXPECT_TRUE(WaitFor(
      [&] {
        for (const std::string& row : DumpLines(""))
          if (row.rfind(sp, 0) == 0 && row.find(words[0] + " " + words[1]) != std::string::npos) return true;
        return false;
      },
      20s))
      << sp << " " << words[0] << " " << words[1] << "\n"
      << ReadFile(dump_.string());

  // A step from the register window (maximised, so that every register is
  // in view): the PC moves and its row is marked.
  ASSERT_TRUE(ActivateWithKeys("r", kRegister));
  Xdotool({"key", "F1"});
  ASSERT_TRUE(WaitForWindowRow(kRegister, " PC ", 10s)) << Rows(WindowOfKind(kRegister));
  registers = WindowOfKind(kRegister);
  const int pcRow = registers.RowOf(" PC ");
  const std::string pcBefore = registers.lines[static_cast<size_t>(pcRow)];
  Xdotool({"key", "F10"});
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kRegister).lines.at(static_cast<size_t>(pcRow)) != pcBefore; }, 20s))
      << Rows(WindowOfKind(kRegister));
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  registers = WindowOfKind(kRegister);
  // The dump reads the rows ahead of the paint: the picture is waited for.
  fs::path shot;
  EXPECT_TRUE(WaitFor([&] { return RowInHighlightColour(shot = Screenshot("list-registers"), registers, pcRow); }, 10s))
      << "the changed PC is not marked; see " << shot;
  EXPECT_FALSE(RowInHighlightColour(shot, registers, registers.RowOf(" R0 "))) << "R0 never changes; see " << shot;

  // R9 set to zero (F3) and incremented from the context menu (Alt+F10).
  Xdotool({"key", "ctrl+q", "ctrl+r"});
  for (int i = 0; i < 40; ++i) Xdotool({"key", "Up"});
  for (int i = 0; i < 9; ++i) Xdotool({"key", "Down"});
  Xdotool({"key", "F3"});
  ASSERT_TRUE(WaitForWindowRow(kRegister, "R9(t1)          00000000")) << Rows(WindowOfKind(kRegister));
  Xdotool({"key", "alt+F10"});
  Xdotool({"sleep", "0.5", "key", "plus"});
  ASSERT_TRUE(WaitForWindowRow(kRegister, "R9(t1)          00000001")) << Rows(WindowOfKind(kRegister));
  Xdotool({"key", "F1"});
  TypeInCommandWindow("R");
  // The stop reports printed registers too: R's own lines follow its command line.
  std::string screen;
  std::size_t r8 = std::string::npos;
  EXPECT_TRUE(WaitFor(
      [&] {
        screen = ReadFile(dump_.string());
        const std::size_t command = screen.rfind(">R\r\n");
        r8 = command == std::string::npos ? command : screen.find("\r\nR 8-15:", command);
        return r8 != std::string::npos;
      },
      20s))
      << screen;
  ASSERT_NE(r8, std::string::npos);
  EXPECT_EQ(screen.substr(r8 + 18, 8), "00000001") << screen;
}

// The memory window at a global: a byte written from its data dialog is in
// target memory, the unit and radix switch keeping the address, and the
// window ends with the last line of the memory map.
TEST_F(WineListWindows, TheMemoryWindowWritesTargetMemorySwitchesUnitsAndEndsWithTheMap) {
  StartWalkableDemo("list-memory");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(ActivateWithKeys("m", kMemory));
  ASSERT_TRUE(WaitForWindowRow(kMemory, "80000000  ")) << Rows(WindowOfKind(kMemory));
  Xdotool({"key", "a"});
  ASSERT_TRUE(WaitForWindow("ｱﾄﾞﾚｽ指定")) << "no address dialog; see " << Screenshot("list-memory-no-dialog");
  Screenshot("list-memory-address-dialog");
  Xdotool({"type", "--delay", "20", "orders_filled"});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kMemory).lines.at(0).rfind("80000000", 0) != 0; }, 20s))
      << Rows(WindowOfKind(kMemory));
  const std::string address = WindowOfKind(kMemory).lines.at(0).substr(0, 8);

  // The data dialog writes at the cursor and offers the next unit.
  Xdotool({"key", "e"});
  ASSERT_TRUE(WaitForWindow("ﾃﾞｰﾀ設定")) << "no data dialog";
  Xdotool({"type", "--delay", "20", "5a"});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForWindowRow(kMemory, address + "   5A ")) << Rows(WindowOfKind(kMemory));
  Screenshot("list-memory-data-dialog");
  Xdotool({"key", "Escape"});
  ASSERT_TRUE(WaitFor([&] { return WindowNamed("ﾃﾞｰﾀ設定").empty(); }, 10s));
  TypeInCommandWindow("DB orders_filled");
  EXPECT_TRUE(WaitForScreen(address + "  5A ")) << ReadFile(dump_.string());

  // Double words, then decimal: the address stays on the top row.
  ASSERT_TRUE(ActivateWithKeys("m", kMemory));
  Xdotool({"key", "d"});
  ASSERT_TRUE(WaitForWindowRow(kMemory, address + "   5A000000 ")) << Rows(WindowOfKind(kMemory));
  Xdotool({"key", "1"});
  ASSERT_TRUE(WaitForWindowRow(kMemory, " 1509949440 ")) << Rows(WindowOfKind(kMemory));
  EXPECT_EQ(WindowOfKind(kMemory).RowOf(" 1509949440 "), WindowOfKind(kMemory).RowOf(address))
      << Rows(WindowOfKind(kMemory));
  Screenshot("list-memory-decimal");

  // Near the end of the first range, down past its last line.
  Xdotool({"key", "6", "a"});
  ASSERT_TRUE(WaitForWindow("ｱﾄﾞﾚｽ指定"));
  Xdotool({"type", "--delay", "20", "807fffe0"});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForWindowRow(kMemory, "807FFFE0   ")) << Rows(WindowOfKind(kMemory));
  Xdotool({"key", "Down", "Down", "Down", "Next", "Next"});
  ASSERT_TRUE(WaitForWindowRow(kMemory, "807FFFF0   ")) << Rows(WindowOfKind(kMemory));
  const WindowDump memory = WindowOfKind(kMemory);
  EXPECT_LT(memory.RowOf("80800000"), 0) << "a line past the memory map: " << Rows(memory);
  const int last = memory.RowOf("807FFFF0   ");
  EXPECT_TRUE(last + 1 == static_cast<int>(memory.lines.size()) ||
              memory.lines.at(static_cast<size_t>(last) + 1).empty())
      << Rows(memory);
  Screenshot("list-memory-end");
}

// A watch of the shop's stock, opened down to its first item, follows the
// steps through an order with its expansion kept, goes with Delete and
// comes back with Insert.
TEST_F(WineListWindows, AWatchKeepsItsExpansionWhileSteppingAndIsDeleted) {
  StopAtMainBreakingAtTheFirstOrder("list-watch");
  if (HasFatalFailure()) return;
  TypeLine("G");
  ASSERT_TRUE(WaitForPcRow("take_order(&stock", 30s)) << ReadFile(dump_.string());
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());

  TypeInCommandWindow("W ? stock");
  ASSERT_TRUE(WaitForWindowRow(kWatch, " 1|+(struct inventory ) stock = ")) << Rows(WindowOfKind(kWatch));
  // The new watch brings its window forward for a moment, then the command
  // window has the front again.
  ASSERT_TRUE(WaitForActiveKind(kWatch));
  ASSERT_TRUE(WaitForActiveKind(kCommand));
  ASSERT_TRUE(ActivateWithKeys("w", kWatch));
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForWindowRow(kWatch, ")items = ")) << Rows(WindowOfKind(kWatch));
  // Up to the first line, then down to the items.
  const int items = WindowOfKind(kWatch).RowOf(")items = ");
  for (int i = 0; i < 5; ++i) Xdotool({"key", "Up"});
  for (int i = 0; i < items; ++i) Xdotool({"key", "Down"});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForWindowRow(kWatch, "[0] = @")) << Rows(WindowOfKind(kWatch)) << Screenshot("list-watch-items");
  const int apples = WindowOfKind(kWatch).RowOf("[0] = @");
  EXPECT_NE(WindowOfKind(kWatch).lines.at(static_cast<size_t>(apples)).find("quantity=20 ("), std::string::npos)
      << Rows(WindowOfKind(kWatch));

  // Three steps from the watch window: the order takes three apples.
  for (int step = 0; step < 3; ++step) {
    const std::string pcRow = RowText(PcBarRow());
    Xdotool({"key", "F10"});
    ASSERT_TRUE(WaitFor([&] { return RowText(PcBarRow()) != pcRow; }, 20s))
        << "step " << step << " from " << pcRow << "\n"
        << ReadFile(dump_.string()) << Screenshot("list-watch-step");
    ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  }
  ASSERT_TRUE(WaitFor(
      [&] {
        const WindowDump w = WindowOfKind(kWatch);
        return w.RowOf("[0] = @") == apples &&
               w.lines.at(static_cast<size_t>(apples)).find("quantity=17 (") != std::string::npos;
      },
      20s))
      << "the apples did not change where they were shown: " << Rows(WindowOfKind(kWatch));
  const WindowDump watch = WindowOfKind(kWatch);
  EXPECT_GE(watch.RowOf("[1] = @"), 0) << "the expansion went: " << Rows(watch);
  Screenshot("list-watch");

  // Delete on the watch's own line.
  ASSERT_TRUE(ActivateWithKeys("w", kWatch));
  Xdotool({"key", "ctrl+q", "ctrl+r"});
  for (int i = 0; i < 40; ++i) Xdotool({"key", "Up"});
  Xdotool({"key", "Delete"});
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kWatch).RowOf(" 1| ") < 0; }, 20s)) << Rows(WindowOfKind(kWatch));

  // Insert asks for the expression and adds its watch again.
  Xdotool({"key", "Insert"});
  ASSERT_TRUE(WaitForWindow("ｳｫｯﾁ設定")) << Screenshot("list-watch-insert");
  Xdotool({"type", "--delay", "20", "stock"});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForWindowRow(kWatch, " 1|+(struct inventory ) stock = ")) << Rows(WindowOfKind(kWatch));
}

// The break window enables, disables and deletes breakpoints, and the code
// window's breakpoint rows follow.
TEST_F(WineListWindows, TheBreakWindowEnablesDisablesAndDeletesAndTheCodeWindowFollows) {
  StopAtMainBreakingAtTheFirstOrder("list-break");
  if (HasFatalFailure()) return;
  TypeLine("BP .38");
  ASSERT_TRUE(WaitForWindowRow(kBreak, " 3  E  ")) << Rows(WindowOfKind(kBreak));
  // The code window's row of line 37 (screen row = window row + 1) and its bar.
  auto barOfLine = [&](const std::string& number) {
    const int row = WindowOfKind(kCode).RowOf(number + "|");
    const std::vector<std::string> bars = DumpLines(".bars");
    return row >= 0 && row + 1 < static_cast<int>(bars.size()) ? bars[static_cast<size_t>(row + 1)] : std::string();
  };
  ASSERT_TRUE(WaitFor([&] { return barOfLine("37") == "0F"; }, 10s)) << ReadFile(dump_.string() + ".bars");

  ASSERT_TRUE(ActivateWithKeys("b", kBreak));
  // The cursor is on the breakpoint added last: up to the first, then down to 2 (line 37).
  for (int i = 0; i < 5; ++i) Xdotool({"key", "Up"});
  Xdotool({"key", "Down"});
  Xdotool({"key", "F9"});
  ASSERT_TRUE(WaitForWindowRow(kBreak, " 2  D  ")) << Rows(WindowOfKind(kBreak));
  EXPECT_TRUE(WaitFor([&] { return barOfLine("37") != "0F"; }, 10s)) << ReadFile(dump_.string() + ".bars");
  Screenshot("list-break");
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForWindowRow(kBreak, " 2  E  ")) << Rows(WindowOfKind(kBreak));
  EXPECT_TRUE(WaitFor([&] { return barOfLine("37") == "0F"; }, 10s)) << ReadFile(dump_.string() + ".bars");
  Xdotool({"key", "Delete"});
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kBreak).RowOf(" 3  ") < 0; }, 10s)) << Rows(WindowOfKind(kBreak));
  EXPECT_TRUE(WaitFor([&] { return barOfLine("37") != "0F"; }, 10s)) << ReadFile(dump_.string() + ".bars");
  EXPECT_EQ(barOfLine("38"), "0F") << ReadFile(dump_.string() + ".bars");
  Xdotool({"key", "F3"});
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kBreak).RowOf(" 1  ") < 0; }, 10s)) << Rows(WindowOfKind(kBreak));
  EXPECT_TRUE(WaitFor([&] { return barOfLine("38") != "0F"; }, 10s)) << ReadFile(dump_.string() + ".bars");
  TypeInCommandWindow("BP");
  // The list's heading alone, and the window's work left the command pane as it was.
  EXPECT_TRUE(WaitForScreen(">BP .38\r\n>BP\r\nNO E/D Address        Pass                  Command\r\n>"))
      << "breakpoints left: " << ReadFile(dump_.string());
}

// An inspect window on a pointer to a struct shows what it points at; the
// element inspected in turn shows its members.
TEST_F(WineListWindows, AnInspectWindowShowsAPointerToAStructAndItsChildren) {
  StopThreeCallsDeep("list-inspect");
  if (HasFatalFailure()) return;
  TypeInCommandWindow("INS stock");
  ASSERT_TRUE(WaitForWindowRow(kInspect, "(struct inventory *)stock = @")) << Rows(WindowOfKind(kInspect));
  WindowDump inspect = WindowOfKind(kInspect);
  EXPECT_EQ(inspect.RowOf("(struct inventory *)stock"), 0) << Rows(inspect);
  EXPECT_EQ(inspect.RowOf("[0] = @"), 1) << Rows(inspect);
  EXPECT_NE(inspect.lines.at(1).find("{items="), std::string::npos) << Rows(inspect);
  Screenshot("list-inspect");
  // The element under the cursor opens in a window of its own.
  Xdotool({"key", "Down", "i"});
  ASSERT_TRUE(WaitForWindowRow(kInspect, "count = 3")) << Rows(WindowOfKind(kInspect));
  inspect = WindowOfKind(kInspect);
  EXPECT_GE(inspect.RowOf(")items = @"), 0) << Rows(inspect);
  Screenshot("list-inspect-nested");
  // Another window's activation closes the chain.
  ASSERT_TRUE(ActivateWithKeys("r", kRegister));
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(kInspect).kind < 0; }, 10s)) << Rows(WindowOfKind(kInspect));
}

}  // namespace
}  // namespace melotax::uitest
