/*
 * Drives StatusLinePass, which returns a text and colour only when the status line has something
 * new to show. An error waiting in ErrorWord is taken at once, even without a timer tick, and
 * holds the line for its own time. A hint has to wait a few ticks first. The passes share the
 * global countdown and status words, so the fixture clears them and TicksUntilShown counts ticks
 * until the next text.
 */
#include "kernel/services/status_line.h"

#include <cstring>
#include <string>

#include "tests/kernel/service_test_support.h"

namespace melotax {
namespace {

constexpr std::uint16_t kCommandHint = kHintAsked | 10;
// The kHintAsked bit keeps hint number 0 apart from no hint at all.
constexpr std::uint16_t kWatchHint = kHintAsked | 0;
constexpr std::uint16_t kSwitchHint = kHintAsked | kSwitchKeysHint;

class StatusLineTest : public ServiceTest {
 protected:
  void SetUp() override {
    ServiceTest::SetUp();
    // The base SetUp leaves these globals alone, and a countdown left running would shift the tick
    // counts.
    StatusCountdown = 0;
    StatusShown = LastStatus = PendingStatus = 0;
  }
  // Timer ticks until the status line shows something new; -1 when nothing
  // within `limit` ticks.
  int TicksUntilShown(int limit, bool switchKeysHeld = false) {
    for (int tick = 1; tick <= limit; ++tick) {
      if (auto shown = StatusLinePass(true, hint_, kCommandHint, switchKeysHeld)) {
        shown_ = *shown;
        return tick;
      }
    }
    return -1;
  }
  static std::string Hint(std::uint16_t hint) { return std::string(StringText(700 + (hint & kHintLowBits))); }

  // Passed to each pass by reference, because a pass may replace the hint.
  std::uint16_t hint_ = 0;
  StatusLineText shown_;
};

TEST_F(StatusLineTest, NoHintAskedShowsNothing) { EXPECT_EQ(TicksUntilShown(100), -1); }

TEST_F(StatusLineTest, AHintShowsTwoTicksAfterItWasAskedAndOnlyOnTimerTicks) {
  hint_ = kCommandHint;
  // Passes without a tick do not shorten the wait: the hint still needs three ticks afterwards.
  for (int pass = 0; pass < 10; ++pass) EXPECT_FALSE(StatusLinePass(false, hint_, kCommandHint, false));
  EXPECT_EQ(TicksUntilShown(10), 3);
  EXPECT_EQ(shown_.text, Hint(kCommandHint));
  EXPECT_EQ(shown_.colour, StatusColourNormal);
  EXPECT_EQ(TicksUntilShown(10), -1) << "the same hint is not shown again";
  hint_ = kWatchHint;
  EXPECT_EQ(TicksUntilShown(10), 3);
  EXPECT_EQ(shown_.text, Hint(kWatchHint));
}

TEST_F(StatusLineTest, AnErrorShowsAtOnceAndStaysFiftyTicksBeforeTheHintComesBack) {
  hint_ = kCommandHint;
  ASSERT_EQ(TicksUntilShown(10), 3);
  SetError(7, ErrorKind::Hint);
  auto shown = StatusLinePass(false, hint_, kCommandHint, false);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->text, std::string(StringText(StrCommandUnavailable)));
  EXPECT_EQ(shown->colour, StatusColourError);
  EXPECT_EQ(ErrorWord, 0) << "the word is taken";
  // 50 ticks of the error, then the hint's own two-tick wait.
  EXPECT_EQ(TicksUntilShown(100), kErrorShownTicks + 3);
  EXPECT_EQ(shown_.text, Hint(kCommandHint));
}

TEST_F(StatusLineTest, ANewErrorReplacesTheOneOnShow) {
  SetError(7, ErrorKind::Hint);
  ASSERT_EQ(TicksUntilShown(1), 1);
  for (int tick = 0; tick < 20; ++tick) StatusLinePass(true, hint_, kCommandHint, false);
  SetError(8, ErrorKind::Hint);
  ASSERT_EQ(TicksUntilShown(1), 1);
  EXPECT_EQ(shown_.text, std::string(StringText(StrMessagePending)));
  hint_ = kCommandHint;
  // Had the countdown gone on from the first error, 20 of its 50 ticks would be spent and the hint
  // would come at 33 instead of 53.
  EXPECT_EQ(TicksUntilShown(100), kErrorShownTicks + 3) << "the second error has its own 50 ticks";
}

TEST_F(StatusLineTest, TheSwitchKeysHintGivesWayToTheWindowsHintOnceTheKeysAreReleased) {
  hint_ = kSwitchHint;
  ASSERT_EQ(TicksUntilShown(10, true), 3);
  EXPECT_EQ(shown_.text, Hint(kSwitchHint));
  EXPECT_EQ(TicksUntilShown(20, true), -1);
  EXPECT_EQ(hint_, kSwitchHint);
  // One tick more than the usual three, because the window's hint first has to replace the switch
  // keys hint in hint_.
  EXPECT_EQ(TicksUntilShown(10, false), 4);
  EXPECT_EQ(hint_, kCommandHint);
  EXPECT_EQ(shown_.text, Hint(kCommandHint));
}

struct WordCase {
  const char* name;
  // The high bits choose the source and colour, the low bits the string: 0x801B holds 0x1B = 27
  // and shows string 700 + 27, while 0x2003 shows string 3 quietly.
  std::uint16_t word;
  const char* text;  // nullptr: the string of `string`
  std::uint16_t string;
  std::uint32_t colour;
};
// Lets a failing case print its name instead of its raw bytes.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class StatusWordTest : public StatusLineTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(StatusWordTest, ShowsTheWordsTextInItsColour) {
  const WordCase& c = GetParam();
  std::strcpy(MessageText, "break 2");
  std::strcpy(LinkErrorText, "\n  Time out");
  ErrorWord = c.word;
  std::uint16_t hint = kCommandHint;
  auto shown = StatusLinePass(true, hint, kCommandHint, false);
  ASSERT_TRUE(shown);
  std::string expected = c.text ? c.text : std::string(StringText(c.string));
  // Leading blanks and line feeds are not shown, so "\n  Time out" is expected as "Time out".
  expected.erase(0, expected.find_first_not_of(" \n"));
  EXPECT_EQ(shown->text, expected);
  EXPECT_EQ(shown->colour, c.colour);
  EXPECT_EQ(ErrorWord, 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Words, StatusWordTest, ::testing::Values(
    WordCase{"HintString", 0x801B, nullptr, 727, StatusColourError},
    WordCase{"TextIsShownQuiet", 0x4000, "break 2", 0, StatusColourQuiet},
    WordCase{"QuietMessage", 0x2003, nullptr, 3, StatusColourQuiet},
    WordCase{"LinkText", 0x1000, "Time out", 0, StatusColourError},
    WordCase{"Message", 35, nullptr, 35, StatusColourError}),
    [](const ::testing::TestParamInfo<WordCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace melotax
