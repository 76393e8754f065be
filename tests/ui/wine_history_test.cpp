// The trace-history window under Wine against the board, whose link holds
// no trace frames: brought back with its key, switched between its forms,
// its menu following the target, the recording stopped and restarted while
// the target runs, and the refresh after the run.
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "resources/resource_ids.h"
#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

constexpr int kHistoryKind = 8;
// The window bar's button that brings the history window forward.
constexpr int kHistoryWindowCommand = 539;
// The instruction form's header, and the dump form's.
constexpr char kInstructionHeader[] = "  Cycle Address  Stat  EXT  Data/Code Instruction";
constexpr char kDumpHeader[] = "  Cycle Cnt 00 01";
// The jump dialog's caption.
constexpr char kJumpCaption[] = "ﾌﾚｰﾑ番号へｼﾞｬﾝﾌﾟ";
// "ヒストリトレースサンプル中です": the trace records while the target runs.
const std::string kSampling =
    "\x83\x71\x83\x58\x83\x67\x83\x8a\x83\x67\x83\x8c\x81\x5b\x83\x58\x83\x54\x83\x93\x83\x76\x83\x8b\x92\x86\x82"
    "\xc5\x82\xb7";

class WineHistory : public WineGui {
 protected:
  // The trace history starts switched off, its window minimised and hidden;
  // its window key, Ctrl+Alt+H, brings it back.
  void OpenHistory() {
    ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kHistoryKind).iconic; }, 20s))
        << "the history window is not out of sight\n"
        << ReadFile(dump_.string() + ".windows");
    ASSERT_TRUE(ActivateWithKeys("h", kHistoryKind)) << "the history window did not come forward";
    ASSERT_TRUE(WaitFor([&] { return WindowOfKind(kHistoryKind).rows > 0; }, 20s))
        << "no history window\n"
        << ReadFile(dump_.string() + ".windows");
  }
  std::string Rows() {
    std::string text;
    for (const std::string& line : WindowOfKind(kHistoryKind).lines) text += line + "\n";
    return text;
  }
  // A window with this caption shows. Its X name property carries the
  // caption only in the UTF-8 form, which xdotool's search does not match.
  bool Showing(const std::string& caption) {
    std::istringstream ids(Xdotool({"search", "--onlyvisible", "--name", "."}));
    for (std::string id; std::getline(ids, id);)
      if (Xdotool({"getwindowname", id}) == caption + "\n") return true;
    return false;
  }
  enum ButtonState { kNoButton, kGreyed, kEnabled };
  ButtonState HistoryButton() {
    const FrameDump f = Frame();
    const FrameDump::Button* b = f.ButtonOf(kHistoryWindowCommand);
    return !b ? kNoButton : b->enabled ? kEnabled : kGreyed;
  }
  bool ButtonEnabledNow(int command) {
    const FrameDump f = Frame();
    const FrameDump::Button* b = f.ButtonOf(command);
    return b && b->enabled;
  }
  // The window's menu (the fifth pop-up from the File menu while the window
  // is active) opened with the keys: each item enabled or greyed as given.
  void ExpectMenu(const std::string& when, std::initializer_list<std::pair<int, bool>> items) {
    Xdotool({"key", "alt+f"});
    for (int i = 0; i < 5; ++i) Xdotool({"key", "Right"});
    for (const auto& [command, enabled] : items)
      EXPECT_TRUE(WaitFor(
          [&] {
            const FrameDump f = Frame();
            const FrameDump::MenuItem* item = f.MenuItemOf(command);
            return item && item->enabled == enabled;
          },
          20s))
          << when << ": item " << command << (enabled ? " greyed" : " enabled") << "\n"
          << ReadFile(dump_.string() + ".frame");
    Xdotool({"key", "Escape", "Escape"});
    EXPECT_TRUE(WaitFor([&] { return Frame().menu.empty(); }, 20s)) << when << ": the menu stays open";
  }
};

// The link has no trace memory and the trace history starts switched off:
// the window, brought back with its key, shows its header and no lines, and
// the jump is not offered; switching the form reads the (empty) trace.
TEST_F(WineHistory, WithoutTraceMemoryOnlyTheHeaderShows) {
  StartFirst();
  if (HasFatalFailure()) return;
  // The window bar's history button is greyed while the trace history is off.
  EXPECT_TRUE(WaitFor([&] { return HistoryButton() == kGreyed; }, 10s)) << ReadFile(dump_.string() + ".frame");
  OpenHistory();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitForWindowRow(kHistoryKind, kInstructionHeader)) << Rows();
  const WindowDump w = WindowOfKind(kHistoryKind);
  EXPECT_EQ(w.RowOf(kInstructionHeader), 0) << Rows();
  for (size_t row = 1; row < w.lines.size(); ++row) EXPECT_EQ(w.lines[row], "") << Rows();
  Xdotool({"key", "F6"});
  Xdotool({"key", "F3"});
  EXPECT_TRUE(WaitForWindowRow(kHistoryKind, kDumpHeader)) << Rows();
  const WindowDump dump = WindowOfKind(kHistoryKind);
  for (size_t row = 1; row < dump.lines.size(); ++row) EXPECT_EQ(dump.lines[row], "") << Rows();
  EXPECT_TRUE(WindowNamed(kJumpCaption).empty()) << "no jump without lines";
  // The switch turned the trace history on.
  EXPECT_TRUE(WaitFor([&] { return HistoryButton() == kEnabled; }, 10s)) << ReadFile(dump_.string() + ".frame");
}

// Against the board with spin running freely: the trace records, so the
// window shows the sampling message alone and its menu offers the stop of
// the recording, not the set-ups; F7 stops the recording (the trace can be
// read, and the link holds no frames: the header alone) and starts it again;
// the stop of the target brings the refresh that reads the trace.
TEST_F(WineHistory, WhileSpinRunsTheRecordingIsStoppedAndRestartedAndTheStopRefreshesTheWindow) {
  StartWithSpin("history-spin");
  if (HasFatalFailure()) return;
  // Without system calls a go runs freely and the prompt comes back.
  TypeLine("SYSC OFF");
  OpenHistory();
  if (HasFatalFailure()) return;
  // The form switch turns the trace history on.
  Xdotool({"key", "F3"});
  ASSERT_TRUE(WaitForWindowRow(kHistoryKind, kDumpHeader)) << Rows();
  ExpectMenu("stopped", {{CM_HISTDISPLAY, true},
                         {CM_HISTJUMP, false},
                         {CM_HISTSTOPGO, false},
                         {CM_EVENTSETUP, true},
                         {CM_TRACEMODESETUP, true}});

  ClickInto(kCommandKind);
  TypeLine("G");
  ASSERT_TRUE(WaitFor([&] { return ButtonEnabledNow(CM_STOP); }, 20s)) << ReadFile(dump_.string() + ".frame");
  ASSERT_TRUE(ActivateWithKeys("h", kHistoryKind)) << "the history window did not come forward";
  Xdotool({"key", "F3"});
  ASSERT_TRUE(WaitForWindowRow(kHistoryKind, kSampling)) << Rows();
  EXPECT_EQ(WindowOfKind(kHistoryKind).RowOf(kSampling), 0) << Rows();
  ExpectMenu("running", {{CM_HISTSTOPGO, true}, {CM_EVENTSETUP, false}, {CM_TRACEMODESETUP, false}});

  Xdotool({"key", "F7"});
  ASSERT_TRUE(WaitForWindowRow(kHistoryKind, kInstructionHeader)) << Rows();
  EXPECT_EQ(WindowOfKind(kHistoryKind).RowOf(kSampling), -1) << Rows();
  Xdotool({"key", "F7"});
  ASSERT_TRUE(WaitForWindowRow(kHistoryKind, kSampling)) << Rows();
  Screenshot("history-sampling");

  const FrameDump f = Frame();
  const FrameDump::Button* stop = f.ButtonOf(CM_STOP);
  ASSERT_NE(stop, nullptr) << ReadFile(dump_.string() + ".frame");
  Click(stop->x, stop->y);
  ASSERT_TRUE(WaitFor([&] { return !ButtonEnabledNow(CM_STOP); }, 20s)) << ReadFile(dump_.string() + ".frame");
  EXPECT_TRUE(WaitForWindowRow(kHistoryKind, kInstructionHeader)) << Rows();
  EXPECT_EQ(WindowOfKind(kHistoryKind).RowOf(kSampling), -1) << Rows();
}

}  // namespace
}  // namespace melotax::uitest
