// The menus under Wine with real keys and clicks: every top-level menu
// opened by keyboard and by mouse, each item greyed or working as its
// command's table entry says; the Run menu against the board; the Code
// menu's view switch and lock.
#include <functional>
#include <string>

#include "tests/ui/wine_gui_fixture.h"
#include "ui/app/menu_commands.h"

namespace melotax::uitest {
namespace {

using ui::CommandState;

class MenuGui : public WineGui {
 protected:
  void StartDemoOnOwnBoard(const std::string& name) {
    UseOwnBoard();
    if (HasFatalFailure()) return;
    StartDemo(DemoFolder(name));
    if (HasFatalFailure()) return;
    Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  }
  // The item's state once a pass of command enabling has run with the
  // condition met.
  bool WaitForItem(int command, const std::function<bool(const FrameDump::MenuItem&)>& condition) {
    return WaitFor(
        [&] {
          const FrameDump f = Frame();
          const FrameDump::MenuItem* item = f.MenuItemOf(command);
          return item && condition(*item);
        },
        20s);
  }
  // Stopped on main, the code window active.
  void StopOnMainInTheCodeWindow(const std::string& name) {
    StartDemoOnOwnBoard(name);
    if (HasFatalFailure()) return;
    ClickInto(kCommandKind);
    TypeLine("BP main");
    TypeLine("G");
    ASSERT_TRUE(WaitForPcRow("|{", 30s)) << ReadFile(dump_.string());
    // The PC bar shows before the stop's report ends in the command window,
    // whose end brings the command window forward again.
    ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
    ActivateCodeWindow();
  }
  // The window bar's code window button brings it forward.
  void ActivateCodeWindow() {
    const FrameDump frame = Frame();
    const FrameDump::Button* button = frame.ButtonOf(CM_CODEWINDOW);
    ASSERT_NE(button, nullptr) << ReadFile(dump_.string() + ".frame");
    Click(button->x, button->y);
    ASSERT_TRUE(WaitForActiveKind(kCodeKind))
        << ReadFile(dump_.string() + ".cells") << ReadFile(dump_.string() + ".frame") << "\nsee "
        << Screenshot("menu-code-not-active");
  }
  // A click on the first character of `word` in the code window's row that
  // holds `text` puts the code cursor there.
  void ClickCodeWord(const std::string& text, const std::string& word) {
    const WindowDump code = WindowOfKind(kCodeKind);
    const int row = code.RowOf(text);
    ASSERT_GE(row, 0) << text << " not shown:\n" << ReadFile(dump_.string() + ".windows");
    const std::size_t column = code.lines[static_cast<std::size_t>(row)].find(word);
    ASSERT_NE(column, std::string::npos) << word;
    const auto [x, y] = WindowCell(code, static_cast<int>(column), row);
    Click(x, y);
  }
  // Every item of the open pop-up has its entry, and is greyed unless it works.
  void ExpectWaitingItemsGreyed(const std::string& when) {
    FrameDump f;
    ASSERT_TRUE(WaitFor([&] { return !(f = Frame()).menu.empty(); }, 20s)) << when << ": no open menu in the dump\n"
                                                                           << ReadFile(dump_.string() + ".frame");
    for (const FrameDump::MenuItem& item : f.menu) {
      const auto entry = ui::FindMenuCommand(static_cast<std::uint16_t>(item.command));
      ASSERT_TRUE(entry) << when << ": item " << item.command << " has no entry";
      if (entry->state != CommandState::Working)
        EXPECT_FALSE(item.enabled) << when << ": item " << item.command << " is not greyed";
    }
  }
  void CloseMenu() {
    Xdotool({"key", "Escape", "Escape"});
    ASSERT_TRUE(WaitFor([&] { return Frame().menu.empty(); }, 20s)) << "the menu stays open";
  }
  // A menu command chosen with the keyboard: the menu's mnemonic, then the item's.
  void Choose(const std::string& menu, const std::string& item) {
    Xdotool({"key", "alt+" + menu});
    Xdotool({"key", item});
  }
};

// Each top-level menu opens with its keys (Alt+F and Right) and with a click on
// its title; while it is open its items show their states: the run items
// work with the target standing, the stop item is greyed, every item that
// the program does not offer is greyed.
TEST_F(MenuGui, EveryTopLevelMenuOpensByKeyboardAndByMouseWithItsItemsGreyedOrWorking) {
  StartDemoOnOwnBoard("menus");
  if (HasFatalFailure()) return;
  const std::vector<std::pair<int, int>> popups = Frame().popups;
  ASSERT_GE(popups.size(), 8u) << ReadFile(dump_.string() + ".frame");
  for (size_t i = 0; i < popups.size(); ++i) {
    // By mouse: a click on its title.
    Click(popups[i].first, popups[i].second);
    ExpectWaitingItemsGreyed("menu " + std::to_string(i) + " by mouse");
    Screenshot("menu-" + std::to_string(i) + "-mouse");
    CloseMenu();
    // By keyboard: the File menu's mnemonic opens the first, Right the next.
    Xdotool({"key", "alt+f"});
    for (size_t r = 0; r < i; ++r) Xdotool({"key", "Right"});
    ExpectWaitingItemsGreyed("menu " + std::to_string(i) + " by keyboard");
    Screenshot("menu-" + std::to_string(i) + "-keyboard");
    CloseMenu();
  }
  Xdotool({"key", "alt+r"});
  EXPECT_TRUE(WaitForItem(CM_GO, [](auto& i) { return i.enabled; })) << ReadFile(dump_.string() + ".frame");
  EXPECT_TRUE(WaitForItem(CM_STOP, [](auto& i) { return !i.enabled; })) << ReadFile(dump_.string() + ".frame");
  CloseMenu();
  Xdotool({"key", "alt+f"});
  EXPECT_TRUE(WaitForItem(CM_LOAD, [](auto& i) { return i.enabled; })) << ReadFile(dump_.string() + ".frame");
  EXPECT_TRUE(WaitForItem(CM_RELOAD, [](auto& i) { return i.enabled; })) << ReadFile(dump_.string() + ".frame");
  CloseMenu();
}

// File Load: the file dialog takes the demo's name, the program loads and
// the code window shows its entry's source at the PC. The system-call entry
// the load registers is a notice on the status line, not a load error box.
TEST_F(MenuGui, FileLoadLoadsTheProgramChosenInTheFileDialog) {
  UseOwnBoard();
  if (HasFatalFailure()) return;
  StartFirst(DemoFolder("menu-load"));
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  // No program yet: nothing to reload.
  Xdotool({"key", "alt+f"});
  EXPECT_TRUE(WaitForItem(CM_RELOAD, [](auto& i) { return !i.enabled; })) << ReadFile(dump_.string() + ".frame");
  CloseMenu();
  Choose("f", "l");
  // Wine's file dialog over the frame.
  ASSERT_TRUE(WaitFor([&] { return !Frame().dialog.empty(); }, 30s))
      << "no file dialog; see " << Screenshot("menu-load-no-dialog");
  Screenshot("menu-load-dialog");
  Xdotool({"type", "--delay", "20", "demo.elf"});
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitForPcRow("__stack_top", 60s))
      << "no entry source at the PC after the load:\n"
      << ReadFile(dump_.string()) << "\nsee " << Screenshot("menu-load-not-loaded");
  EXPECT_TRUE(WaitFor([&] { return Frame().status.find("Sysc ON") != std::string::npos; }, 20s))
      << ReadFile(dump_.string() + ".frame");
  EXPECT_EQ(Frame().dialog, "") << "a box after the load; see " << Screenshot("menu-load-box");
  Screenshot("menu-load-loaded");
  // A menu shows its items as they stand when it opens: reload stays greyed
  // in one opened while the task still reads the board after the load.
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  Xdotool({"key", "alt+f"});
  EXPECT_TRUE(WaitForItem(CM_RELOAD, [](auto& i) { return i.enabled; })) << ReadFile(dump_.string() + ".frame");
  CloseMenu();
}

// Go (to a breakpoint on main), Step and Trace from the Run menu move the
// PC bar as their keys do.
TEST_F(MenuGui, RunMenuGoesStepsAndTracesTheDemo) {
  StartDemoOnOwnBoard("menu-run");
  if (HasFatalFailure()) return;
  ClickInto(kCommandKind);
  TypeLine("BP main");
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kCommandKind).RowOf(">BP main") >= 0; }, 20s))
      << ReadFile(dump_.string() + ".windows");
  Choose("r", "g");
  ASSERT_TRUE(WaitForPcRow("|{", 30s)) << "Go did not stop on main:\n" << ReadFile(dump_.string());
  Choose("r", "s");
  ASSERT_TRUE(WaitForPcRow("int takings = 0;", 30s)) << "Step did not reach main's next line:\n"
                                                     << ReadFile(dump_.string());
  Choose("r", "t");
  EXPECT_TRUE(WaitForPcRow("orvan_puts(", 30s)) << "Trace did not reach the line after:\n" << ReadFile(dump_.string());
  Screenshot("menu-run-traced");
}

// In a code window, the Code menu switches the view to disassembly and
// back, and the function lock names the function in the window's title;
// the same command turns it off.
TEST_F(MenuGui, CodeMenuSwitchesTheViewAndLocksTheWindowToTheFunction) {
  StopOnMainInTheCodeWindow("menu-code");
  if (HasFatalFailure()) return;
  const int code = kCodeKind;
  Choose("c", "a");
  // Instructions between the source lines: the disassembly.
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(code).RowOf("ADDIU") >= 0; }, 20s))
      << "still the source:\n"
      << ReadFile(dump_.string() + ".windows");
  Screenshot("menu-code-disassembly");
  Choose("c", "s");
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(code).RowOf("|{") >= 0; }, 20s))
      << "no source again:\n"
      << ReadFile(dump_.string() + ".windows");
  Choose("c", "u");
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(code).title.find("[main()]") != std::string::npos; }, 20s))
      << WindowOfKind(code).title;
  Screenshot("menu-code-function-lock");
  Choose("c", "u");
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(code).title.find("[main()]") == std::string::npos; }, 20s))
      << WindowOfKind(code).title;
}

// With the function lock on the first code window, a stop outside the
// function shows in the second code window while the first keeps its
// picture of main; the next stop inside main comes back to the first.
TEST_F(MenuGui, AFunctionLockHandsStopsElsewhereToTheOtherCodeWindow) {
  StopOnMainInTheCodeWindow("menu-lock");
  if (HasFatalFailure()) return;
  Choose("c", "u");
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kCodeKind).title.find("[main()]") != std::string::npos; }, 20s))
      << WindowOfKind(kCodeKind).title;
  ClickInto(kCommandKind);
  TypeLine("BP .38");  // a line of main, the file the code window shows
  TypeLine("BP take_order");
  TypeLine("G");
  EXPECT_TRUE(WaitFor(
      [&] {
        return WindowOfKind(kCode1Kind).RowOf("take_order(struct inventory") >= 0 &&
               WindowOfKind(kCodeKind).RowOf("int main(void)") >= 0;
      },
      30s))
      << "the stop in take_order is not in the second code window:\n"
      << ReadFile(dump_.string() + ".windows");
  Screenshot("menu-lock-other-window");
  TypeLine("G");
  EXPECT_TRUE(WaitFor(
      [&] {
        const WindowDump first = WindowOfKind(kCodeKind);
        return first.RowOf("0038|") >= 0 && PcBarRow() > 0 && RowText(PcBarRow()).find("0038|") != std::string::npos &&
               WindowOfKind(kCode1Kind).RowOf("take_order(struct inventory") >= 0;
      },
      30s))
      << "the stop back in main is not in the first code window:\n"
      << ReadFile(dump_.string() + ".windows");
  Screenshot("menu-lock-back");
}

// A reload lets the code windows go of their locks and closes the inspect
// window that showed a value of the old program; a whole load empties the
// break window along with the breakpoint table.
TEST_F(MenuGui, AReloadUnlocksTheCodeWindowsClosesTheInspectWindowAndALoadEmptiesTheBreakWindow) {
  StopOnMainInTheCodeWindow("menu-reload");
  if (HasFatalFailure()) return;
  Choose("c", "u");
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kCodeKind).title.find("[main()]") != std::string::npos; }, 20s))
      << WindowOfKind(kCodeKind).title;
  ASSERT_TRUE(WaitForWindowRow(kBreakKind, " 1  E  ")) << ReadFile(dump_.string() + ".windows");
  ClickInto(kCommandKind);
  TypeLine("INS stock");
  ASSERT_TRUE(WaitForWindowRow(kInspectKind, "stock")) << ReadFile(dump_.string() + ".windows");
  Choose("f", "r");
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(kInspectKind).kind < 0; }, 20s))
      << "the inspect window stays open:\n"
      << ReadFile(dump_.string() + ".windows");
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(kCodeKind).title.find("[main()]") == std::string::npos; }, 30s))
      << "still locked: " << WindowOfKind(kCodeKind).title;
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  // The code alone came again: the breakpoint stays.
  EXPECT_GE(WindowOfKind(kBreakKind).RowOf(" 1  E  "), 0) << ReadFile(dump_.string() + ".windows");
  Screenshot("menu-reloaded");

  Choose("f", "l");
  ASSERT_TRUE(WaitFor([&] { return !Frame().dialog.empty(); }, 30s))
      << "no file dialog; see " << Screenshot("menu-reload-no-dialog");
  Xdotool({"type", "--delay", "20", "demo.elf"});
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitForPcRow("__stack_top", 60s)) << ReadFile(dump_.string());
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(kBreakKind).RowOf(" 1  ") < 0; }, 20s))
      << "the old breakpoint is still listed:\n"
      << ReadFile(dump_.string() + ".windows");
}

// In the code window Ctrl+W watches the word under the code cursor and the
// Code menu's inspect opens an inspect window on it; where the cursor is on
// no word, the Code menu's watch asks for the expression.
TEST_F(MenuGui, TheCodeWindowWatchesAndInspectsTheWordUnderItsCursor) {
  StopOnMainInTheCodeWindow("menu-watch");
  if (HasFatalFailure()) return;
  ClickCodeWord("stock_shop(&stock)", "stock)");
  Xdotool({"key", "ctrl+w"});
  ASSERT_TRUE(WaitForWindowRow(kWatchKind, "stock")) << ReadFile(dump_.string() + ".windows");
  ActivateCodeWindow();
  if (HasFatalFailure()) return;
  ClickCodeWord("print_inventory(&stock)", "stock)");
  Choose("c", "i");
  ASSERT_TRUE(WaitForWindowRow(kInspectKind, "stock")) << ReadFile(dump_.string() + ".windows");
  Screenshot("menu-code-inspect");
  ActivateCodeWindow();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(kInspectKind).kind < 0; }, 20s));
  // On the brace there is no word: the dialog asks.
  ClickCodeWord("|{", "{");
  Choose("c", "w");
  ASSERT_TRUE(WaitFor([&] { return !Frame().dialog.empty(); }, 20s))
      << "no expression dialog; see " << Screenshot("menu-code-watch-no-dialog");
  Screenshot("menu-code-watch-dialog");
  Xdotool({"type", "--delay", "20", "orders_filled"});
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitForWindowRow(kWatchKind, "orders_filled")) << ReadFile(dump_.string() + ".windows");
  EXPECT_TRUE(WaitFor([&] { return Frame().dialog.empty(); }, 20s)) << "the dialog stays open";
}

// The run items wait while an inspect window is open; come and breakpoint
// want a code window; stop only serves a running target.
TEST_F(MenuGui, TheRunItemsAreGreyedAsTheirConditionsSay) {
  StopOnMainInTheCodeWindow("menu-run-states");
  if (HasFatalFailure()) return;
  auto expectRunItems = [&](bool go, bool atCursor, const std::string& when) {
    Xdotool({"key", "alt+r"});
    for (int command : {CM_GO, CM_TRACE, CM_STEP, CM_RETURN})
      EXPECT_TRUE(WaitForItem(command, [&](auto& i) { return i.enabled == go; }))
          << when << ": " << command << "\n"
          << ReadFile(dump_.string() + ".frame");
    for (int command : {CM_COME, CM_BREAKPOINT})
      EXPECT_TRUE(WaitForItem(command, [&](auto& i) { return i.enabled == atCursor; }))
          << when << ": " << command << "\n"
          << ReadFile(dump_.string() + ".frame");
    EXPECT_TRUE(WaitForItem(CM_STOP, [](auto& i) { return !i.enabled; })) << when;
    CloseMenu();
  };
  expectRunItems(true, true, "code window");
  ClickInto(kCommandKind);
  ASSERT_TRUE(WaitForActiveKind(kCommandKind));
  expectRunItems(true, false, "command window");
  TypeLine("INS stock");
  ASSERT_TRUE(WaitForWindowRow(kInspectKind, "stock")) << ReadFile(dump_.string() + ".windows");
  expectRunItems(false, false, "inspect window");
}

// The Settings menu's font item opens the choose-font dialog for the active
// window; Cancel keeps its font, a larger size gives it larger cells.
TEST_F(MenuGui, TheFontItemGivesTheActiveWindowTheChosenSize) {
  StartDemoOnOwnBoard("menu-font");
  if (HasFatalFailure()) return;
  ClickInto(kCommandKind);
  ASSERT_TRUE(WaitForActiveKind(kCommandKind));
  const int before = WindowOfKind(kCommandKind).cellHeight;
  auto openFontDialog = [&] {
    const std::vector<std::pair<int, int>> popups = Frame().popups;
    ASSERT_GE(popups.size(), 2u);
    // The Settings menu stands before Help, the last.
    Click(popups[popups.size() - 2].first, popups[popups.size() - 2].second);
    ASSERT_TRUE(WaitForItem(CM_FONT, [](auto& i) { return i.enabled; })) << ReadFile(dump_.string() + ".frame");
    Xdotool({"key", "f"});
    ASSERT_TRUE(WaitFor([&] { return !Frame().dialog.empty(); }, 30s))
        << "no font dialog; see " << Screenshot("menu-font-no-dialog");
  };
  openFontDialog();
  if (HasFatalFailure()) return;
  Xdotool({"key", "Escape"});
  ASSERT_TRUE(WaitFor([&] { return Frame().dialog.empty(); }, 20s));
  EXPECT_EQ(WindowOfKind(kCommandKind).cellHeight, before);
  openFontDialog();
  if (HasFatalFailure()) return;
  // Name, style, size: the size's field takes the new size.
  Xdotool({"key", "Tab", "Tab"});
  Xdotool({"type", "--delay", "20", "28"});
  Screenshot("menu-font-dialog");
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(kCommandKind).cellHeight > before; }, 20s))
      << "cell height " << WindowOfKind(kCommandKind).cellHeight << " was " << before << "; see "
      << Screenshot("menu-font-unchanged");
}

}  // namespace
}  // namespace melotax::uitest
