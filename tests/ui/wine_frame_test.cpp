// The frame's own parts under Wine with real keys and clicks: the window
// layout kept in the project file, the user layouts, a damaged project file,
// the proportional re-layout with Tile and Cascade, the status bar and the
// tool bar, the memo window, closing, and the environment set-up tool.
#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "tests/support/file_text.h"
#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

using test::FileText;

constexpr int kGo = 411, kStep = 414, kStop = 416;
const std::string kSetupToolStandIn = MELOTAX_SETUP_TOOL_STANDIN;
// "強制ブレーク" and "ターゲット実行中" (CP932): a stop asked for, and a
// command given while the target runs.
const std::string kForcedBreak = "\x8b\xad\x90\xa7\x83\x75\x83\x8c\x81\x5b\x83\x4e";
const std::string kTargetRunning = "\x83\x5e\x81\x5b\x83\x51\x83\x62\x83\x67\x8e\xc0\x8d\x73\x92\x86";
// The status colour of a quiet message.
constexpr int kStatusQuiet = 2;

class FrameGui : public WineGui {
 protected:
  static fs::path ProjectFileIn(const fs::path& folder) { return folder / "VKDVR4300X.WPJ"; }

  // The rectangle a layout line of the project file's first section gives.
  static FrameDump::Rect Recorded(const std::string& file, const std::string& key) {
    std::size_t at = file.find("\r\n" + key + "=[");
    FrameDump::Rect r;
    if (at == std::string::npos) return r;
    std::istringstream values(file.substr(at + key.size() + 4));
    char comma;
    values >> r.left >> comma >> r.top >> comma >> r.right >> comma >> r.bottom;
    return r;
  }

  bool WaitForFrame(const std::function<bool(const FrameDump&)>& condition) {
    return WaitFor([&] { return condition(Frame()); }, 20s);
  }
  FrameDump::Rect RectOf(int kind) {
    const FrameDump f = Frame();
    const FrameDump::Window* w = f.WindowOfKind(kind);
    return w ? w->rect : FrameDump::Rect{};
  }

  // Drags a window by its caption, or sizes it by its lower right corner.
  void DragWindow(int kind, int dx, int dy) { Press(kind, true, dx, dy); }
  void SizeWindow(int kind, int dx, int dy) { Press(kind, false, dx, dy); }

  bool ButtonEnabled(const FrameDump& f, int command) {
    const FrameDump::Button* b = f.ButtonOf(command);
    return b && b->enabled;
  }

 private:
  void Press(int kind, bool caption, int dx, int dy) {
    FrameDump f = Frame();
    const FrameDump::Window* w = f.WindowOfKind(kind);
    ASSERT_NE(w, nullptr) << "no window of kind " << kind;
    int x = f.clientLeft + (caption ? (w->rect.left + w->rect.right) / 2 : w->rect.right - 2);
    int y = f.clientTop + (caption ? w->rect.top + 9 : w->rect.bottom - 2);
    Xdotool({"mousemove",
             std::to_string(x),
             std::to_string(y),
             "sleep",
             "0.5",
             "mousedown",
             "1",
             "sleep",
             "0.3",
             "mousemove",
             std::to_string(x + dx / 2),
             std::to_string(y + dy / 2),
             "sleep",
             "0.3",
             "mousemove",
             std::to_string(x + dx),
             std::to_string(y + dy),
             "sleep",
             "0.3",
             "mouseup",
             "1"});
  }
};

// Windows moved and sized by the user are where they were at the next start;
// a start and an end that change nothing write the same file again.
TEST_F(FrameGui, MovedAndResizedWindowsComeBackAndAnUnchangedRunRewritesTheSameBytes) {
  const fs::path dir = ProjectFolder("layout");
  StartFirst(dir);
  const FrameDump::Rect command = RectOf(kCommandKind), memo = RectOf(kMemoKind);
  DragWindow(kCommandKind, 20, -30);
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return f.WindowOfKind(kCommandKind)->rect ==
           FrameDump::Rect{command.left + 20, command.top - 30, command.right + 20, command.bottom - 30};
  })) << ReadFile(dump_.string() + ".frame");
  SizeWindow(kMemoKind, -60, -40);
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return f.WindowOfKind(kMemoKind)->rect == FrameDump::Rect{memo.left, memo.top, memo.right - 60, memo.bottom - 40};
  })) << ReadFile(dump_.string() + ".frame");
  const FrameDump moved = Frame();
  Screenshot("layout-moved");
  CloseAnswering("Return");
  ASSERT_EQ(first_->Wait(30s), 0);
  const std::string saved = FileText(ProjectFileIn(dir));
  EXPECT_EQ(Recorded(saved, "Command Window"), moved.WindowOfKind(kCommandKind)->rect) << saved;
  EXPECT_EQ(Recorded(saved, "Memo Window"), moved.WindowOfKind(kMemoKind)->rect) << saved;

  EndWine();
  StartFirst(dir);
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return f.WindowOfKind(kCommandKind)->rect == moved.WindowOfKind(kCommandKind)->rect &&
           f.WindowOfKind(kMemoKind)->rect == moved.WindowOfKind(kMemoKind)->rect;
  })) << ReadFile(dump_.string() + ".frame");
  Screenshot("layout-restored");
  CloseAnswering("Return");
  ASSERT_EQ(first_->Wait(30s), 0);
  EXPECT_EQ(FileText(ProjectFileIn(dir)), saved);
}

// A list window keeps its place and size in the project file like the
// others: moved and sized, it is there again at the next start.
TEST_F(FrameGui, ListWindowsMovedAndResizedComeBackAtTheNextStart) {
  const fs::path dir = ProjectFolder("list-layout");
  StartFirst(dir);
  const FrameDump::Rect registers = RectOf(kRegisterKind), breaks = RectOf(kBreakKind);
  DragWindow(kRegisterKind, -120, 30);
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return f.WindowOfKind(kRegisterKind)->rect ==
           FrameDump::Rect{registers.left - 120, registers.top + 30, registers.right - 120, registers.bottom + 30};
  })) << ReadFile(dump_.string() + ".frame");
  SizeWindow(kBreakKind, -50, 60);
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return f.WindowOfKind(kBreakKind)->rect ==
           FrameDump::Rect{breaks.left, breaks.top, breaks.right - 50, breaks.bottom + 60};
  })) << ReadFile(dump_.string() + ".frame");
  const FrameDump moved = Frame();
  CloseAnswering("Return");
  ASSERT_EQ(first_->Wait(30s), 0);
  const std::string saved = FileText(ProjectFileIn(dir));
  EXPECT_EQ(Recorded(saved, "Register Window"), moved.WindowOfKind(kRegisterKind)->rect) << saved;
  EXPECT_EQ(Recorded(saved, "Break Window"), moved.WindowOfKind(kBreakKind)->rect) << saved;

  EndWine();
  StartFirst(dir);
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return f.ready && f.WindowOfKind(kRegisterKind)->rect == moved.WindowOfKind(kRegisterKind)->rect &&
           f.WindowOfKind(kBreakKind)->rect == moved.WindowOfKind(kBreakKind)->rect;
  })) << ReadFile(dump_.string() + ".frame");
  // The windows show their lines in the places they came back to.
  EXPECT_GE(WindowOfKind(kRegisterKind).RowOf("R0"), 0);
  EXPECT_GE(WindowOfKind(kBreakKind).RowOf("Address"), 0);
  Screenshot("list-layout-restored");
  CloseAnswering("Return");
  ASSERT_EQ(first_->Wait(30s), 0);
}

// Ctrl+1 to Ctrl+3 take a user layout, Ctrl+0 the one the program started
// with; the Window menu saves the present layout as a user layout.
TEST_F(FrameGui, UserLayoutsAreTakenWithCtrlDigitsAndSavedFromTheWindowMenu) {
  const fs::path dir = ProjectFolder("user-layouts");
  std::string file = FileText(ProjectFileIn(dir));
  file.replace(file.find("%USR2\r\n"), 7, "%USR2\r\nCommand Window=[300,200,900,500]\r\n");
  std::ofstream(ProjectFileIn(dir), std::ios::binary) << file;
  StartFirst(dir);
  const FrameDump::Rect start = RectOf(kCommandKind);
  ClickInto(kCommandKind);
  Xdotool({"key", "ctrl+2"});
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return f.WindowOfKind(kCommandKind)->rect == FrameDump::Rect{300, 200, 900, 500};
  })) << ReadFile(dump_.string() + ".frame");
  Screenshot("user-layout-2");
  Xdotool({"key", "ctrl+0"});
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) { return f.WindowOfKind(kCommandKind)->rect == start; }))
      << ReadFile(dump_.string() + ".frame");

  // The Window menu's "save layout" pop-up, layout 3.
  Xdotool({"key", "alt+w"});
  Xdotool({"key", "s"});
  Xdotool({"key", "3"});
  ASSERT_TRUE(
      WaitFor([&] { return FileText(ProjectFileIn(dir)).find("%USR3\r\nWatch Window=") != std::string::npos; }, 20s))
      << FileText(ProjectFileIn(dir));
  const std::string saved = FileText(ProjectFileIn(dir));
  EXPECT_EQ(Recorded(saved.substr(saved.find("%USR3")), "Command Window"), start);
  DragWindow(kCommandKind, 50, -40);
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) { return !(f.WindowOfKind(kCommandKind)->rect == start); }));
  ClickInto(kCommandKind);
  Xdotool({"key", "ctrl+3"});
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) { return f.WindowOfKind(kCommandKind)->rect == start; }))
      << ReadFile(dump_.string() + ".frame");
}

// A project file the program cannot take (here larger than its 64 KB) is
// reported, the standard layout is used, and the file is not written over.
TEST_F(FrameGui, ADamagedProjectFileIsReportedTheStandardLayoutUsedAndTheFileKept) {
  const fs::path sound = ProjectFolder("sound-project");
  StartFirst(sound);
  const FrameDump standard = Frame();
  for (int kind : {kMemoKind, kCommandKind, kCodeKind, kCode1Kind})
    ASSERT_NE(standard.WindowOfKind(kind), nullptr) << "no window of kind " << kind << " in the standard layout";
  CloseAnswering("Return");
  ASSERT_EQ(first_->Wait(30s), 0);
  EndWine();

  const fs::path dir = ProjectFolder("damaged-project");
  const std::string damaged = FileText(ProjectFileIn(dir)) + std::string(70000, ' ');
  std::ofstream(ProjectFileIn(dir), std::ios::binary) << damaged;
  first_ = Start({}, dir);
  ASSERT_TRUE(WaitForWindow(kErrorBox)) << "no box for the damaged project file";
  Screenshot("damaged-project");
  Xdotool({"windowfocus", "--sync", WindowNamed(kErrorBox)});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForScreen("\r\n>")) << "no prompt after the box";
  for (int kind : {kMemoKind, kCommandKind, kCodeKind, kCode1Kind})
    EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) {
      return f.WindowOfKind(kind) && f.WindowOfKind(kind)->rect == standard.WindowOfKind(kind)->rect;
    })) << "kind "
        << kind << " stands at " << ::testing::PrintToString(RectOf(kind)) << ", the standard layout at "
        << ::testing::PrintToString(standard.WindowOfKind(kind)->rect) << "; see "
        << Screenshot("damaged-project-layout");
  CloseAnswering("Return");
  ASSERT_TRUE(WaitForWindow(kErrorBox)) << "no box for the project file that cannot be written";
  Xdotool({"windowfocus", "--sync", WindowNamed(kErrorBox)});
  Xdotool({"key", "Return"});
  EXPECT_EQ(first_->Wait(30s), 0);
  EXPECT_EQ(FileText(ProjectFileIn(dir)), damaged);
}

// The frame made smaller takes the windows along in proportion; Tile makes a
// main column and puts the memo beside it; Cascade stacks them diagonally.
TEST_F(FrameGui, TheWindowsKeepTheirProportionsAndTheWindowMenuTilesAndCascades) {
  StartFirst(ProjectFolder("relayout"));
  const FrameDump before = Frame();
  Xdotool({"windowsize", WindowNamed(kTitle), "820", "560"});
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) { return f.clientWidth != before.clientWidth; }));
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) {
    // Every edge scaled by the client's new size, to the nearest pixel.
    const long long sx = f.clientWidth * 10000LL / before.clientWidth;
    const long long sy = f.clientHeight * 10000LL / before.clientHeight;
    for (const FrameDump::Window& w : before.windows) {
      // A minimised window (the history window while the trace history is
      // off) keeps its place.
      if (w.iconic) continue;
      auto scaled = [](int v, long long s) { return static_cast<int>((v * s + 5000) / 10000); };
      FrameDump::Rect expected{scaled(w.rect.left, sx), scaled(w.rect.top, sy), scaled(w.rect.right, sx),
                               scaled(w.rect.bottom, sy)};
      if (!f.WindowOfKind(w.kind) || !(f.WindowOfKind(w.kind)->rect == expected)) return false;
    }
    return true;
  })) << ReadFile(dump_.string() + ".frame");
  Screenshot("relayout-smaller");

  Xdotool({"key", "alt+w"});
  Xdotool({"key", "t"});
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) {
    // The main windows one below the other in the first column, the code
    // window with a double share; the list windows and the memo in the
    // columns beside it, the memo in the last.
    using R = FrameDump::Rect;
    const R code = f.WindowOfKind(kCodeKind)->rect, code1 = f.WindowOfKind(kCode1Kind)->rect,
            command = f.WindowOfKind(kCommandKind)->rect, memo = f.WindowOfKind(kMemoKind)->rect;
    return code.left == 0 && code.top == 0 && code1 == R{0, code.bottom, code.right, code1.bottom} &&
           command == R{0, code1.bottom, code.right, command.bottom} &&
           code.bottom - code.top > code1.bottom - code1.top && memo.left >= code.right &&
           memo.right == f.clientWidth && memo.bottom == f.clientHeight;
  })) << ReadFile(dump_.string() + ".frame");
  Screenshot("relayout-tiled");

  Xdotool({"key", "alt+w"});
  Xdotool({"key", "c"});
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) {
    // One step between each window and the next, down and to the right.
    std::vector<FrameDump::Rect> corners;
    for (int kind : {kCodeKind, kCode1Kind, kCommandKind, kMemoKind}) corners.push_back(f.WindowOfKind(kind)->rect);
    std::sort(corners.begin(), corners.end(), [](auto& a, auto& b) { return a.left < b.left; });
    const int step = corners[1].left - corners[0].left;
    for (size_t i = 1; i < corners.size(); ++i)
      if (corners[i].left - corners[i - 1].left != step || corners[i].top - corners[i - 1].top != step) return false;
    return step > 0 && corners[0].left == 0 && corners[0].top == 0;
  })) << ReadFile(dump_.string() + ".frame");
  Screenshot("relayout-cascaded");
}

// Whether a window shows what it showed before a change of its size: the
// rows both sizes have in common, cut to the columns both have; counted
// from the top for the code pane, from the bottom (the prompt) for the
// command pane. A command pane taller than its scroll-back fills the rows
// it has no lines for with a lone prompt: those rows are passed over.
bool ShowsAgain(const WindowDump& before, const WindowDump& after, bool commandPane, std::string& why) {
  const int columns = std::min(before.columns, after.columns);
  auto shown = [&](const WindowDump& w) {
    std::vector<std::string> rows;
    for (int i = 0; i < w.rows && i < static_cast<int>(w.lines.size()); ++i) {
      std::string text = w.lines[static_cast<size_t>(i)].substr(0, static_cast<size_t>(columns));
      text.erase(text.find_last_not_of(' ') + 1);
      if (commandPane && text == ">" && i + 1 < w.rows) continue;
      rows.push_back(text);
    }
    if (commandPane) std::reverse(rows.begin(), rows.end());
    return rows;
  };
  const std::vector<std::string> b = shown(before), a = shown(after);
  const size_t rows = std::min(b.size(), a.size());
  if (rows < 2) {
    why = "no rows";
    return false;
  }
  for (size_t i = 0; i < rows; ++i)
    if (b[i] != a[i]) {
      why = std::string(commandPane ? "row from the bottom " : "row ") + std::to_string(i) + " shows \"" + a[i] +
            "\", before \"" + b[i] + "\"";
      return false;
    }
  return true;
}

// Tile, Cascade and a resize of the frame give the code and command windows
// new sizes: each draws its pane again from the text screen, the code
// window the source it showed, the command window its output down to the
// prompt, and the picture shows every row's text.
TEST_F(FrameGui, TileCascadeAndAFrameResizeRedrawBothPanesFromTheTextScreen) {
  UseOwnBoard();
  if (HasFatalFailure()) return;
  StartDemo(DemoFolder("panes"));
  if (HasFatalFailure()) return;
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  ClickInto(kCommandKind);
  for (const char* address : {"80010000", "80010010", "80010020"}) TypeLine(std::string("DB ") + address);
  ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kCommandKind).RowOf("80010020  ") >= 0; }, 20s))
      << ReadFile(dump_.string() + ".windows");
  WindowDump code = WindowOfKind(kCodeKind), command = WindowOfKind(kCommandKind);
  ASSERT_GE(code.RowOf("__stack_top"), 0) << ReadFile(dump_.string() + ".windows");

  // The picture is read only where the windows lie side by side (tiled).
  auto expectBothPanes = [&](const std::string& step, bool picture, const std::function<void()>& change) {
    const FrameDump::Rect codeRect = RectOf(kCodeKind), commandRect = RectOf(kCommandKind);
    change();
    ASSERT_TRUE(WaitForFrame([&](const FrameDump&) {
      return !(RectOf(kCodeKind) == codeRect) && !(RectOf(kCommandKind) == commandRect);
    })) << step
        << ": the windows kept their places\n"
        << ReadFile(dump_.string() + ".frame");
    std::string codeWhy, commandWhy;
    WindowDump newCode, newCommand;
    const bool same = WaitFor(
        [&] {
          newCode = WindowOfKind(kCodeKind);
          newCommand = WindowOfKind(kCommandKind);
          return ShowsAgain(code, newCode, false, codeWhy) & ShowsAgain(command, newCommand, true, commandWhy);
        },
        20s);
    EXPECT_TRUE(same) << step << ": code window " << codeWhy << "; command window " << commandWhy << "\n"
                      << ReadFile(dump_.string() + ".windows");
    fs::path shot;
    for (const WindowDump* w : {&newCode, &newCommand}) {
      if (!picture) break;
      std::vector<int> wrong;
      EXPECT_TRUE(WaitFor(
          [&] { return (wrong = RowsNotShowingTheirText(shot = Screenshot("panes-" + step), *w, 0, w->rows)).empty(); },
          10s))
          << step << ": window " << w->kind << " does not show its rows' text at row " << wrong.front() << "; see "
          << shot;
    }
    code = newCode;
    command = newCommand;
  };
  expectBothPanes("tiled", true, [&] {
    Xdotool({"key", "alt+w"});
    Xdotool({"key", "t"});
  });
  expectBothPanes("cascaded", false, [&] {
    Xdotool({"key", "alt+w"});
    Xdotool({"key", "c"});
  });
  expectBothPanes("frame-resized", false, [&] { Xdotool({"windowsize", WindowNamed(kTitle), "900", "640"}); });
}

// The run buttons send their run keys and grey out while the target runs;
// the stop button stops it. The status bar shows the running target, in
// the quiet colours, and the stop, in the error colours.
TEST_F(FrameGui, ToolBarButtonsRunAndGreyOutAndTheStatusBarShowsRunsAndStops) {
  StartWithSpin("toolbar");
  // Without system calls a go runs freely and the prompt comes back.
  TypeLine("SYSC OFF");
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) { return ButtonEnabled(f, kGo) && !ButtonEnabled(f, kStop); }))
      << ReadFile(dump_.string() + ".frame");
  const std::string pc = Frame().pc;
  EXPECT_EQ(pc.size(), 8u) << pc;
  ClickButton(kGo);
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return !ButtonEnabled(f, kGo) && !ButtonEnabled(f, kStep) && ButtonEnabled(f, kStop);
  })) << ReadFile(dump_.string() + ".frame");
  // The notice shows even though the Go button's hint covered the bar when
  // the run started and is taken away while the target runs.
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return f.status.find(kTargetRunning) != std::string::npos && f.statusMode == kStatusQuiet;
  })) << ReadFile(dump_.string() + ".frame");
  Screenshot("toolbar-running");
  // A command typed during the free run is answered.
  ClickInto(kCommandKind);
  TypeLine("DB 80010000");
  EXPECT_TRUE(WaitForScreen("80010000  ")) << ReadFile(dump_.string());
  ClickButton(kStop);
  // The stop's cause is a text message: it informs, in the quiet colours.
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) {
    return ButtonEnabled(f, kGo) && !ButtonEnabled(f, kStop) && f.status == kForcedBreak &&
           f.statusMode == kStatusQuiet && f.pc != pc;
  })) << ReadFile(dump_.string() + ".frame");
  Screenshot("toolbar-stopped");
}

// Cancel keeps everything as it was; OK saves the memo, the project file and
// the settings, and ends. With the target running the question is the same.
TEST_F(FrameGui, ClosingAsksCancelKeepsAllAndOkSavesTheMemoTheProjectAndTheSettings) {
  const fs::path dir = StartWithSpin("closing");
  const std::string project = FileText(ProjectFileIn(dir));
  ClickInto(kMemoKind);
  Xdotool({"type", "--delay", "20", "note one"});
  ClickInto(kCommandKind);
  TypeLine("G");  // with system calls the go waits for the stop
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) { return ButtonEnabled(f, kStop); }));
  CloseAnswering("Escape");
  ASSERT_TRUE(WaitFor([&] { return WindowNamed("Exit MELOTAX").empty(); }, 20s));
  Screenshot("closing-cancelled");
  EXPECT_TRUE(first_->Running());
  EXPECT_EQ(FileText(ProjectFileIn(dir)), project);
  EXPECT_EQ(FileText(dir / "Memo.QV"), "");

  CloseAnswering("Return");
  EXPECT_EQ(first_->Wait(30s), 0);
  EXPECT_EQ(FileText(dir / "Memo.QV"), "note one");
  EXPECT_NE(FileText(ProjectFileIn(dir)), project);
  EXPECT_NE(FileText(ProjectFileIn(dir)).find("%DIR\r\n" + WindowsPath(dir) + "\r\n"), std::string::npos)
      << FileText(ProjectFileIn(dir));
  EXPECT_TRUE(fs::exists(dir / "VKDVR4300X.DAT"));
}

// The memo's WordStar keys move the caret by lines and characters, F3
// saves, and Esc there stops a running target.
TEST_F(FrameGui, MemoKeysMoveTheCaretF3SavesAndEscStopsTheTarget) {
  const fs::path dir = StartWithSpin("memo");
  TypeLine("SYSC OFF");
  ClickInto(kMemoKind);
  Xdotool({"type", "--delay", "20", "abc"});
  Xdotool({"key", "Return"});
  Xdotool({"type", "--delay", "20", "defgh"});
  // Up to the shorter line's end, two left, down, one right; over the line
  // breaks with Ctrl+D at a line's end and Ctrl+S at a line's start.
  for (const char* step : {"ctrl+e", "asterisk", "ctrl+s", "ctrl+s", "plus", "ctrl+x", "ctrl+d", "numbersign", "ctrl+e",
                           "ctrl+d", "asciicircum", "ctrl+s", "ctrl+s", "dollar", "F3"})
    Xdotool({"key", step});
  EXPECT_TRUE(WaitFor([&] { return FileText(dir / "Memo.QV") == "ab+c*$\r\n^defg#h"; }, 20s))
      << FileText(dir / "Memo.QV");
  Screenshot("memo-keys");

  Xdotool({"key", "F5"});
  ASSERT_TRUE(WaitForFrame([&](const FrameDump& f) { return ButtonEnabled(f, kStop); }))
      << ReadFile(dump_.string() + ".frame");
  Xdotool({"key", "Escape"});
  EXPECT_TRUE(WaitForFrame([&](const FrameDump& f) { return ButtonEnabled(f, kGo) && f.status == kForcedBreak; }))
      << ReadFile(dump_.string() + ".frame");
}

// The set-up command ends the program, which then starts the tool beside
// itself with the edition and the project file; a start-up error ended with
// OK starts it without the edition, and only with -Q.
TEST_F(FrameGui, TheEnvironmentSetUpToolStartsAsTheProgramEnds) {
  const fs::path dir = artifacts_ / "setup-tool";
  fs::remove_all(dir);
  const fs::path program = dir / "program", work = ProjectFolder("setup-tool/work");
  fs::create_directories(program);
  for (const fs::path& file :
       {fs::path(kExe), fs::path(kExe).parent_path() / "VOZUZO.DLL", fs::path(kSetupToolStandIn)})
    fs::copy_file(file, program / file.filename(), fs::copy_options::overwrite_existing);
  const fs::path report = program / "zuzizedi.txt";
  const std::string project = "\"" + WindowsPath(work / "VKDVR4300X.WPJ") + "\"";

  first_ = std::make_unique<Child>(std::vector<std::string>{"wine", (program / "melotax.exe").string()}, Environment(),
                                   work.string());
  ASSERT_TRUE(WaitForWindow(kTitle));
  Xdotool({"windowfocus", "--sync", WindowNamed(kTitle)});
  ASSERT_TRUE(WaitForScreen("\r\n>"));
  // Settings (the menu after Window), environment set-up: its own question,
  // then the exit question.
  Xdotool({"key", "alt+w"});
  Xdotool({"key", "Right"});
  Xdotool({"key", "c"});
  ASSERT_TRUE(WaitForWindow("MELOTAX")) << "no set-up question";
  Screenshot("setup-tool-question");
  Xdotool({"windowfocus", "--sync", WindowNamed("MELOTAX")});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitForWindow("Exit MELOTAX"));
  Xdotool({"windowfocus", "--sync", WindowNamed("Exit MELOTAX")});
  Xdotool({"key", "Return"});
  EXPECT_EQ(first_->Wait(30s), 0);
  ASSERT_TRUE(WaitFor([&] { return fs::exists(report); }, 30s)) << "the tool was not started";
  EXPECT_EQ(FileText(report), "ZUZIZEDI.EXE /VR4300X " + project + "\n" + WindowsPath(program) + "\n");

  EndWine();
  for (const std::vector<std::string>& options : {std::vector<std::string>{"-A"}, {"-Q", "-A"}}) {
    fs::remove(report);
    std::vector<std::string> argv{"wine", (program / "melotax.exe").string()};
    argv.insert(argv.end(), options.begin(), options.end());
    first_ = std::make_unique<Child>(argv, Environment(), work.string());
    ASSERT_TRUE(WaitForWindow(kErrorBox)) << "no start-up error box";
    Xdotool({"windowfocus", "--sync", WindowNamed(kErrorBox)});
    Xdotool({"key", "shift+Tab", "Return"});  // OK: end the program
    EXPECT_EQ(first_->Wait(30s), 0);
    // The tool started as the program ends runs on in the prefix: its report
    // comes before the prefix is ended.
    if (options.size() == 1) {
      EndWine();
      EXPECT_FALSE(fs::exists(report)) << "started without -Q";
    } else {
      ASSERT_TRUE(WaitFor([&] { return fs::exists(report); }, 30s)) << "the tool was not started with -Q";
      EXPECT_EQ(FileText(report), "ZUZIZEDI.EXE " + project + "\n" + WindowsPath(program) + "\n");
      EndWine();
    }
  }
}

}  // namespace
}  // namespace melotax::uitest
