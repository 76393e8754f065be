// The history ring: what it stores, what it drops when full, and the walk
// of recalls in both directions.
#include "kernel/input/history_ring.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace melotax {
namespace {

class HistoryRingTest : public ::testing::Test {
 protected:
  // The ring is a global that outlives each test, so it is zeroed and then cleared to keep lines
  // and cursor from leaking into the next one.
  void SetUp() override {
    HistoryRing = {};
    ClearHistory();
  }

  static void Add(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) AddHistory(line.c_str());
  }

  // Every entry from the newest to the oldest.
  static std::vector<std::string> NewestFirst() {
    std::vector<std::string> entries;
    HistoryRing.recallCursor = HistoryRing.head;
    char out[1024];
    while (RecallHistory("", out, sizeof out, RecallOlder)) {
      entries.emplace_back(out);
      // The tail is the oldest entry. Another recall from there would begin again at the newest,
      // and the loop would never end.
      if (HistoryRing.recallCursor == HistoryRing.tail) break;
    }
    return entries;
  }

  static std::string Recall(const char* prefix, int direction) {
    char out[1024];
    return RecallHistory(prefix, out, sizeof out, direction) ? std::string(out) : std::string("<none>");
  }
};

TEST_F(HistoryRingTest, SameLineTwiceInARowIsStoredOnceButNotAcrossAnother) {
  Add({"A", "A"});
  EXPECT_EQ(NewestFirst(), (std::vector<std::string>{"A"}));
  // Only the line stored just before is compared, so the second A after B is kept and the ring
  // holds A, B, A.
  Add({"B", "A"});
  EXPECT_EQ(NewestFirst(), (std::vector<std::string>{"A", "B", "A"}));
}

TEST_F(HistoryRingTest, EmptyLinesAreNotStored) {
  Add({""});
  EXPECT_EQ(HistoryRing.nonEmpty, 0);
  EXPECT_EQ(Recall("", RecallOlder), "<none>");
}

TEST_F(HistoryRingTest, AFullRingDropsWholeOldestEntriesAndAWrappedEntryIsRecalledWhole) {
  std::vector<std::string> written;
  // Ten entries take 48 bytes and thirty take 49, each with its NUL, which makes 1950 bytes. That
  // is more than the ring holds, so the oldest ones have to go.
  for (int i = 0; i < 40; ++i) {
    written.push_back("entry-" + std::to_string(i) + std::string(40, static_cast<char>('a' + i % 26)));
    AddHistory(written.back().c_str());
  }
  const std::vector<std::string> kept = NewestFirst();
  ASSERT_FALSE(kept.empty());
  ASSERT_LT(kept.size(), written.size());
  // The kept entries are exactly the newest ones, each whole.
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], written[written.size() - 1 - i]);
  std::size_t bytes = 0;
  for (const std::string& entry : kept) bytes += entry.size() + 1;
  EXPECT_LE(bytes, kHistoryRingSize);
  // Some entry straddles the end of the ring and still came back whole.
  bool straddles = false;
  // Walks the used bytes from the tail. If the last byte of the ring is among them and is not a
  // NUL, its entry must go on at index 0, which shows that the test really reached the wrapped
  // case.
  for (std::size_t position = HistoryRing.tail, n = 0; n < bytes; ++n, position = (position + 1) % kHistoryRingSize)
    if (position == kHistoryRingSize - 1 && HistoryRing.bytes[position] != '\0') straddles = true;
  EXPECT_TRUE(straddles);
}

TEST_F(HistoryRingTest, OlderWalksFromNewestToOldestThenStartsAgain) {
  Add({"one", "two", "three"});
  // Recalls go on from this shared cursor, so a walk from the newest entry has to be set to the
  // head first.
  HistoryRing.recallCursor = HistoryRing.head;
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    std::string found = Recall("", RecallOlder);
    if (found == "<none>") {  // the editor restarts a failed walk at the head
      HistoryRing.recallCursor = HistoryRing.head;
      found = Recall("", RecallOlder);
    }
    seen.push_back(found);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"three", "two", "one", "three"}));
}

TEST_F(HistoryRingTest, NewerWalksFromOldestToNewestThenStartsAgain) {
  Add({"one", "two", "three"});
  HistoryRing.recallCursor = HistoryRing.head;
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    // From the head, a step towards newer entries wraps round to the oldest one, which is why
    // "one" comes first.
    std::string found = Recall("", RecallNewer);
    if (found == "<none>") {
      HistoryRing.recallCursor = HistoryRing.head;
      found = Recall("", RecallNewer);
    }
    seen.push_back(found);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three", "one"}));
}

TEST_F(HistoryRingTest, RecallOnlyFindsEntriesWithThePrefix) {
  Add({"db 100", "g", "dw 200", "t"});
  HistoryRing.recallCursor = HistoryRing.head;
  EXPECT_EQ(Recall("d", RecallOlder), "dw 200");
  EXPECT_EQ(Recall("d", RecallOlder), "db 100");
  EXPECT_EQ(Recall("d", RecallOlder), "dw 200");  // from the oldest, the walk starts again
  EXPECT_EQ(Recall("x", RecallOlder), "<none>");
  // A search that finds nothing still moves the cursor and leaves it at the oldest entry.
  EXPECT_EQ(HistoryRing.recallCursor, HistoryRing.tail);
}

TEST_F(HistoryRingTest, ClearedHistoryRecallsNothing) {
  Add({"x"});
  ClearHistory();
  HistoryRing.recallCursor = HistoryRing.head;
  EXPECT_EQ(Recall("", RecallOlder), "<none>");
}

TEST_F(HistoryRingTest, RecallIsCutToTheCallersBufferWithoutSplittingAPair) {
  Add({"ab\x82\xa0"});  // "ab" and a double-byte character
  HistoryRing.recallCursor = HistoryRing.head;
  // Three characters and a NUL would fit, but the third is the lead byte of a pair whose second
  // byte does not. The lead byte is dropped too, leaving "ab".
  char out[4];
  ASSERT_EQ(RecallHistory("", out, sizeof out, RecallOlder), 1);
  EXPECT_STREQ(out, "ab");
}

TEST_F(HistoryRingTest, RingWordsFromAFileAreTakenOnlyWhenConsistent) {
  Add({"kept"});
  const HistoryRingRecord good = HistoryRing;
  struct Case {
    std::uint16_t head, tail, nonEmpty;
    bool taken;
  };
  // One entry is stored, so a count of 2 contradicts the bytes. The row of three zeros is accepted
  // although the bytes of "kept" are still there, because the words alone say that the ring is
  // empty.
  const Case cases[] = {
      {good.head, good.tail, 1, true},
      {1400, 0, 1, false},          // head outside the ring
      {good.head, 1400, 1, false},  // tail outside the ring
      {good.head, good.tail, 2, false},
      {3, 0, 1, false},  // no NUL before the head
      {0, 0, 0, true},   // empty
  };
  for (const Case& c : cases) {
    // Each case copies the valid record and changes just the three words, so a refusal can come
    // from nothing else.
    HistoryRingRecord file = good;
    file.head = c.head;
    file.tail = c.tail;
    file.nonEmpty = c.nonEmpty;
    // Emptied first, so that the check after a refusal shows that nothing was taken over from the
    // file.
    ClearHistory();
    EXPECT_EQ(RestoreHistoryRing(file), c.taken) << c.head << ',' << c.tail << ',' << c.nonEmpty;
    if (!c.taken) {
      EXPECT_EQ(HistoryRing.nonEmpty, 0);
    }
  }
}

}  // namespace
}  // namespace melotax
