// The trace-history window under Wine: with the link's empty trace memory,
// and in the test build with made-up frames, paged with the keys, switched
// between the two forms and moved by its jump dialog.
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/wine_gui_fixture.h"

namespace melotax::uitest {
namespace {

const std::string kTraceFramesExe = MELOTAX_TRACE_FRAMES_EXE;
constexpr int kHistoryKind = 8;
// The window bar's button that brings the history window forward.
constexpr int kHistoryWindowCommand = 539;
// The instruction form's header, and the dump form's.
constexpr char kInstructionHeader[] = "  Cycle Address  Stat  EXT  Data/Code Instruction";
constexpr char kDumpHeader[] = "  Cycle Cnt 00 01";
// The jump dialog's caption.
constexpr char kJumpCaption[] = "ﾌﾚｰﾑ番号へｼﾞｬﾝﾌﾟ";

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
  // The frame number each list row (under the header) begins with.
  std::vector<int> FramesShown() {
    std::vector<int> frames;
    const WindowDump w = WindowOfKind(kHistoryKind);
    for (size_t row = 1; row < w.lines.size(); ++row)
      if (w.lines[row].size() >= 7) frames.push_back(std::stoi(w.lines[row].substr(0, 7)));
    return frames;
  }
  int TopFrame() {
    const std::vector<int> frames = FramesShown();
    return frames.empty() ? -1 : frames.front();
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
  bool WaitForTop(int frame) {
    return WaitFor([&] { return TopFrame() == frame; }, 10s);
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

// Frames 1000 to 1299, each printing frame % 3 + 1 instruction lines. The
// trace history starts off: nothing is read until the form is switched;
// then the dump form shows one line a frame, the instruction form its
// lines, the pages follow each other both ways, the jump dialog moves to a
// frame, and the end of the trace is the last page.
TEST_F(WineHistory, InjectedFramesArePagedBothWays) {
  if (!fs::exists(kTraceFramesExe)) GTEST_SKIP() << "no test build (" << kTraceFramesExe << ")";
  StartCopyIn(DemoFolder("history-frames"), {"MELOTAX_TEST_TRACE_FRAMES=1000,1299"}, kTraceFramesExe);
  if (HasFatalFailure()) return;
  OpenHistory();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(WaitForWindowRow(kHistoryKind, kInstructionHeader)) << Rows();
  EXPECT_TRUE(FramesShown().empty()) << Rows();

  // The dump form: a line for each frame.
  Xdotool({"key", "F3"});
  ASSERT_TRUE(WaitForWindowRow(kHistoryKind, kDumpHeader)) << Rows();
  ASSERT_TRUE(WaitForTop(1000)) << Rows();
  const std::vector<int> dump = FramesShown();
  ASSERT_GE(dump.size(), 3u) << Rows();
  EXPECT_EQ(std::vector<int>(dump.begin(), dump.begin() + 3), std::vector<int>({1000, 1001, 1002})) << Rows();

  // The instruction form, paged.
  Xdotool({"key", "F3"});
  ASSERT_TRUE(WaitForWindowRow(kHistoryKind, kInstructionHeader)) << Rows();
  ASSERT_TRUE(WaitForTop(1000)) << Rows();
  const std::vector<int> first = FramesShown();
  ASSERT_GE(first.size(), 4u) << Rows();
  // Frame 1000 prints two lines, 1001 three.
  EXPECT_EQ(std::vector<int>(first.begin(), first.begin() + 4), std::vector<int>({1000, 1000, 1001, 1001})) << Rows();

  Xdotool({"key", "Next"});
  ASSERT_TRUE(WaitFor([&] { return TopFrame() > 1000; }, 10s)) << Rows();
  const int second = TopFrame();
  // The new page starts after the last line of the old one.
  EXPECT_GE(second, first.back()) << Rows();
  Xdotool({"key", "Next"});
  ASSERT_TRUE(WaitFor([&] { return TopFrame() > second; }, 10s)) << Rows();
  Xdotool({"key", "Prior"});
  EXPECT_TRUE(WaitForTop(second)) << Rows();
  Xdotool({"key", "Prior"});
  EXPECT_TRUE(WaitForTop(1000)) << Rows();
  EXPECT_EQ(FramesShown(), first) << Rows();

  // The jump: an empty text keeps the dialog open; the number is decimal
  // (read in hex, 1250 would lie past the end).
  Xdotool({"key", "F6"});
  ASSERT_TRUE(WaitFor([&] { return Showing(kJumpCaption); }, 20s))
      << "no jump dialog; see " << Screenshot("history-no-jump");
  Xdotool({"key", "Return"});
  Xdotool({"type", "--delay", "20", "1250"});
  EXPECT_TRUE(Showing(kJumpCaption)) << "an empty text closed the dialog";
  Xdotool({"key", "Return"});
  EXPECT_TRUE(WaitForTop(1250)) << Rows();
  Screenshot("history-jump");

  // The end: Ctrl+Q Ctrl+C.
  Xdotool({"key", "ctrl+q", "ctrl+c"});
  EXPECT_TRUE(WaitFor([&] { return !FramesShown().empty() && FramesShown().back() == 1299; }, 10s)) << Rows();
}

}  // namespace
}  // namespace melotax::uitest
