/*
 * Exercises symbol storage from the page arena up through pooled strings and name handles to a
 * reset for a new load. A pool handle carries a page number in its upper 16 bits and an offset in
 * its lower 16. Short names can skip the pool because their characters fit in the handle itself. A
 * zero handle reports failure, which is why the tests compare with 0 before reading an entry back.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "symbols/database/symbol_db.h"

namespace melotax {
namespace {

TEST(SymbolArena, LimitFromOptionAndArenaCount) {
  // The limit does not simply scale with the option: 8000 gives 8, but 640000 gives 200 instead of
  // 640, and 0 still gives 4.
  EXPECT_EQ(SymbolArenaLimitFromOption(0), 4u);
  EXPECT_EQ(SymbolArenaLimitFromOption(8000), 8u);
  EXPECT_EQ(SymbolArenaLimitFromOption(640000), 200u);
  SymbolArena arena(4);
  int pages = 0;
  while (arena.AllocPage()) ++pages;
  EXPECT_EQ(arena.ArenaCount(), 5u);  // L + 1 arenas
  EXPECT_EQ(pages, 5 * 32);
}

TEST(StringPool, ReservedBlocksAfterReset) {
  SymbolDb db;
  EXPECT_EQ(db.HistoryRingHandle(), 4096u);
  PoolHandle first = db.pool.AddString("x");
  // The first string starts 1400 bytes after the history ring's handle, at 5496, behind the
  // reserved blocks.
  EXPECT_EQ(first, 4096u + 1400u);
  EXPECT_EQ(db.pool.Entry(0), "");
}

// One length to store. prefixBytes matters only when stored is true, since the test returns before
// reading it otherwise.
struct LengthCase {
  uint32_t length;
  bool stored;
  uint32_t prefixBytes;
};

class PoolLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PoolLength, StoresWithTheRightPrefixOrRefuses) {
  const LengthCase& c = GetParam();
  SymbolDb db;
  std::string data(c.length, '\0');
  for (uint32_t i = 0; i < c.length; ++i) data[i] = char('a' + i % 26);
  PoolHandle h = db.pool.AddString(data);
  ASSERT_EQ(h != 0, c.stored);
  if (!c.stored) return;
  EXPECT_EQ(db.pool.Entry(h), data);
  const uint8_t* p = db.pool.EntryPtr(h);
  // The top bit of the first byte marks a two-byte length prefix, so 127 is the longest length
  // that fits in one byte.
  EXPECT_EQ(p[0] & 0x80 ? 2u : 1u, c.prefixBytes);
  uint32_t length = 0;
  EXPECT_EQ(StringPool::EntryData(p, length), p + c.prefixBytes);
  EXPECT_EQ(length, c.length);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PoolLength,
                         ::testing::Values(LengthCase{0, true, 1}, LengthCase{1, true, 1}, LengthCase{127, true, 1},
                                           LengthCase{128, true, 2}, LengthCase{255, true, 2}, LengthCase{256, true, 2},
                                           LengthCase{4095, true, 2}, LengthCase{32766, true, 2},
                                           LengthCase{32767, false, 2}));

TEST(StringPool, EntriesNeverSpanPages) {
  SymbolDb db;
  std::string big(30000, 'q');
  PoolHandle a = db.pool.AddString(big);
  PoolHandle b = db.pool.AddString(big);
  // Each entry takes 30002 bytes with its prefix. The second does not share a page with the first,
  // although an offset of 30002 would fit in 16 bits.
  EXPECT_EQ(a >> 16, 1u);  // page 0 holds the reserved blocks
  EXPECT_EQ(a & 0xFFFF, 0u);
  EXPECT_EQ(b >> 16, 2u);
  EXPECT_EQ(db.pool.Entry(b), big);
}

TEST(StringPool, ExtendGrowsInPlaceOrMovesToAFreshPage) {
  SymbolDb db;
  // 128 characters give the entry a two-byte prefix from the start, which Extend needs: the
  // 127-character entry below is refused.
  std::string text(128, 'a');
  PoolHandle h = db.pool.AddString(text);
  PoolHandle grown = db.pool.Extend(h, 3, "bcd");
  EXPECT_EQ(grown, h);
  EXPECT_EQ(db.pool.Entry(grown), text + "bcd");
  // Puts another entry directly behind the grown one, so the next Extend can no longer grow in
  // place and has to copy.
  db.pool.AddString("later");
  PoolHandle moved = db.pool.Extend(grown, 1, "e");
  EXPECT_NE(moved, grown);
  EXPECT_EQ(moved & 0xFFFF, 0u);
  EXPECT_EQ(db.pool.Entry(moved), text + "bcde");
  EXPECT_EQ(db.pool.Entry(grown), text + "bcd");  // the old copy stays

  PoolHandle shortEntry = db.pool.AddString(std::string(127, 's'));
  EXPECT_EQ(db.pool.Extend(shortEntry, 1, "x"), 0u);
  EXPECT_EQ(db.pool.Extend(moved, 32767, std::string(32767, 'z').data()), 0u);
}

TEST(StringPool, StoreBlockKeepsEveryByte) {
  SymbolDb db;
  for (uint32_t length : {1u, 127u, 128u, 2048u, 2049u, 10000u, 32766u}) {
    std::string block(length, '\0');
    // The values wrap around at 256 and include zero bytes, so a copy that stopped at a terminator
    // would fail.
    for (uint32_t i = 0; i < length; ++i) block[i] = char(i * 7);
    PoolHandle h = db.pool.StoreBlock(length, block.data());
    ASSERT_NE(h, 0u) << length;
    EXPECT_EQ(db.pool.Entry(h), block) << length;
  }
  // Unlike AddString, which stores an empty string, an empty block yields no handle.
  EXPECT_EQ(db.pool.StoreBlock(0, "x"), 0u);
}

TEST(StringPool, FullPoolReturnsZero) {
  SymbolDb db(4);
  std::string big(32000, 'f');
  int stored = 0;
  while (db.pool.AddString(big)) ++stored;
  // Each string takes 32002 bytes with its prefix and gets a page to itself: 10 x 4 = 40 pages,
  // less the first.
  EXPECT_EQ(stored, 39);  // 10 x L pages, the first holding the reserved blocks
  // Uses up the space left over with short strings, so that the longer name below cannot fit
  // either.
  while (db.pool.AddString("filler")) {
  }
  EXPECT_EQ(PoolAddName(db.pool, "a_long_name"), 0u);
  EXPECT_NE(PoolAddName(db.pool, "ab"), 0u);  // packed names need no room
}

TEST(NameHandle, PackedForms) {
  // Characters fill the handle from the high byte down and unused bytes stay zero. A leading
  // underscore is dropped and recorded as the top bit, so "_abcd" becomes 0xE1626364. Zero means
  // the name cannot be packed.
  EXPECT_EQ(PackedNameHandle("abcd"), 0x61626364u);
  EXPECT_EQ(PackedNameHandle("ab"), 0x61620000u);
  EXPECT_EQ(PackedNameHandle("_abcd"), 0x80000000u | 0x61626364u);
  EXPECT_EQ(PackedNameHandle("_"), 0x80000000u);
  EXPECT_EQ(PackedNameHandle("abcde"), 0u);
  EXPECT_EQ(PackedNameHandle("_abcde"), 0u);
  EXPECT_EQ(PackedNameHandle(""), 0u);
}

// Every byte value as the first character, at every short length: what is
// packed decodes to the same name, and what is pooled is a valid handle.
TEST(NameHandle, EveryFirstByteRoundTrips) {
  SymbolDb db;
  // Starts at 1 because a zero byte serves as padding in packed names. First bytes from 0x80 up
  // have the bit that packed handles use for the underscore, so packing them would decode to a
  // different name.
  for (int first = 1; first < 256; ++first) {
    for (int length = 1; length <= 5; ++length) {
      for (bool underscore : {false, true}) {
        std::string name;
        if (underscore) name += '_';
        name += char(first);
        while (int(name.size()) < length + (underscore ? 1 : 0)) name += 'z';
        NameHandle h = PoolAddName(db.pool, name);
        ASSERT_NE(h, 0u);
        EXPECT_EQ(UnpackName(db.pool, h), name) << first << " " << length << " " << underscore;
        if (IsPoolNameHandle(h)) {
          EXPECT_TRUE(db.pool.IsValid(h));
        }
      }
    }
  }
}

TEST(NameHandle, DoubleByteAndLongNames) {
  SymbolDb db;
  const std::string kana = "\x83\x65\x83\x58";  // two double-byte characters
  // The kana name is only four bytes long, but its first byte 0x83 has the top bit set. The
  // 32765-byte name plus its terminator makes 32766, the longest entry the pool accepts.
  for (const std::string& name : {kana, "_" + kana, kana + kana, std::string(200, 'n'), std::string(32765, 'm')}) {
    NameHandle h = PoolAddName(db.pool, name);
    ASSERT_NE(h, 0u) << name.size();
    EXPECT_EQ(UnpackName(db.pool, h), name);
  }
  EXPECT_EQ(PoolAddName(db.pool, std::string(32767, 'm')), 0u);  // with its terminator it cannot fit
}

TEST(SymbolDb, ResetForLoadCarriesHistoryDefinesAndBlocks) {
  SymbolDb db;
  std::memcpy(db.pool.EntryPtr(db.HistoryRingHandle()), "dump 100", 8);
  db.defines.Define("TWO 2");
  // The length of 5 includes the trailing zero, which has to survive the reset as well.
  PoolHandle block = db.pool.StoreBlock(5, "brk1\0");
  db.globals.Add("main", 0x100, 0);
  std::vector<PoolHandle> carried = db.ResetForLoad({block});
  // The ring's handle is fetched anew after the reset, and the block is read through the returned
  // handle rather than the one passed in. Globals are not carried over.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(db.pool.EntryPtr(db.HistoryRingHandle())), 8), "dump 100");
  EXPECT_EQ(db.defines.Texts(), std::vector<std::string>{"TWO 2"});
  ASSERT_EQ(carried.size(), 1u);
  EXPECT_EQ(db.pool.Entry(carried[0]), std::string("brk1\0", 5));
  EXPECT_EQ(db.globals.Count(), 0u);
}

}  // namespace
}  // namespace melotax
