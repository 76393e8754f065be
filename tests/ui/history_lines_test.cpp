// The trace-history window's lines over injected frames, read through the
// real text buffer and trace printer: where each row's line lies, paging
// both ways, a trace shorter than the window, and the first frame's lines.
#include "ui/windows/history_lines.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/trace_access.h"
#include "debug/run/run_control.h"
#include "debug/trace/trace_display.h"
#include "kernel/services/string_table.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"

namespace melotax::ui {
namespace {

constexpr std::uint16_t kDumpForm = 1;
constexpr std::uint16_t kInstructionForm = 2;

// Frames first..last; in the instruction form frame f carries f % 3 + 1
// words (so as many lines), in the dump form one line each.
class Frames : public TraceFrameSource {
 public:
  bool Bounds(std::uint32_t& from, std::uint32_t& to) override {
    from = first;
    to = last;
    return true;
  }
  bool Frame(std::uint32_t number, TraceFrameRecord& record) override {
    if (number < first || number > last) return false;
    record.frame = number;
    record.data[0] = static_cast<std::uint8_t>(number % 3 + 1);
    return true;
  }
  std::uint32_t first = 1000;
  std::uint32_t last = 1099;
};

// A window of `rows` rows, one of them the header.
class Window : public ListPosition, public HistoryLines {
 public:
  explicit Window(int rows) : rows_(rows) {}

  // What each list row shows: "frame/line" taken from the printed text.
  std::vector<std::string> Rows() {
    std::vector<std::string> shown;
    for (int row = 1; row < rows_ && TopLine + static_cast<std::uint32_t>(row) < LineCount; ++row) {
      std::string text;
      if (HistoryLine(row, static_cast<int>(TopLine) + row, text) == kHistoryNoLine) return Rows();
      shown.push_back(text);
    }
    return shown;
  }
  std::string Header() {
    std::string text;
    HistoryLine(0, static_cast<int>(TopLine), text);
    return text;
  }

  int baseResets = 0;
  bool scrollBarHidden = false;
  bool scrolledToEnd = false;
  // The run control's refresh request is being served.
  bool servingRefresh = false;

 protected:
  ListPosition& Position() override { return *this; }
  ListGrid Grid() const override { return {rows_, 1}; }
  bool Minimised() const override { return false; }
  void BaseReset(int) override {
    ++baseResets;
    RestoreAfterChange(Grid());
  }
  void HideScrollBar() override { scrollBarHidden = true; }
  void ShowScrolledToEnd() override { scrolledToEnd = true; }
  void RepaintAll() override {}
  bool ServingRefresh() const override { return servingRefresh; }

 private:
  int rows_;
};

class HistoryLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTraceFrameSource(&frames_);
    HistoryFlags = 0;
  }
  void TearDown() override { SetTraceFrameSource(nullptr); }
  // A window of the form, reset as at its first showing.
  std::unique_ptr<Window> Open(int rows, std::uint16_t form) {
    auto w = std::make_unique<Window>(rows);
    TraceDisplayFlags = form;
    w->Request.flags = form;
    w->ResetHistory(kHistoryRebuild);
    return w;
  }
  // The frame number a printed line begins with.
  static int FrameOf(const std::string& line) { return std::stoi(line.substr(0, 7)); }
  static std::vector<int> FramesOf(const std::vector<std::string>& lines) {
    std::vector<int> frames;
    for (const std::string& line : lines) frames.push_back(FrameOf(line));
    return frames;
  }
  // Frame numbers of consecutive instruction lines from frame f's line k.
  std::vector<int> InstructionLines(int f, int k, int n) {
    std::vector<int> frames;
    for (; static_cast<int>(frames.size()) < n; ++f, k = 0)
      for (int line = k; line < f % 3 + 1 && static_cast<int>(frames.size()) < n; ++line) frames.push_back(f);
    return frames;
  }

  Frames frames_;
};

TEST_F(HistoryLinesTest, DumpRowsArePagedForwardAndBack) {
  auto w = Open(11, kDumpForm);
  EXPECT_EQ(w->LineCount, 100u + 63u) << "the frame count + 64";
  EXPECT_EQ(w->Header().rfind("  Cycle Cnt 00", 0), 0u) << w->Header();
  EXPECT_EQ(FramesOf(w->Rows()), std::vector<int>({1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009}));
  w->ResetHistory(w->HistoryPageDown());
  EXPECT_EQ(FramesOf(w->Rows()).front(), 1010);
  w->ResetHistory(w->HistoryPageUp());
  EXPECT_EQ(FramesOf(w->Rows()).front(), 1000);
  EXPECT_EQ(w->HistoryPageUp(), 0) << "nothing above the first line";
}

TEST_F(HistoryLinesTest, InstructionRowsFollowTheFramesLineCounts) {
  auto w = Open(11, kInstructionForm);
  EXPECT_EQ(FramesOf(w->Rows()), InstructionLines(1000, 0, 10));
  w->ResetHistory(w->HistoryPageDown());
  // Frames 1000.. print 2, 3, 1, 2, 3, ... lines: ten lines end inside frame 1004.
  EXPECT_EQ(w->TopLine, 4u);
  EXPECT_EQ(w->TopFrameLine, 2);
  EXPECT_EQ(FramesOf(w->Rows()), InstructionLines(1004, 2, 10));
}

TEST_F(HistoryLinesTest, ScrollingUpFromFrameOneShowsTheLastLineOfFrameZero) {
  auto w = Open(11, kInstructionForm);
  w->ResetHistory(w->HistoryPageDown());
  while (w->TopLine != 1 || w->TopFrameLine != 0) ASSERT_TRUE(w->RetreatTop());
  ASSERT_TRUE(w->RetreatTop());
  EXPECT_EQ(w->TopLine, 0u);
  EXPECT_EQ(w->TopFrameLine, 1) << "frame 1000 prints two lines";
  EXPECT_EQ(FramesOf(w->Rows()), InstructionLines(1000, 1, 10));
}

TEST_F(HistoryLinesTest, PageDownNearTheEndShowsTheLastPageWithTheCursorOnTheLastRow) {
  auto w = Open(11, kDumpForm);
  for (int i = 0; i < 9; ++i) w->ResetHistory(w->HistoryPageDown());
  EXPECT_EQ(FramesOf(w->Rows()).front(), 1090);
  w->ResetHistory(w->HistoryPageDown());
  EXPECT_EQ(FramesOf(w->Rows()), std::vector<int>({1090, 1091, 1092, 1093, 1094, 1095, 1096, 1097, 1098, 1099}));
  EXPECT_EQ(w->ListCursorRow, 10);
  EXPECT_TRUE(w->AtLastPage());
  EXPECT_FALSE(w->AdvanceTop()) << "the last line is in view";
}

TEST_F(HistoryLinesTest, ATraceShorterThanTheWindowShowsAllItsLinesWithoutScrollBar) {
  frames_.last = 1004;
  auto w = Open(20, kInstructionForm);
  // 2 + 3 + 1 + 2 + 3 lines and the header.
  EXPECT_EQ(w->LineCount, 12u);
  EXPECT_TRUE(w->scrollBarHidden);
  EXPECT_EQ(FramesOf(w->Rows()), InstructionLines(1000, 0, 11));
}

TEST_F(HistoryLinesTest, TheEndOfTheTraceIsReachedFromAnywhere) {
  auto w = Open(11, kInstructionForm);
  w->ResetHistory(kHistoryToEnd);
  const std::vector<int> shown = FramesOf(w->Rows());
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown.back(), 1099);
  EXPECT_TRUE(w->scrolledToEnd);
}

TEST_F(HistoryLinesTest, AJumpOutsideTheTraceShowsTheLastPage) {
  auto w = Open(11, kDumpForm);
  ASSERT_TRUE(w->JumpToFrame(1050));
  EXPECT_EQ(FramesOf(w->Rows()).front(), 1050);
  for (int outside : {999, 1100}) {
    w = Open(11, kDumpForm);
    EXPECT_FALSE(w->JumpToFrame(outside)) << outside;
    EXPECT_EQ(FramesOf(w->Rows()).back(), 1099) << outside;
  }
}

TEST_F(HistoryLinesTest, WithoutFramesTheWindowHasNoLines) {
  SetTraceFrameSource(nullptr);
  auto w = Open(11, kDumpForm);
  EXPECT_EQ(w->LineCount, 1u);
  std::string text;
  EXPECT_EQ(w->HistoryLine(1, static_cast<int>(w->TopLine) + 1, text), kHistoryEmpty);
  EXPECT_EQ(text, "");
}

// While the target runs and the trace records, the trace cannot be read:
// the window shows the sampling message alone and asks for a refresh, which
// a stop turns due; the refresh then reads the frames.
TEST_F(HistoryLinesTest, WhileTheTraceRecordsOnlyTheSamplingMessageShowsAndARefreshFollows) {
  auto w = Open(11, kDumpForm);
  const std::uint16_t savedState = TargetRunState;
  TargetRunState = RunStateRunning;
  HistoryRefresh = 0;
  w->ResetHistory(kHistoryKeep);
  EXPECT_EQ(w->LineCount, 1u);
  EXPECT_EQ(HistoryRefresh, HistoryRefreshPending);
  EXPECT_EQ(w->Header(), std::string(StringText(729)));
  std::string text = "x";
  EXPECT_EQ(w->HistoryLine(1, static_cast<int>(w->TopLine) + 1, text), kHistoryNormal);
  EXPECT_EQ(text, "");
  TargetRunState = savedState;
  HistoryRefresh = 0;
  // The refresh request, served while the window has no lines, reads the
  // trace again.
  w->servingRefresh = true;
  w->ResetHistory(kHistoryKeep);
  const std::vector<int> shown = FramesOf(w->Rows());
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), 1000);
}

}  // namespace
}  // namespace melotax::ui
