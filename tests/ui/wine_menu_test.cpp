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
  StartDemoOnOwnBoard("menu-code");
  if (HasFatalFailure()) return;
  ClickInto(kCommandKind);
  TypeLine("BP main");
  TypeLine("G");
  ASSERT_TRUE(WaitForPcRow("|{", 30s)) << ReadFile(dump_.string());
  // The PC bar shows before the stop's report ends in the command window,
  // whose end brings the command window forward again.
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  // The window bar's code window button brings it forward.
  const FrameDump frame = Frame();
  const FrameDump::Button* button = frame.ButtonOf(CM_CODEWINDOW);
  ASSERT_NE(button, nullptr) << ReadFile(dump_.string() + ".frame");
  Click(button->x, button->y);
  ASSERT_TRUE(WaitForActiveKind(kCodeKind))
      << ReadFile(dump_.string() + ".cells") << ReadFile(dump_.string() + ".frame") << "\nsee "
      << Screenshot("menu-code-not-active");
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
  StartDemoOnOwnBoard("menu-lock");
  if (HasFatalFailure()) return;
  ClickInto(kCommandKind);
  TypeLine("BP main");
  TypeLine("G");
  ASSERT_TRUE(WaitForPcRow("|{", 30s)) << ReadFile(dump_.string());
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  const FrameDump frame = Frame();
  const FrameDump::Button* button = frame.ButtonOf(CM_CODEWINDOW);
  ASSERT_NE(button, nullptr) << ReadFile(dump_.string() + ".frame");
  Click(button->x, button->y);
  ASSERT_TRUE(WaitForActiveKind(kCodeKind)) << ReadFile(dump_.string() + ".cells");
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

}  // namespace
}  // namespace melotax::uitest
