// TD in the command task over an injected source of trace frames: the empty
// and switched-off trace, paging, frame numbers, ranges and both frame forms.
#include "debug/trace/trace_display.h"

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "access/trace_access.h"
#include "debug/install_paged_listings.h"
#include "debug/trace/trace_text_buffer.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"
#include "kernel/task/startup_options.h"
#include "tests/kernel/kernel_session.h"

namespace melotax {
namespace {

constexpr CommandCode kTdCode = CommandCode::TraceDisplay;

// Frames first..last; each dump frame carries frame % 7 + 1 nibbles of data
// bytes 0x12, 0x34, ...; in the instruction form, frame % 3 + 1 words.
class FakeTrace : public TraceFrameSource {
 public:
  bool Bounds(std::uint32_t& from, std::uint32_t& to) override {
    from = first;
    to = last;
    return recorded;
  }
  bool Frame(std::uint32_t number, TraceFrameRecord& record) override {
    if (!recorded || number < first || number > last || missing.count(number)) return false;
    record.frame = number;
    const bool instructions = (TraceDisplayFlags & TraceFormInstructions) != 0;
    record.data[0] = static_cast<std::uint8_t>(instructions ? number % 3 + 1 : number % 7 + 1);
    for (std::size_t i = 1; i < record.data.size(); ++i)
      record.data[i] = static_cast<std::uint8_t>(0x12 + 0x22 * (i - 1));
    if (instructions) {
      // addiu r2,r0,1 (0x24020001), little-endian in the frame.
      for (std::size_t w = 0; w < 3; ++w) {
        const std::uint8_t bytes[4] = {0x01, 0x00, 0x02, 0x24};
        for (std::size_t b = 0; b < 4; ++b) record.data[1 + 4 * w + b] = bytes[b];
      }
    }
    return true;
  }

  bool recorded = true;
  std::uint32_t first = 100;
  std::uint32_t last = 159;
  std::set<std::uint32_t> missing;
};

class TraceDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    SetTraceFrameSource(&trace_);
    HistoryFlags = 0;
    TraceDisplayFlags = 0;
    TargetLittleEndian = 1;
    SetCommandHandler(kTdCode, TraceDisplayCommand);
    // Errors reported outside the task by earlier tests wait as a deferred box.
    KeyEvent = {};
    ErrorFlag = 0;
    Hooks.LogChar = [this](char ch) { transcript_.push_back(ch); };
    session_.Start();
    pageLines_ = CmdRows - 3;
  }
  void TearDown() override {
    SetTraceFrameSource(nullptr);
    SetCommandHandler(kTdCode, UnsupportedCommand);
    HistoryFlags = 0;
    TraceDisplayFlags = 0;
  }

  // What the console printed for the typed lines.
  std::string Type(const std::string& keys) {
    const std::size_t from = transcript_.size();
    session_.Type(keys);
    return transcript_.substr(from);
  }

  // The frame numbers of the dump lines in the text, in order.
  static std::vector<int> Frames(const std::string& text) {
    // A dump line: the frame number right-aligned in seven places, two
    // blanks, the count in two digits and a blank.
    std::vector<int> frames;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.size() < 13 || line.compare(7, 2, "  ") != 0 || line[11] != ' ' || !std::isdigit(line[9] & 0xFF) ||
          !std::isdigit(line[10] & 0xFF) || line.find_first_not_of(' ') >= 7)
        continue;
      frames.push_back(std::stoi(line.substr(0, 7)));
    }
    return frames;
  }
  static std::vector<int> Range(int from, int to) {
    std::vector<int> frames;
    for (int f = from; f <= to; ++f) frames.push_back(f);
    return frames;
  }

  FakeTrace trace_;
  std::string transcript_;
  KernelSession session_;
  int pageLines_ = 0;
};

TEST_F(TraceDisplay, WithoutFramesSaysSoTwice) {
  trace_.recorded = false;
  EXPECT_EQ(Type("TD\n"),
            "TD\n No Trace Data\n\x83g\x83\x8c\x81[\x83X\x83"
            "f\x81[\x83^\x82\xaa\x82\xa0\x82\xe8\x82\xdc\x82\xb9\x82\xf1\n>");
}

TEST_F(TraceDisplay, SwitchedOffIsAnUnsupportedCommand) {
  HistoryFlags = HistoryTraceOff;
  const std::string out = Type("TD\n");
  EXPECT_EQ(out.find("No Trace Data"), std::string::npos) << out;
  EXPECT_NE(out.find("\x83R\x83}\x83\x93\x83h \x83G\x83\x89\x81["), std::string::npos) << out;  // message 34
}

TEST_F(TraceDisplay, ShowsTheRangeAndPagesOnWithEnter) {
  const std::string opened = Type("TD\n");
  EXPECT_NE(opened.find("\n Trace Data  = 100 to 159\n*"), std::string::npos) << opened;
  const std::string first = Type("\n");
  EXPECT_NE(first.find("\n  Cycle Cnt 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"), std::string::npos) << first;
  EXPECT_EQ(Frames(first), Range(100, 100 + pageLines_ - 1));
  EXPECT_EQ(Frames(Type("\n")), Range(100 + pageLines_, 100 + 2 * pageLines_ - 1));
  // The dump line: frame, nibble count, (count + 1) / 2 bytes with their nibbles swapped.
  EXPECT_NE(first.find("\n    103  06 21 43 65 \n"), std::string::npos) << first;
  EXPECT_EQ(Type("Q\n"), "Q\n>");
}

TEST_F(TraceDisplay, FrameNumbersAndTheEndsOfTheTrace) {
  Type("TD\n");
  EXPECT_EQ(Frames(Type("N 130\n")), Range(130, 130 + pageLines_ - 1));
  for (const char* outside : {"N 99\n", "N 160\n", "N\n"}) {
    const std::string out = Type(outside);
    EXPECT_TRUE(Frames(out).empty()) << outside;
    EXPECT_NE(out.find("\x83\x41\x83h\x83\x8c\x83X\x8ew\x92\xe8\x82\xaa\x8c\xeb\x82\xe8\x82\xc5\x82\xb7"),
              std::string::npos)
        << outside << out;  // message 0
  }
  EXPECT_EQ(Frames(Type("B\n")), Range(100, 100 + pageLines_ - 1));
  EXPECT_EQ(Frames(Type("-B\n")), Range(160 - pageLines_, 159));  // the last page ends with the last frame
  EXPECT_EQ(Frames(Type("N 150\n")), Range(150, 159));            // a page ends with the trace
  Type(".\n");
}

TEST_F(TraceDisplay, PagesForwardAndBack) {
  const int height = CmdRows;
  Type("TD\n");
  Type("\n");  // frames 100.. shown, the cursor after them
  const int after = 100 + pageLines_;
  EXPECT_EQ(Frames(Type("P\n")), Range(after, after + pageLines_ - 1));
  const int next = after + pageLines_;
  const int twoOn = next + height;  // P 2 skips one page of the pane's height
  EXPECT_EQ(Frames(Type("P 2\n")).front(), std::min(twoOn, 158));
  EXPECT_EQ(Frames(Type("-P 5\n")).front(), 100);  // far back stops at the first frame
  Type("N 140\n");                                 // shown to the end of the trace
  EXPECT_EQ(Frames(Type("-\n")).front(), std::max(100, std::min(140 + pageLines_, 160) - 2 * height));
  EXPECT_EQ(Frames(Type("P 9\n")).front(), 158);  // far forward: one before the last frame
  Type("Q\n");
}

TEST_F(TraceDisplay, RangesListFramesInEitherForm) {
  Type("TD\n");
  EXPECT_EQ(Frames(Type("D 105,107\n")), Range(105, 107));
  for (const char* bad : {"D 107,105\n", "D 99,101\n", "D 150,170\n"}) {
    const std::string out = Type(bad);
    EXPECT_TRUE(Frames(out).empty()) << bad;
    EXPECT_NE(out.find("\x83\x41\x83h\x83\x8c\x83X"), std::string::npos) << bad << out;  // message 0
  }
  EXPECT_EQ(Frames(Type("D 157\n")), Range(157, 159));  // to the last frame
  const std::string listed = Type("L 110,111\n");
  EXPECT_NE(listed.find("\n  Cycle Address  Stat  EXT  Data/Code Instruction"), std::string::npos) << listed;
  // Frame 110 holds 110 % 3 + 1 = 3 words, 111 one.
  EXPECT_NE(listed.find("\n    110  24020001  ADDIU"), std::string::npos) << listed;
  std::size_t lines = 0;
  for (std::size_t at = listed.find("24020001"); at != std::string::npos; at = listed.find("24020001", at + 1)) ++lines;
  EXPECT_EQ(lines, 4u);
  EXPECT_TRUE(Frames(Type("U\n")).empty());  // only switches the form
  const std::string unknown = Type("Z\n");
  EXPECT_NE(unknown.find("\x83R\x83}\x83\x93\x83h \x83G\x83\x89\x81["), std::string::npos) << unknown;  // message 34
  Type("Q\n");
}

TEST_F(TraceDisplay, LineDownAtTheEndOfThePaneShowsTheNextFrame) {
  const KeyActionHooks savedKeyHooks = KeyHooks;
  InstallPagedListings();
  Type("TD\n");
  Type("N 120\n");
  const std::size_t from = transcript_.size();
  session_.Key(0, CoreLineDown);
  EXPECT_EQ(Frames(transcript_.substr(from)), Range(120 + pageLines_, 120 + pageLines_));
  Type("Q\n");
  KeyHooks = savedKeyHooks;
}

TEST_F(TraceDisplay, AMissingFrameEndsThePage) {
  trace_.missing = {120};
  Type("TD\n");
  EXPECT_EQ(Frames(Type("N 118\n")), Range(118, 119));
  Type("Q\n");
}

TEST_F(TraceDisplay, InstructionWordsFollowTheTargetByteOrder) {
  TargetLittleEndian = 0;
  Type("TD\n");
  const std::string listed = Type("L 111,111\n");
  EXPECT_NE(listed.find("\n    111  01000224  "), std::string::npos) << listed;
  Type("Q\n");
}

// The history window's reading of the trace through the text buffer, on the
// window side.
class TraceTextBuffer : public TraceDisplay {
 protected:
  static constexpr std::uint16_t kUnread = 0xFFFF;
  static constexpr std::uint16_t kGuard = 0xABCD;

  void SetUp() override {
    TraceDisplay::SetUp();
    ASSERT_EQ(PrepareTraceRead(request_), 59 + 64);
    // The table of the frames 100 to 159, between two guard cells.
    cells_.assign(static_cast<std::size_t>(request_.entries) + 3, kUnread);
    cells_.front() = cells_.back() = kGuard;
    request_.lineCounts = &cells_[1];
  }
  void TearDown() override {
    EXPECT_EQ(cells_.front(), kGuard);
    EXPECT_EQ(cells_.back(), kGuard);
    TraceDisplay::TearDown();
  }

  std::uint16_t Count(std::size_t index) const { return cells_[index + 1]; }
  std::string FirstLine() const { return request_.text.data(); }

  TextBufferRequest request_;
  std::vector<std::uint16_t> cells_;
};

TEST_F(TraceTextBuffer, TheRangeGivesTheBaseTheLastFrameAndTheLinesToReserve) {
  EXPECT_EQ(request_.baseFrame, 100);
  EXPECT_EQ(request_.lastFrame, 159);
  EXPECT_EQ(request_.entries, 59);
}

TEST_F(TraceTextBuffer, AFrameGoesIntoTheTextAreaAndItsLineCountIntoTheTable) {
  request_.index = 3;
  FillTextBuffer(request_);
  EXPECT_EQ(request_.index, 3);
  EXPECT_EQ(request_.lines, 1);
  EXPECT_EQ(Count(3), 1);
  EXPECT_EQ(Count(2), kUnread);
  EXPECT_EQ(FirstLine(), "    103  06 21 43 65 ");
  EXPECT_EQ(TraceCursor.next, 103u);
}

TEST_F(TraceTextBuffer, ReadingBackwardsPassesUnrecordedFramesWithoutLines) {
  trace_.missing = {105, 106};
  request_.flags = TraceSearchBackward;
  request_.index = 6;
  FillTextBuffer(request_);
  EXPECT_EQ(request_.index, 4);
  EXPECT_EQ(Count(4), 1);
  EXPECT_EQ(Count(5), 0);
  EXPECT_EQ(Count(6), 0);
  EXPECT_EQ(Count(7), kUnread);
  EXPECT_EQ(FirstLine(), "    104  07 21 43 65 87 ");
}

TEST_F(TraceTextBuffer, ReadingForwardsStopsAtAnUnrecordedFrame) {
  trace_.missing = {105};
  request_.index = 5;
  FillTextBuffer(request_);
  EXPECT_EQ(request_.index, -1);
  EXPECT_EQ(Count(5), kUnread);
}

TEST_F(TraceTextBuffer, WalksOverTheWholeTableEitherWayStayInsideIt) {
  for (std::int32_t index = 0; index <= request_.entries; ++index) {
    request_.index = index;
    FillTextBuffer(request_);
    EXPECT_EQ(request_.index, index);
  }
  // Backwards from the first frames, which were not recorded: the end.
  trace_.missing = {100, 101};
  request_.flags = TraceSearchBackward;
  request_.index = 1;
  FillTextBuffer(request_);
  EXPECT_EQ(request_.index, -1);
  EXPECT_EQ(Count(0), 1) << "read before";
}

TEST_F(TraceTextBuffer, WithoutATableTheHeaderIsPrinted) {
  request_.lineCounts = nullptr;
  FillTextBuffer(request_);
  EXPECT_EQ(request_.lines, 2);
  EXPECT_EQ(FirstLine(), "  Cycle Cnt 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F");
  EXPECT_EQ(std::string(request_.text.data() + FirstLine().size() + 1), std::string(60, '-'));
}

TEST_F(TraceTextBuffer, NothingToReadWhileTheTraceIsOffOrTheTargetRuns) {
  request_.flags = HistoryTraceOff;
  EXPECT_EQ(PrepareTraceRead(request_), 1);
  EXPECT_EQ(request_.entries, 0);

  request_.flags = 0;
  ErrorWord = 0;
  HistoryRefresh = 0;
  TargetRunState = 1;
  EXPECT_EQ(PrepareTraceRead(request_), 1);
  EXPECT_EQ(ErrorWord, EncodeErrorWord(730 - 720, ErrorKind::Hint));
  EXPECT_EQ(HistoryRefresh, 2);
  ErrorWord = 0;
  EXPECT_EQ(PrepareTraceRead(request_), 1);
  EXPECT_EQ(ErrorWord, 0) << "the notice comes once a refresh";
  TargetRunState = 0;
  HistoryRefresh = 0;
  EXPECT_EQ(PrepareTraceRead(request_), 59 + 64);
}

}  // namespace
}  // namespace melotax
