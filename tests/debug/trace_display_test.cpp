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
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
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

}  // namespace
}  // namespace melotax
