/*
 * Exercises the global symbol table of SymbolDb, directly through db.globals and through the
 * database's own address-to-text calls. Names can be looked up as soon as Add returns, while the
 * tests that look up by address first call SortSymbolIndex; Insert and Delete then work on the
 * sorted index. Add, Insert and Delete return 0 for success. Record numbers start at 1, so a 0
 * from Find means that the name was not found.
 */
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "symbols/database/symbol_db.h"

namespace melotax {
namespace {

struct NameCase {
  const char* stored;
  const char* query;
  NameMatchMode mode;
  bool underscoreRule;
  bool caseSensitive;
  bool found;
};

class NameLookup : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameLookup, MatchesLikeTheLinkerNames) {
  // Stores one name under the row's two settings, then looks for another spelling of it; Find
  // gives a record number, so it is compared with 0 before it is matched with the expected flag.
  const NameCase& c = GetParam();
  SymbolDb db;
  db.settings.underscoreRule = c.underscoreRule;
  db.settings.caseSensitive = c.caseSensitive;
  ASSERT_EQ(db.globals.Add(c.stored, 0x1000, 0), 0);
  EXPECT_EQ(db.globals.Find(c.query, c.mode) != 0, c.found) << c.stored << " / " << c.query;
}

constexpr auto D = NameMatchMode::Default;
constexpr auto C = NameMatchMode::CName;
constexpr auto S = NameMatchMode::AsStored;

// Default accepts one extra leading underscore in the stored name ("_foo" answers "foo") but does
// not drop one from the query ("foo" does not answer "_foo"). CName insists on the stored
// underscore unless underscoreRule is set, and AsStored wants the exact spelling. The "fo" and
// "foo" rows check that a prefix is no match in either direction.
INSTANTIATE_TEST_SUITE_P(
    Modes, NameLookup,
    ::testing::Values(NameCase{"foo", "foo", D, false, true, true}, NameCase{"_foo", "foo", D, false, true, true},
                      NameCase{"_foo", "_foo", D, false, true, true}, NameCase{"__foo", "_foo", D, false, true, true},
                      NameCase{"foo", "_foo", D, false, true, false}, NameCase{"_foo", "foo", C, false, true, true},
                      NameCase{"foo", "foo", C, false, true, false}, NameCase{"foo", "foo", C, true, true, true},
                      NameCase{"_foo", "foo", S, false, true, false}, NameCase{"_foo", "_foo", S, false, true, true},
                      NameCase{"main", "MAIN", D, false, false, true}, NameCase{"main", "MAIN", D, false, true, false},
                      NameCase{"foo", "fo", D, false, true, false}, NameCase{"fo", "foo", D, false, true, false},
                      NameCase{"Class::member", "Class::member", D, false, true, true}));

TEST(GlobalSymbols, LongNamesWithATwoBytePrefixAreFound) {
  SymbolDb db;
  // The name comes to 304 characters, more than the 255 that a one-byte length can express.
  std::string name(300, 'L');
  name += "_end";
  ASSERT_EQ(db.globals.Add(name, 0x4000, 0), 0);
  uint32_t address = 0;
  EXPECT_TRUE(db.globals.LookupAddress(name, address));
  EXPECT_EQ(address, 0x4000u);
  EXPECT_EQ(db.globals.Name(1), name);
}

TEST(GlobalSymbols, HashIgnoresUnderscoresAtSignsAndCase) {
  // Spellings that a look-up may treat as equal need equal hashes, while the second check keeps
  // the hash from being a constant.
  EXPECT_EQ(GlobalSymbolTable::NameHash("_f@oo"), GlobalSymbolTable::NameHash("FOO"));
  EXPECT_NE(GlobalSymbolTable::NameHash("foo"), GlobalSymbolTable::NameHash("bar"));
}

TEST(GlobalSymbols, AddressLookUpsAfterSortAgreeWithAReference) {
  SymbolDb db(16);
  // The fixed seed repeats the same addresses and probes on each run.
  std::mt19937 random(7);
  std::multimap<uint32_t, std::string> reference;
  for (int i = 0; i < 5000; ++i) {
    // Addresses are multiples of 4 from 0x80000000 to 0x80061A7C. Two symbols may draw the same
    // one, which is why the reference is a multimap.
    uint32_t address = 0x80000000u + (random() % 100000) * 4;
    std::string name = "sym" + std::to_string(i);
    ASSERT_EQ(db.globals.Add(name, address, 0), 0);
    reference.emplace(address, name);
  }
  db.SortSymbolIndex();
  EXPECT_EQ(db.globals.LowAddress(), reference.begin()->first);
  EXPECT_EQ(db.globals.HighAddress(), reference.rbegin()->first);
  for (int i = 0; i < 2000; ++i) {
    // Probes are not rounded to 4, so many fall between symbols, and some may fall outside the
    // range altogether.
    uint32_t probe = 0x80000000u + random() % 400000;
    uint32_t position = db.globals.FindIndexByAddress(probe);
    auto it = reference.upper_bound(probe);
    // upper_bound gives the first symbol above the probe, so begin() means that none lies at or
    // below it. A probe past the highest symbol must also give 0, although a lower symbol exists.
    if (it == reference.begin() || probe > reference.rbegin()->first) {
      EXPECT_EQ(position, 0u);
      continue;
    }
    --it;
    ASSERT_NE(position, 0u);
    // Positions count from 1 so that 0 can mean none, but ranks and the records they give count
    // from 0; hence one is taken off going in and added coming out. Only addresses are compared,
    // since symbols sharing an address may come in either order.
    uint32_t record = db.globals.RecordAtRank(position - 1) + 1;
    EXPECT_EQ(db.globals.Record(record).address, it->first);
  }
  for (uint32_t p = 1; p < db.globals.Count(); ++p)
    EXPECT_LE(db.globals.Record(db.globals.RecordAtRank(p - 1) + 1).address,
              db.globals.Record(db.globals.RecordAtRank(p) + 1).address);
}

TEST(GlobalSymbols, AddressToSymbolTexts) {
  SymbolDb db;
  db.globals.Add("start", 0x100, 0);
  db.globals.Add("main", 0x200, 0);
  db.globals.Add("end", 0x300, 0);
  db.SortSymbolIndex();
  // An offset is given only when the flag allows it: 0x208 is main at 0x200 plus 8. The highest
  // symbol matches at its own address but does not reach beyond it.
  EXPECT_EQ(db.AddressToSymbol(0x100, false), "start");
  EXPECT_EQ(db.AddressToSymbol(0x208, true), "main+8");
  EXPECT_EQ(db.AddressToSymbol(0x208, false), std::nullopt);
  EXPECT_EQ(db.AddressToSymbol(0x0FF, true), std::nullopt);
  EXPECT_EQ(db.AddressToSymbol(0x300, true), "end");
  EXPECT_EQ(db.AddressToSymbol(0x304, true), std::nullopt);  // above the highest symbol
  // The result is 1 below the lowest symbol, 2 above the highest and 0 in between, even where no
  // symbol starts, as at 0x150.
  EXPECT_EQ(db.globals.CompareToBounds(0x50), 1);
  EXPECT_EQ(db.globals.CompareToBounds(0x350), 2);
  EXPECT_EQ(db.globals.CompareToBounds(0x150), 0);
}

TEST(GlobalSymbols, InsertKeepsTheIndexSortedAndDeleteHidesTheName) {
  SymbolDb db;
  db.globals.Add("a", 0x100, 0);
  db.globals.Add("c", 0x300, 0);
  db.SortSymbolIndex();
  // The three inserts land in the middle, at the front and at the end of the index, and no sort
  // runs after them.
  ASSERT_EQ(db.globals.Insert("b", 0x200, 0), 0);
  ASSERT_EQ(db.globals.Insert("z", 0x50, 0), 0);
  ASSERT_EQ(db.globals.Insert("top", 0x400, 0), 0);
  EXPECT_EQ(db.globals.State(), SymbolIndexState::InOrder);
  EXPECT_EQ(db.AddressToSymbol(0x204, true), "b+4");
  EXPECT_EQ(db.AddressToSymbol(0x50, false), "z");
  EXPECT_EQ(db.AddressToSymbol(0x400, false), "top");
  EXPECT_EQ(db.globals.LowAddress(), 0x50u);

  // Deleting "z" raises the low bound from 0x50 to 0x100, so 0x50 now lies below every symbol. A
  // second delete finds nothing and returns 1.
  EXPECT_EQ(db.globals.Delete("z"), 0);
  EXPECT_EQ(db.globals.Delete("z"), 1);
  EXPECT_EQ(db.globals.Find("z", NameMatchMode::Default), 0u);
  EXPECT_EQ(db.globals.LowAddress(), 0x100u);
  EXPECT_EQ(db.AddressToSymbol(0x50, true), std::nullopt);
  ASSERT_EQ(db.globals.Insert("mid", 0x250, 0), 0);
  EXPECT_EQ(db.AddressToSymbol(0x254, true), "mid+4");
  EXPECT_EQ(db.AddressToSymbol(0x400, true), "top");
}

TEST(GlobalSymbols, TableFullReturnsOne) {
  SymbolDb db(4);
  // The counter makes each name and address distinct, and the loop ends at the first add that is
  // refused, after 10080 successes.
  int added = 0;
  while (db.globals.Add("s" + std::to_string(added), uint32_t(added), 0) == 0) ++added;
  EXPECT_EQ(added, 8 * 1260);  // 2L record pages
}

TEST(GlobalSymbols, SymbolTextWithLinePrefixAndHighlight) {
  SymbolDb db;
  db.modules.AddModule("main.c", nullptr);
  db.modules.AddLine(12, 0x80001000);
  db.modules.CloseModule();
  db.SortSymbolIndex();
  EXPECT_EQ(db.SymbolText("main", 0, true, 0x80001000, false), "MAIN.C      :  12 : 80001000 main");
  // Address 0x80002000 has no line record, so blanks fill the file and line columns. The offset
  // -16 prints in hexadecimal as -10. The literal is split because "f" is a hex digit and would
  // otherwise be read as part of the \xFF escape.
  EXPECT_EQ(db.SymbolText("f", -16, true, 0x80002000, true),
            "                  : 80002000 \xFF"
            "f\xFE-10");
}

}  // namespace
}  // namespace melotax
