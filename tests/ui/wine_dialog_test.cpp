// The dialogs under Wine with real keys: each opened from its menu item or
// key, filled by typing and confirmed, its effect checked through the test
// dumps; Cancel changes nothing; a wrong entry keeps the dialog open with
// the message on the status line. Each dialog leaves a screenshot.
#include <algorithm>

#include "tests/support/file_text.h"
#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

constexpr int kCodeWindowButton = 542;
constexpr int kLoad = 406, kColours = 400;
constexpr int kStatusError = 1;  // white on red

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class DialogGui : public WineGui {
 protected:
  // Opens a pop-up of the menu bar by the pop-up before it (the Window and
  // Settings pop-ups share their letter with others) and picks an item.
  void MenuItem(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) Xdotool({"key", key});
  }
  void OpenSettingsItem(const std::string& letter) { MenuItem({"alt+w", "Right", letter}); }

  // Waits for the dialog with the control, then takes its picture.
  DialogDump OpenedDialog(int control, const std::string& shot) {
    EXPECT_TRUE(WaitForDialogWith(control)) << "no dialog with control " << control << "\n"
                                            << ReadFile(dump_.string() + ".dialog");
    // The dialog has taken the keys: a control of it has the focus.
    EXPECT_TRUE(WaitFor(
        [&] {
          const DialogDump d = Dialog();
          return std::any_of(d.controls.begin(), d.controls.end(), [](const auto& c) { return c.focused; });
        },
        20s))
        << "no control of the dialog has the focus\n"
        << ReadFile(dump_.string() + ".dialog");
    if (!shot.empty()) Screenshot(shot);
    return Dialog();
  }

  // A wrong entry's message on the status line in the error colours: the
  // key hint of the window in front may stand there before it, and only
  // the message shows that the dialog has taken the keys and the OK.
  bool WaitForErrorMessage() {
    return WaitFor(
        [&] {
          const FrameDump f = Frame();
          return f.statusMode == kStatusError && !f.status.empty();
        },
        20s);
  }

  // The demo started and stopped at main, the task waiting at its prompt.
  void StopAtMain(const std::string& name) {
    StartDemo(DemoFolder(name));
    if (HasFatalFailure()) return;
    Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
    TypeLine("BP main");
    TypeLine("G");
    ASSERT_TRUE(WaitForPcRow("|{", 30s)) << ReadFile(dump_.string());
    ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  }

  // Types a command and answers the first line it printed.
  std::string AnswerTo(const std::string& command) {
    const std::string echo = ">" + command + "\r\n";
    const int before = Count(ReadFile(dump_.string()), echo);
    TypeLine(command);
    TypeLine("");
    std::string answer;
    WaitFor(
        [&] {
          const std::string screen = ReadFile(dump_.string());
          if (Count(screen, echo) <= before) return false;
          const std::size_t at = screen.rfind(echo);
          std::size_t from = at + echo.size();
          while (screen.compare(from, 2, "\r\n") == 0) from += 2;
          const std::size_t end = screen.find("\r\n", from);
          if (end == std::string::npos || screen.find(">\r\n", end) == std::string::npos) return false;
          answer = screen.substr(from, end - from);
          return true;
        },
        20s);
    return answer;
  }
};

// The option dialog shows the execution mode and the case rule; OK stores a
// new mode and lets symbol names match without case, Cancel keeps them.
TEST_F(DialogGui, OptionDialogSetsTheModeAndTheCaseRuleAndCancelKeepsThem) {
  StartDemo(DemoFolder("options"));
  if (HasFatalFailure()) return;
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  // The variable by its name, and by its name in capitals (not found while
  // names compare with case).
  const std::string value = AnswerTo("? orders_filled");
  ASSERT_FALSE(value.empty()) << ReadFile(dump_.string());
  EXPECT_NE(AnswerTo("? ORDERS_FILLED"), value);

  OpenSettingsItem("o");
  DialogDump options = OpenedDialog(105, "dialog-options");
  EXPECT_EQ(options.caption, "各種状態の設定");
  EXPECT_TRUE(options.Checked(103));
  EXPECT_FALSE(options.Checked(102) || options.Checked(101));
  EXPECT_TRUE(options.Checked(105));
  EXPECT_EQ(options.TextOf(105), "大文字/小文字判別(&C)");
  MenuItem({"alt+2", "alt+c", "Return"});
  ASSERT_TRUE(WaitForDialogClosed());

  EXPECT_EQ(AnswerTo("? ORDERS_FILLED"), value);

  // Cancel after other choices leaves both as OK set them.
  OpenSettingsItem("o");
  options = OpenedDialog(105, "");
  EXPECT_TRUE(options.Checked(101));
  EXPECT_FALSE(options.Checked(105));
  MenuItem({"alt+0", "alt+c", "Escape"});
  ASSERT_TRUE(WaitForDialogClosed());
  OpenSettingsItem("o");
  options = OpenedDialog(105, "");
  EXPECT_TRUE(options.Checked(101));
  EXPECT_FALSE(options.Checked(103));
  EXPECT_FALSE(options.Checked(105));
  MenuItem({"Escape"});
  EXPECT_TRUE(WaitForDialogClosed());
}

// The about box shows the program's version resource and closes with Enter.
TEST_F(DialogGui, AboutBoxShowsTheVersionResource) {
  StartFirst();
  if (HasFatalFailure()) return;
  MenuItem({"alt+h", "a"});
  const DialogDump about = OpenedDialog(101, "dialog-about");
  EXPECT_EQ(about.caption, "MELOTAXについて");
  EXPECT_EQ(about.TextOf(100), "MELOTAX-VR4300-PC");
  EXPECT_EQ(about.TextOf(101), "1.00");
  EXPECT_NE(about.TextOf(102).find("Copyright"), std::string::npos);
  MenuItem({"Return"});
  EXPECT_TRUE(WaitForDialogClosed());
}

// The find dialog of the memo: the string typed goes into the history,
// newest first, and the memo selects the text found toward the top (a key
// typed then replaces it); a cancelled find moves nothing and keeps no string.
TEST_F(DialogGui, FindDialogFindsInTheMemoAndKeepsItsHistory) {
  const fs::path dir = ProjectFolder("find");
  StartFirst(dir);
  if (HasFatalFailure()) return;
  ClickInto(kMemoKind);
  for (const char* line : {"alpha", "beta"}) {
    Xdotool({"type", "--delay", "20", line});
    MenuItem({"Return"});
  }
  Xdotool({"type", "--delay", "20", "gamma"});

  MenuItem({"alt+s", "f"});
  DialogDump find = OpenedDialog(100, "");
  Xdotool({"type", "--delay", "20", "alpha"});
  MenuItem({"Escape"});
  ASSERT_TRUE(WaitForDialogClosed());

  MenuItem({"alt+s", "f"});
  find = OpenedDialog(100, "");
  EXPECT_EQ(find.caption, "文字列検索");
  EXPECT_TRUE(find.ControlOf(100)->entries.empty()) << "a cancelled string went into the history";
  EXPECT_TRUE(find.Enabled(102) && find.Enabled(103));
  Xdotool({"type", "--delay", "20", "beta"});
  MenuItem({"alt+u"});
  ASSERT_TRUE(WaitFor([&] { return Dialog().Checked(102) && !Dialog().Checked(103); }, 20s));
  Screenshot("dialog-find");
  MenuItem({"Return"});
  ASSERT_TRUE(WaitForDialogClosed());
  Xdotool({"type", "--delay", "20", "X"});
  MenuItem({"F3"});
  EXPECT_TRUE(WaitFor([&] { return test::FileText(dir / "Memo.QV") == "alpha\r\nX\r\ngamma"; }, 20s))
      << test::FileText(dir / "Memo.QV");

  MenuItem({"alt+s", "f"});
  find = OpenedDialog(100, "");
  ASSERT_FALSE(find.ControlOf(100)->entries.empty());
  EXPECT_EQ(find.ControlOf(100)->entries[0].text, "beta");
  EXPECT_TRUE(find.Checked(102)) << "the direction chosen last is not offered again";
  MenuItem({"Escape"});
  EXPECT_TRUE(WaitForDialogClosed());
}

// The code window's jump: a line that is no number keeps the dialog open
// with the message on the status line; a line number moves the view there.
TEST_F(DialogGui, LineDialogJumpsToTheLineAndKeepsAWrongOneOpen) {
  StopAtMain("line");
  if (HasFatalFailure()) return;
  const std::string firstLine = "The demo shop: stock a few items";
  ASSERT_LT(WindowOfKind(kCodeKind).RowOf(firstLine), 0) << ReadFile(dump_.string() + ".windows");

  ClickButton(kCodeWindowButton);
  ASSERT_TRUE(WaitForActiveKind(kCodeKind));
  // The code window's pop-up, its second item.
  MenuItem({"alt+c", "Down", "Return"});
  DialogDump line = OpenedDialog(101, "dialog-line");
  EXPECT_EQ(line.caption, "行番号指定");
  EXPECT_EQ(line.TextOf(100), "行番号(&L)");
  Xdotool({"type", "--delay", "20", "abc"});
  MenuItem({"Return"});
  EXPECT_TRUE(WaitForErrorMessage()) << "no message for a wrong line\n" << ReadFile(dump_.string() + ".frame");
  EXPECT_TRUE(Dialog().open) << "a wrong line closed the dialog";
  EXPECT_EQ(Dialog().TextOf(101), "abc");
  MenuItem({"BackSpace", "BackSpace", "BackSpace"});
  Xdotool({"type", "--delay", "20", "1"});
  MenuItem({"Return"});
  ASSERT_TRUE(WaitForDialogClosed());
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(kCodeKind).RowOf(firstLine) >= 0; }, 20s))
      << ReadFile(dump_.string() + ".windows");
}

// The command history (the command window's menu item, or Shift+F2) lists the lines
// typed, numbered, the newest selected; the line chosen comes back into the
// command line and runs again with Enter; Cancel leaves the line empty.
TEST_F(DialogGui, HistoryDialogListsTheLinesAndRunsTheChosenOneAgain) {
  StartFirst();
  if (HasFatalFailure()) return;
  TypeLine("? 0x111");
  TypeLine("? 0x222");
  ASSERT_TRUE(WaitForScreen("? 0x222\r\n")) << ReadFile(dump_.string());

  // The command window's pop-up, its history item.
  MenuItem({"alt+c", "h"});
  DialogDump history = OpenedDialog(100, "dialog-history");
  EXPECT_EQ(history.caption, "ｺﾏﾝﾄﾞ履歴");
  const auto& entries = history.ControlOf(100)->entries;
  ASSERT_GE(entries.size(), 2u) << ReadFile(dump_.string() + ".dialog");
  EXPECT_TRUE(entries.back().selected);
  EXPECT_NE(entries.back().text.find(": ? 0x222"), std::string::npos) << entries.back().text;
  EXPECT_NE(entries[entries.size() - 2].text.find(": ? 0x111"), std::string::npos);
  MenuItem({"Escape"});
  ASSERT_TRUE(WaitForDialogClosed());

  MenuItem({"shift+F2"});
  OpenedDialog(100, "");
  MenuItem({"Up", "Return"});
  ASSERT_TRUE(WaitForDialogClosed());
  MenuItem({"Return"});
  EXPECT_TRUE(WaitFor([&] { return Count(ReadFile(dump_.string()), ">? 0x111") == 2; }, 20s))
      << ReadFile(dump_.string());
}

// Symbol expansion (the command window's menu item, or Shift+F6) lists the
// program's symbols that match the word before the cursor; the one chosen
// completes the word on the command line.
TEST_F(DialogGui, SymbolExpansionListsTheMatchingSymbolsAndCompletesTheWord) {
  StopAtMain("symbols");
  if (HasFatalFailure()) return;
  Xdotool({"type", "--delay", "20", "? inventory_"});
  MenuItem({"alt+c", "s"});
  DialogDump symbols = OpenedDialog(100, "dialog-symbol-expansion");
  const auto& entries = symbols.ControlOf(100)->entries;
  ASSERT_GE(entries.size(), 3u) << ReadFile(dump_.string() + ".dialog");
  std::string chosen;
  for (const auto& entry : entries) {
    EXPECT_NE(entry.text.find("inventory_"), std::string::npos) << entry.text;
    if (entry.selected) chosen = entry.text.substr(entry.text.find("inventory_"));
  }
  chosen = chosen.substr(0, chosen.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"));
  ASSERT_FALSE(chosen.empty()) << ReadFile(dump_.string() + ".dialog");
  MenuItem({"Return"});
  ASSERT_TRUE(WaitForDialogClosed());
  MenuItem({"Return"});
  EXPECT_TRUE(WaitForScreen(">? " + chosen + "\r\n")) << ReadFile(dump_.string());
}

// The colour dialog: the command window's text made red with the red scroll
// bar; Cancel keeps the old colour; OK stores it, the project file keeps it
// and the window shows it after a restart.
TEST_F(DialogGui, ColourDialogChangesATextColourThatOutlivesARestart) {
  const fs::path dir = ProjectFolder("colours");
  StartFirst(dir);
  if (HasFatalFailure()) return;
  OpenSettingsItem("s");
  DialogDump colours = OpenedDialog(103, "dialog-colour");
  EXPECT_EQ(colours.caption, "色設定");
  const auto& list = colours.ControlOf(103)->entries;
  ASSERT_EQ(list.size(), 25u);
  EXPECT_TRUE(list[20].selected) << "the command window's entry is not selected";
  EXPECT_EQ(list[21].text, "Command Text");
  EXPECT_EQ(colours.TextOf(100), "255");
  // Its text colour, red all the way, then cancelled.
  MenuItem({"Down", "Tab", "End", "Escape"});
  ASSERT_TRUE(WaitForDialogClosed());
  OpenSettingsItem("s");
  OpenedDialog(103, "");
  MenuItem({"Down"});
  ASSERT_TRUE(WaitFor([&] { return Dialog().ControlOf(103)->entries[21].selected; }, 20s));
  EXPECT_EQ(Dialog().TextOf(100), "0") << "a cancelled colour was kept";
  MenuItem({"Tab", "End"});
  ASSERT_TRUE(WaitFor([&] { return Dialog().TextOf(100) == "255"; }, 20s)) << ReadFile(dump_.string() + ".dialog");
  Screenshot("dialog-colour-red");
  MenuItem({"Return"});
  ASSERT_TRUE(WaitForDialogClosed());
  CloseAnswering("Return");
  ASSERT_EQ(first_->Wait(30s), 0);
  const std::string saved = test::FileText(dir / "VKDVR4300X.WPJ");
  const std::size_t line = saved.find("\r\nCommand Window=");
  ASSERT_NE(line, std::string::npos) << saved;
  EXPECT_NE(saved.substr(line, saved.find("\r\n", line + 2) - line).find(",[16777215,255,"), std::string::npos)
      << saved;

  EndWine();
  StartFirst(dir);
  if (HasFatalFailure()) return;
  const WindowDump command = WindowOfKind(kCommandKind);
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::vector<std::string> pixels =
            PixelColours(Screenshot("colour-after-restart"), command.left, command.top,
                         command.cellWidth * command.columns, command.cellHeight * command.rows);
        return std::find(pixels.begin(), pixels.end(), "#FF0000") != pixels.end();
      },
      20s))
      << "no red text in the command window";
}

// The tool-bar set-up: Reset then Cancel changes nothing; the load command
// deleted and the colour command added after the first entry rebuild the
// bar on OK, and the bar is the same after a restart.
TEST_F(DialogGui, ToolBarSetupChangesTheButtonsForGood) {
  const fs::path dir = ProjectFolder("toolbar");
  StartFirst(dir);
  if (HasFatalFailure()) return;
  ASSERT_NE(Frame().ButtonOf(kLoad), nullptr);
  ASSERT_EQ(Frame().ButtonOf(kColours), nullptr);
  OpenSettingsItem("t");
  DialogDump setup = OpenedDialog(102, "dialog-toolbar");
  EXPECT_EQ(setup.caption, "ﾂｰﾙﾊﾞｰの設定");
  const auto& palette = setup.ControlOf(101)->entries;
  ASSERT_EQ(palette.size(), 29u);
  EXPECT_EQ(palette[0].text, "- ｾﾊﾟﾚｰﾀ -");
  EXPECT_EQ(palette[1].text, "ﾛｰﾄﾞ");
  EXPECT_EQ(setup.ControlOf(102)->entries.size(), 15u);
  EXPECT_FALSE(setup.Enabled(106)) << "Up is offered on the first entry";
  MenuItem({"alt+r", "Escape"});
  ASSERT_TRUE(WaitForDialogClosed());
  EXPECT_NE(Frame().ButtonOf(kLoad), nullptr);

  OpenSettingsItem("t");
  OpenedDialog(102, "");
  // The definition list's first entry (the load command) deleted.
  MenuItem({"alt+t", "Home", "alt+d"});
  ASSERT_TRUE(WaitFor([&] { return Dialog().ControlOf(102)->entries.size() == 14u; }, 20s))
      << ReadFile(dump_.string() + ".dialog");
  // The colour command (the palette's entry 12) added after the first entry.
  MenuItem({"alt+l", "Home"});
  for (int i = 0; i < 12; ++i) MenuItem({"Down"});
  ASSERT_TRUE(WaitFor([&] { return Dialog().ControlOf(101)->entries[12].selected; }, 20s));
  MenuItem({"alt+a"});
  ASSERT_TRUE(WaitFor([&] { return Dialog().ControlOf(102)->entries.size() == 15u; }, 20s));
  EXPECT_EQ(Dialog().ControlOf(102)->entries[1].text, "色");
  Screenshot("dialog-toolbar-changed");
  MenuItem({"Return"});
  ASSERT_TRUE(WaitForDialogClosed());
  EXPECT_TRUE(WaitFor([&] { return Frame().ButtonOf(kColours) && !Frame().ButtonOf(kLoad); }, 20s))
      << ReadFile(dump_.string() + ".frame");

  CloseAnswering("Return");
  ASSERT_EQ(first_->Wait(30s), 0);
  EXPECT_NE(test::FileText(dir / "VKDVR4300X.WPJ").find("Tool Bar=5,407,400,-1,411"), std::string::npos);
  EndWine();
  StartFirst(dir);
  if (HasFatalFailure()) return;
  EXPECT_NE(Frame().ButtonOf(kColours), nullptr);
  EXPECT_EQ(Frame().ButtonOf(kLoad), nullptr);
}

// The code window's source-file item lists the program's files with the one
// shown selected; Cancel keeps the view, another file chosen is shown.
TEST_F(DialogGui, SourceFileDialogShowsTheChosenFileAndCancelKeepsTheView) {
  StopAtMain("source-file");
  if (HasFatalFailure()) return;
  ClickButton(kCodeWindowButton);
  ASSERT_TRUE(WaitForActiveKind(kCodeKind));
  const std::string ordersLine = "int orders_filled;";
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kCodeKind).RowOf("main(") >= 0; }, 20s))
      << ReadFile(dump_.string() + ".windows");

  MenuItem({"alt+c", "m"});
  DialogDump files = OpenedDialog(100, "dialog-source-file");
  EXPECT_EQ(files.caption, "ﾓｼﾞｭｰﾙ");
  EXPECT_EQ(files.TextOf(101), "ﾓｼﾞｭｰﾙ名(&M)");
  const auto& entries = files.ControlOf(100)->entries;
  auto place = [&](const std::string& name) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      if (entries[i].text.find(name) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  const int mainPlace = place("MAIN.C"), ordersPlace = place("ORDERS.C");
  ASSERT_GE(mainPlace, 0) << ReadFile(dump_.string() + ".dialog");
  ASSERT_GE(ordersPlace, 0) << ReadFile(dump_.string() + ".dialog");
  EXPECT_TRUE(entries[static_cast<std::size_t>(mainPlace)].selected) << "the file shown is not selected";
  MenuItem({"Home"});
  for (int i = 0; i < ordersPlace; ++i) MenuItem({"Down"});
  ASSERT_TRUE(
      WaitFor([&] { return Dialog().ControlOf(100)->entries[static_cast<std::size_t>(ordersPlace)].selected; }, 20s));
  MenuItem({"Escape"});
  ASSERT_TRUE(WaitForDialogClosed());
  EXPECT_GE(WindowOfKind(kCodeKind).RowOf("main("), 0) << "Cancel changed the view";
  EXPECT_LT(WindowOfKind(kCodeKind).RowOf(ordersLine), 0);

  MenuItem({"alt+c", "m"});
  OpenedDialog(100, "");
  MenuItem({"Home"});
  for (int i = 0; i < ordersPlace; ++i) MenuItem({"Down"});
  ASSERT_TRUE(
      WaitFor([&] { return Dialog().ControlOf(100)->entries[static_cast<std::size_t>(ordersPlace)].selected; }, 20s));
  MenuItem({"Return"});
  ASSERT_TRUE(WaitForDialogClosed());
  EXPECT_TRUE(WaitFor([&] { return WindowOfKind(kCodeKind).RowOf(ordersLine) >= 0; }, 20s))
      << ReadFile(dump_.string() + ".windows");
}

// The break window's add command: an address the task cannot take keeps the
// dialog open with the message; a good one sets the breakpoint and enters
// the address history; Cancel sets none.
TEST_F(DialogGui, BreakPointDialogSetsABreakpointAndKeepsAWrongAddressOpen) {
  StartDemo(DemoFolder("break-point"));
  if (HasFatalFailure()) return;
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  ASSERT_TRUE(ActivateWithKeys("b", kBreakKind));

  MenuItem({"Insert"});
  DialogDump dialog = OpenedDialog(100, "dialog-break-point");
  EXPECT_EQ(dialog.caption, "ﾌﾞﾚｰｸﾎﾟｲﾝﾄの設定");
  EXPECT_EQ(dialog.TextOf(101), "1");
  EXPECT_EQ(dialog.TextOf(102), "");
  Xdotool({"type", "--delay", "20", "no_such_place"});
  MenuItem({"Return"});
  EXPECT_TRUE(WaitForErrorMessage()) << "no message for a wrong address\n" << ReadFile(dump_.string() + ".frame");
  EXPECT_TRUE(Dialog().open) << "a wrong address closed the dialog";
  MenuItem({"End", "shift+Home"});
  Xdotool({"type", "--delay", "20", "main"});
  MenuItem({"Return"});
  ASSERT_TRUE(WaitForDialogClosed());
  EXPECT_TRUE(WaitForWindowRow(kBreakKind, " 1  E  ")) << ReadFile(dump_.string() + ".windows");

  MenuItem({"Insert"});
  dialog = OpenedDialog(100, "");
  ASSERT_GE(dialog.ControlOf(100)->entries.size(), 2u) << ReadFile(dump_.string() + ".dialog");
  EXPECT_EQ(dialog.ControlOf(100)->entries[0].text, "main");
  Xdotool({"type", "--delay", "20", "report"});
  MenuItem({"Escape"});
  ASSERT_TRUE(WaitForDialogClosed());
  // Once the task has answered a command the break window shows what it holds.
  ASSERT_TRUE(ActivateWithKeys("c", kCommandKind));
  TypeLine("BP");
  ASSERT_TRUE(WaitForScreen(">BP\r\nNO E/D Address")) << ReadFile(dump_.string());
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  EXPECT_LT(WindowOfKind(kBreakKind).RowOf(" 2  "), 0) << "Cancel set a breakpoint";
}

// The register window's change (Enter) opens the field dialog on the
// register: the value typed there reaches the board; Cancel leaves it.
TEST_F(DialogGui, FieldDialogChangesARegisterOnTheBoardAndCancelKeepsIt) {
  StartDemo(DemoFolder("field"));
  if (HasFatalFailure()) return;
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  ASSERT_TRUE(ActivateWithKeys("r", kRegisterKind));
  ASSERT_TRUE(WaitForWindowRow(kRegisterKind, "R4(a0)", 20s)) << ReadFile(dump_.string() + ".windows");
  // The cursor to the top, then down to R4.
  MenuItem({"ctrl+q", "ctrl+r"});
  for (int i = 0; i < 40; ++i) MenuItem({"Up"});
  for (int i = 0; i < 4; ++i) MenuItem({"Down"});
  MenuItem({"Return"});
  DialogDump field = OpenedDialog(135, "dialog-field-register");
  EXPECT_EQ(field.caption, "ﾚｼﾞｽﾀ設定");
  EXPECT_NE(field.TextOf(136).find("R4"), std::string::npos) << field.TextOf(136);
  MenuItem({"End", "shift+Home"});
  Xdotool({"type", "--delay", "20", "12345678"});
  MenuItem({"Return"});
  ASSERT_TRUE(WaitForDialogClosed());
  ASSERT_TRUE(WaitForWindowRow(kRegisterKind, "R4(a0)          12345678", 20s))
      << ReadFile(dump_.string() + ".windows");

  MenuItem({"Return"});
  OpenedDialog(135, "");
  MenuItem({"End", "shift+Home"});
  Xdotool({"type", "--delay", "20", "5"});
  MenuItem({"Escape"});
  ASSERT_TRUE(WaitForDialogClosed());
  // The board's R4 as the task reads it.
  ASSERT_TRUE(ActivateWithKeys("c", kCommandKind));
  TypeLine("R");
  std::string line;
  EXPECT_TRUE(WaitFor(
      [&] {
        const std::string screen = ReadFile(dump_.string());
        const std::size_t command = screen.rfind(">R\r\n");
        const std::size_t r0 = command == std::string::npos ? command : screen.find("\r\nR 0- 7:", command);
        if (r0 == std::string::npos) return false;
        line = screen.substr(r0 + 2, screen.find("\r\n", r0 + 2) - r0 - 2);
        return true;
      },
      20s))
      << ReadFile(dump_.string());
  EXPECT_NE(line.find("12345678"), std::string::npos) << line;
}

}  // namespace
}  // namespace melotax::uitest
