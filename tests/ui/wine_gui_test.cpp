// melotax.exe under Wine on a private Xvfb display, driven with real key
// events; the text screen comes back through the MELOTAX_SCREEN_DUMP hook.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

// Message 43, "デバッグ情報がありません" (CP932).
const std::string kNoDebugInformation =
    "\x83\x66\x83\x6f\x83\x62\x83\x4f\x8f\xee\x95\xf1\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1";

TEST_F(WineGui, StartsAgainstTheBoardAndDumpsMemoryForACommandTypedWithRealKeys) {
  StartFirst();
  EXPECT_NE(ReadFile(dump_.string()).find(kBanner), std::string::npos);
  EXPECT_NE(ReadFile(dump_.string()).find(kBoardBanner), std::string::npos) << "no monitor version";

  Xdotool({"type", "--delay", "20", "db a0001000"});
  EXPECT_TRUE(WaitForScreen("db a0001000")) << ReadFile(dump_.string());
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitForScreen("A0001000  00 00 00 00")) << ReadFile(dump_.string());
  // An unknown command answers with the task's Japanese error line.
  Xdotool({"type", "--delay", "20", "1xyz"});
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitForScreen(kCommandError)) << ReadFile(dump_.string());

  const fs::path shot = Screenshot("melotax");
  // A real picture of the windows, not an empty screen.
  std::string colours = RunAndRead({"identify", "-format", "%k", shot.string()}, {});
  EXPECT_GT(std::atoi(colours.c_str()), 8) << "screenshot " << shot;
}

TEST_F(WineGui, MissingConfigurationFileEndsTheProgramWithItsMessage) {
  fs::path empty = artifacts_ / "no-config";
  fs::create_directories(empty);
  // The project file is there: the configuration file is what is missing.
  fs::copy_file(kProjectFile, empty / "VKDVR4300X.WPJ", fs::copy_options::overwrite_existing);
  first_ = Start({}, empty);
  ASSERT_TRUE(WaitForWindow("MELOTAX ERROR")) << "no box for the missing configuration file";
  Screenshot("missing-config");
  Xdotool({"windowfocus", "--sync", WindowNamed("MELOTAX ERROR")});
  Xdotool({"key", "Return"});
  EXPECT_NE(first_->Wait(30s), -1) << "the program went on";
}

TEST_F(WineGui, SecondInstanceIsRefusedAndTheFirstGoesOn) {
  StartFirst();
  auto second = Start();
  ASSERT_TRUE(WaitForWindow("MELOTAX ERROR")) << "no refusal box";
  Screenshot("second-instance");
  Xdotool({"windowfocus", "--sync", WindowNamed("MELOTAX ERROR")});
  Xdotool({"key", "Return"});
  EXPECT_EQ(second->Wait(30s), 255);  // exit code -1
  EXPECT_TRUE(first_->Running());
  EXPECT_FALSE(WindowNamed(kTitle).empty());
}

TEST_F(WineGui, FileExitFromTheMenuEndsTheProgram) {
  StartFirst();
  // Closing asks first; OK ends.
  CloseAnswering("Return");
  EXPECT_EQ(first_->Wait(30s), 0);
}

TEST_F(WineGui, MissingOptionFileIsReportedAndStartUpGoesOn) {
  first_ = Start({"@missing.opt"});
  ASSERT_TRUE(WaitForWindow("MELOTAX ERROR")) << "no box for the missing option file";
  Xdotool({"windowfocus", "--sync", WindowNamed("MELOTAX ERROR")});
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitForWindow(kTitle));
  EXPECT_TRUE(first_->Running());
}

// The task's start-up error box asks whether to end; Cancel goes on, OK ends.
TEST_F(WineGui, IllegalStartUpOptionAsksWhetherToEnd) {
  first_ = Start({"-A"});
  ASSERT_TRUE(WaitForWindow("MELOTAX ERROR")) << "no box for the illegal option";
  Screenshot("illegal-option");
  Xdotool({"windowfocus", "--sync", WindowNamed("MELOTAX ERROR")});
  Xdotool({"key", "Return"});  // Cancel is the default
  EXPECT_TRUE(WaitForWindow(kTitle));
  EXPECT_TRUE(first_->Running());
  EndWine();
  first_->Wait(10s);

  auto ending = Start({"-A"});
  ASSERT_TRUE(WaitForWindow("MELOTAX ERROR"));
  Xdotool({"windowfocus", "--sync", WindowNamed("MELOTAX ERROR")});
  Xdotool({"key", "shift+Tab", "Return"});  // OK
  EXPECT_EQ(ending->Wait(30s), 0);
}

// -D changes the directory first (its name arrives upper-cased), so that the
// @ file is found there; its options reach the command task, which refuses
// -A with the box that asks whether to end. (A missing file would give a box
// with OK alone, after which the program would go on.)
TEST_F(WineGui, OptionFileIsReadFromTheDirectoryGivenByD) {
  fs::path dir = artifacts_ / "optionsdir";
  fs::create_directories(dir);
  fs::copy_file(kConfigFile, dir / "VKDVR4300X.CFG", fs::copy_options::overwrite_existing);
  fs::copy_file(kProjectFile, dir / "VKDVR4300X.WPJ", fs::copy_options::overwrite_existing);
  std::ofstream(dir / "start.opt", std::ios::binary) << "-J\r\n-A\r\n\x1a";
  first_ = Start({"-d" + WindowsPath(dir), "@start.opt"});
  ASSERT_TRUE(WaitForWindow("MELOTAX ERROR")) << "no box";
  Xdotool({"windowfocus", "--sync", WindowNamed("MELOTAX ERROR")});
  Xdotool({"key", "shift+Tab", "Return"});  // OK: end the program
  EXPECT_EQ(first_->Wait(30s), 0) << "the box was not the task's illegal-option question";
}

TEST_F(WineGui, PageCopyFromTheEditMenuPutsEveryRowOnTheClipboard) {
  if (!HaveTool("xclip")) GTEST_SKIP() << "missing xclip";
  StartFirst();
  Xdotool({"type", "--delay", "20", "1xyz"});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForScreen(kCommandError));
  Xdotool({"key", "alt+e"});
  Xdotool({"key", "c"});
  std::string text;
  ASSERT_TRUE(WaitFor([&] { return (text = Clipboard()).find(kBanner + "\n") != std::string::npos; }, 10s)) << text;
  // One line per visible row; the X side sees UTF-8 with plain line feeds.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), CommandRows());
  EXPECT_NE(text.find(kCommandErrorUtf8), std::string::npos) << text;
}

TEST_F(WineGui, MouseSelectionCopiesAWordOrWholeRows) {
  if (!HaveTool("xclip")) GTEST_SKIP() << "missing xclip";
  StartFirst();
  int banner = CommandRowOf(kBanner);
  ASSERT_GE(banner, 0);
  std::string text;
  // A press that comes while the window is still taking its activation is
  // ignored (as on Windows), and on a loaded machine that can outlast the
  // drag's pause: the drag is made again until its copy arrives.
  auto dragCopies = [&](std::pair<int, int> from, std::pair<int, int> to, const std::function<bool()>& copied) {
    return WaitFor(
        [&] {
          Drag(from, to);
          return WaitFor(copied, 3s);
        },
        40s);
  };
  // Within one row the selection widens to the word under it.
  EXPECT_TRUE(dragCopies(CommandCell(2, banner), CommandCell(4, banner), [&] {
    return (text = Clipboard()) == "MELOTAX";
  })) << text;
  // Across rows whole rows are taken, each ended by a line break.
  EXPECT_TRUE(dragCopies(CommandCell(3, banner), CommandCell(0, banner + 1), [&] {
    return (text = Clipboard()).rfind(kBanner + "\n", 0) == 0;
  })) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
}

TEST_F(WineGui, ContextMenuOffersTheWindowsOwnCommands) {
  if (!HaveTool("xclip")) GTEST_SKIP() << "missing xclip";
  StartFirst();
  auto cell = CommandCell(10, 2);
  // The menu is a window without a name that was not there before the click.
  auto unnamedWindows = [&] {
    std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", "^$"}));
    std::vector<std::string> found;
    for (std::string id; std::getline(ids, id);) found.push_back(id);
    return found;
  };
  const std::vector<std::string> before = unnamedWindows();
  auto menuShown = [&] {
    for (const std::string& id : unnamedWindows())
      if (std::find(before.begin(), before.end(), id) == before.end()) return true;
    return false;
  };
  // A click that comes while the window still takes its activation is
  // swallowed (as on Windows): it is made again until the menu comes.
  EXPECT_TRUE(WaitFor(
      [&] {
        Xdotool({"mousemove", std::to_string(cell.first), std::to_string(cell.second), "sleep", "0.5", "click", "3"});
        return WaitFor(menuShown, 3s);
      },
      40s))
      << "no context menu";
  Screenshot("context-menu");
  Xdotool({"key", "c"});  // ﾍﾟｰｼﾞ複写(&C)
  std::string text;
  EXPECT_TRUE(WaitFor([&] { return (text = Clipboard()).find(kBanner + "\n") != std::string::npos; }, 10s)) << text;
}

TEST_F(WineGui, WindowSwitchKeysBringWindowsForward) {
  StartFirst();
  ASSERT_TRUE(WaitForActiveKind(kCommandKind));
  // (Ctrl+Alt+F1 reaches X as a console switch, so the digit stands for it.)
  Xdotool({"key", "ctrl+alt+0"});
  EXPECT_TRUE(WaitForActiveKind(kCodeKind)) << "Ctrl+Alt+0: the code window";
  Xdotool({"key", "ctrl+alt+c"});
  EXPECT_TRUE(WaitForActiveKind(kCommandKind)) << "Ctrl+Alt+C: the command window";
  Xdotool({"key", "ctrl+Tab"});
  EXPECT_TRUE(WaitForActiveKind(kCodeKind)) << "Ctrl+Tab: the next window";
  Xdotool({"key", "ctrl+alt+1"});
  EXPECT_TRUE(WaitForActiveKind(kCode1Kind)) << "Ctrl+Alt+1: the second code window";
  Screenshot("window-switch");
}

// The load of the program named at start-up shows its progress in the load
// progress dialog, titled with the program's name; the board takes its time
// over each block the load writes, so the dialog stays long enough to be
// seen. It closes when the load ends,
// and the code window shows the source at the PC.
TEST_F(WineGui, TheStartUpLoadShowsItsProgressInADialogThatClosesWhenItEnds) {
  if (!fs::exists(kDemoElf)) GTEST_SKIP() << "no demo program (" << kDemoElf << ")";
  const fs::path dir = DemoFolder("progress");
  UseOwnBoard({"--write-latency", "300"});
  if (HasFatalFailure()) return;
  Xdotool({"mousemove", "1270", "1015"});
  first_ = Start({"demo.elf"}, dir);
  ASSERT_TRUE(WaitForWindow("demo.elf")) << "no progress dialog";
  Screenshot("load-progress");
  EXPECT_TRUE(WaitFor([&] { return WindowNamed("demo.elf").empty(); }, 60s)) << "the dialog stayed";
  EXPECT_TRUE(WaitForPcRow("__stack_top", 30s)) << "no entry source at the PC:\n" << ReadFile(dump_.string());
}

// Esc in the progress dialog cancels the load: the dialog goes, the program
// is not kept (X finds no debug information) and the code window shows the
// disassembly at the PC. Only the load's writes are slow. The prompt stands
// as soon as the load ends; the first paint then lays the windows out, and
// every list window reads the board again: the keys wait in the queue until
// the windows are placed, so the test waits for that before it types.
TEST_F(WineGui, EscInTheLoadProgressDialogCancelsTheLoad) {
  if (!fs::exists(kDemoElf)) GTEST_SKIP() << "no demo program (" << kDemoElf << ")";
  const fs::path dir = DemoFolder("cancel");
  UseOwnBoard({"--write-latency", "400"});
  if (HasFatalFailure()) return;
  Xdotool({"mousemove", "1270", "1015"});
  first_ = Start({"demo.elf"}, dir);
  ASSERT_TRUE(WaitForWindow("demo.elf")) << "no progress dialog";
  Xdotool({"windowfocus", "--sync", WindowNamed("demo.elf")});
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(WaitFor([&] { return WindowNamed("demo.elf").empty(); }, 30s)) << "the dialog stayed";
  Screenshot("load-cancelled");
  ASSERT_TRUE(WaitForPcRow("80010000", 30s)) << "no disassembly at the PC:\n" << ReadFile(dump_.string());
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  ASSERT_TRUE(WaitFor([&] { return CommandRows() > 0; }, 20s)) << "no command window grid";
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  ASSERT_TRUE(WaitFor([&] { return Frame().ready; }, 120s)) << "the windows were not placed";
  Xdotool({"type", "--delay", "20", "X main"});
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitForScreen(kNoDebugInformation)) << ReadFile(dump_.string());
  // The load ran once: no second L asks whether to load again.
  EXPECT_EQ(ReadFile(dump_.string()).find("Sure ?"), std::string::npos) << ReadFile(dump_.string());
}

TEST_F(WineGui, WindowFrameworkChecksPassUnderWine) {
  Child checks({"sh", "-c", "wine \"$0\" > \"$1\"", kFrameworkChecks, (artifacts_ / "checks.txt").string()},
               Environment());
  EXPECT_EQ(checks.Wait(60s), 0) << ReadFile((artifacts_ / "checks.txt").string());
}

}  // namespace
}  // namespace melotax::uitest
