/*
 * Runs ScanForText over a small set of source lines and checks where it stops and with which
 * result. The scan gets its text through one callback, which returns false when there is no such
 * line, and asks a second one whether to cancel. Start line, direction and the match now shown
 * travel in the SearchScan, so finding the next match is a new call with the last hit filled in.
 */
#include "kernel/screen/text_search.h"

#include <vector>

#include <gtest/gtest.h>

namespace melotax {
namespace {

// The tests expect line and byte column numbers counted from zero in these strings, so an edit
// here shifts them.
std::vector<std::string> lines = {
    "main: lui r1,0x1000",       // 0
    "      addiu r1,r1,4",       // 1
    "\x83\x41\x83\x5c\x83\x41",  // 2: three double-byte characters, one of whose trail byte is 0x5C
    "jr ra ; main ends",         // 3
};

// Sets lineCount itself, over any value the caller gave, and never cancels; polls, when given,
// counts how often the scan asked.
SearchHit Scan(SearchScan s, int* polls = nullptr) {
  s.lineCount = static_cast<int>(lines.size());
  return ScanForText(
      s,
      [](int line, std::string& text) {
        if (line >= static_cast<int>(lines.size())) return false;
        text = lines[static_cast<size_t>(line)];
        return true;
      },
      [polls] {
        if (polls) ++*polls;
        return false;
      });
}

TEST(TextSearch, FindsForwardFromTheStartLine) {
  SearchHit hit = Scan({.pattern = "r1", .startLine = 1});
  EXPECT_EQ(hit.result, SearchResult::Found);
  EXPECT_EQ(hit.line, 1);
  EXPECT_EQ(hit.column, 12);
}

TEST(TextSearch, FindNextContinuesOneCharacterAfterTheShownMatch) {
  SearchHit hit = Scan({.pattern = "r1", .startLine = 1, .shownFoundLine = 2, .shownFoundColumn = 12});
  EXPECT_EQ(hit.line, 1);
  EXPECT_EQ(hit.column, 15);
  // After the last match of the line the scan goes on to the next lines.
  hit = Scan({.pattern = "main", .startLine = 0, .shownFoundLine = 1, .shownFoundColumn = 0});
  EXPECT_EQ(hit.line, 3);
}

TEST(TextSearch, BackwardScanEndsBelowLineZero) {
  SearchHit hit = Scan({.pattern = "main", .startLine = 2, .forward = false});
  EXPECT_EQ(hit.line, 0);
  EXPECT_EQ(Scan({.pattern = "absent", .startLine = 3, .forward = false}).result, SearchResult::NotFound);
}

TEST(TextSearch, NeverMatchesInsideADoubleByteCharacter) {
  // "\x5C\x83" starts on a trail byte: no match.
  EXPECT_EQ(Scan({.pattern = "\x5c\x83", .startLine = 2}).result, SearchResult::NotFound);
  // The match at column 0 is followed by a restart at 2, not 1. The pair there ends in 0x5C and
  // differs, so the next hit is at 4.
  SearchHit hit = Scan({.pattern = "\x83\x41", .startLine = 2, .shownFoundLine = 3, .shownFoundColumn = 0});
  EXPECT_EQ(hit.column, 4);  // next after a double-byte match skips both bytes
}

TEST(TextSearch, IsCaseSensitiveAndEmptyPatternFindsNothing) {
  EXPECT_EQ(Scan({.pattern = "MAIN"}).result, SearchResult::NotFound);
  EXPECT_EQ(Scan({.pattern = ""}).result, SearchResult::NotFound);
}

TEST(TextSearch, PollsForCancelEverySixteenthLineAndStops) {
  int polls = 0;
  SearchScan s{.pattern = "x", .startLine = 0, .lineCount = 40};
  ScanForText(
      s,
      [](int, std::string& t) {
        t = "...";
        return true;
      },
      [&] { return ++polls == 2; });
  EXPECT_EQ(polls, 2);  // lines 0 and 16
  SearchHit hit = ScanForText(
      s,
      [](int, std::string& t) {
        t = "...";
        return true;
      },
      [] { return true; });
  EXPECT_EQ(hit.result, SearchResult::Cancelled);
}

TEST(TextSearch, HistoryScanRunsUntilNoLine) {
  SearchHit hit = Scan({.pattern = "ends", .startLine = 0, .untilNoLine = true});
  EXPECT_EQ(hit.line, 3);
}

}  // namespace
}  // namespace melotax
