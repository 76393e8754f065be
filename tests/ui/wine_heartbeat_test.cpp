// The code window's heartbeat under Wine with real keys against the board:
// the "System Error" box of a target that does not stop, the status line's
// key hints and the time an error stays on it, and the command and code
// windows following the task's keys.
#include <chrono>

#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

using Clock = std::chrono::steady_clock;

const std::string kSystemError = "System Error";
constexpr int kStop = 416;
// The key hints of the console windows and of the watch window (ASCII).
const std::string kConsoleHint = "1:File 2:NextWin";
const std::string kWatchHint = "1:Zoom 2:OptWin 3:All Can";
// "ターゲット実行中" (CP932): a command given while the target runs.
const std::string kTargetRunning = "\x83\x5e\x81\x5b\x83\x51\x83\x62\x83\x67\x8e\xc0\x8d\x73\x92\x86";
constexpr int kStatusNormal = 0, kStatusQuiet = 2;

class HeartbeatGui : public WineGui {
 protected:
  bool WaitForStatus(const std::string& start, int mode, std::chrono::milliseconds limit = 20s) {
    return WaitFor(
        [&] {
          const FrameDump f = Frame();
          return f.status.rfind(start, 0) == 0 && f.statusMode == mode;
        },
        limit);
  }
  bool StopEnabled() {
    const FrameDump f = Frame();
    const FrameDump::Button* stop = f.ButtonOf(kStop);
    return stop && stop->enabled;
  }
};

// A board that takes no notice of the break: Esc in a waited run asks the
// target to stop, the heartbeat's check finds it still running a second
// later and shows the message that the CPU is reset, alone with OK. After
// OK the target is reset, the command line comes back and answers.
TEST_F(HeartbeatGui, ATargetThatIgnoresTheBreakIsReportedInASystemErrorBoxAndTheSessionGoesOn) {
  UseOwnBoard({"--ignore-break"});
  StartWithSpin("hung-target");
  if (HasFatalFailure()) return;
  TypeLine("G,/W");
  ASSERT_TRUE(WaitFor([&] { return StopEnabled(); }, 20s)) << ReadFile(dump_.string() + ".frame");
  Xdotool({"key", "Escape"});
  ASSERT_TRUE(WaitForWindow(kSystemError)) << "no System Error box:\n" << ReadFile(dump_.string());
  Screenshot("hung-target-system-error");
  EXPECT_EQ(Frame().dialog, kSystemError);
  Xdotool({"windowfocus", "--sync", WindowNamed(kSystemError)});
  Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitFor([&] { return WindowNamed(kSystemError).empty(); }, 20s)) << "the box stayed";
  ASSERT_TRUE(WaitForPrompt()) << ReadFile(dump_.string());
  ClickInto(kCommandKind);
  TypeLine("DB A0001000");
  EXPECT_TRUE(WaitForScreen("A0001000  ")) << "no answer after the box:\n" << ReadFile(dump_.string());
  EXPECT_TRUE(WindowNamed(kSystemError).empty()) << "a second box";
}

// The status line shows the key hint of the window in front; the window-
// switch keys show theirs while held. An error shown there stays at least
// 50 ticks of 55 ms before the hint comes back.
TEST_F(HeartbeatGui, TheStatusLineShowsTheHintOfTheWindowInFrontAndAnErrorForFiftyTicks) {
  StartWithSpin("status-line");
  if (HasFatalFailure()) return;
  EXPECT_TRUE(WaitForStatus(kConsoleHint, kStatusNormal)) << ReadFile(dump_.string() + ".frame");
  ASSERT_TRUE(ActivateWithKeys("w", kWatchKind));
  EXPECT_TRUE(WaitForStatus(kWatchHint, kStatusNormal)) << ReadFile(dump_.string() + ".frame");
  Screenshot("status-line-watch-hint");
  ASSERT_TRUE(ActivateWithKeys("c", kCommandKind));
  EXPECT_TRUE(WaitForStatus(kConsoleHint, kStatusNormal)) << ReadFile(dump_.string() + ".frame");

  // A command while the target runs leaves the quiet "target running".
  TypeLine("SYSC OFF");
  ASSERT_TRUE(WaitForPrompt());
  TypeLine("G");
  ASSERT_TRUE(WaitFor([&] { return StopEnabled(); }, 20s)) << ReadFile(dump_.string() + ".frame");
  TypeLine("DB 80010000");
  ASSERT_TRUE(WaitForStatus(kTargetRunning, kStatusQuiet)) << ReadFile(dump_.string() + ".frame");
  const Clock::time_point shown = Clock::now();
  Screenshot("status-line-error");
  ASSERT_TRUE(WaitForStatus(kConsoleHint, kStatusNormal)) << ReadFile(dump_.string() + ".frame");
  // Timer ticks come no faster than 55 ms: fifty of them take this long at least.
  EXPECT_GE(Clock::now() - shown, std::chrono::milliseconds(50 * 55 - 100));
  Xdotool({"key", "Escape"});
}

// Home toggles where the task takes its keys: typed in the command window it
// brings the code window forward, typed there the command window.
TEST_F(HeartbeatGui, TheWindowsFollowTheTaskWhenAKeyMovesItsKeysBetweenCommandLineAndCode) {
  StartFirst();
  ASSERT_TRUE(WaitForActiveKind(kCommandKind));
  ClickInto(kCommandKind);
  ASSERT_TRUE(WaitForPrompt());
  Xdotool({"key", "Home"});
  EXPECT_TRUE(WaitForActiveKind(kCodeKind)) << "the code window did not come forward";
  Screenshot("focus-follows-code");
  Xdotool({"key", "Home"});
  EXPECT_TRUE(WaitForActiveKind(kCommandKind)) << "the command window did not come back";
  // The keys are the command line's again.
  TypeLine("DB A0001000");
  EXPECT_TRUE(WaitForScreen("A0001000  00 00 00 00")) << ReadFile(dump_.string());
}

}  // namespace
}  // namespace melotax::uitest
