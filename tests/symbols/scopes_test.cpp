/*
 * Looks up scopes, locals, parameters and statics by code address or name and compares the answers
 * with fixed record indices. Tests that need a populated program build their own SampleProgram, so
 * changes to its target or settings stay within one test; the others fill an empty SymbolDb by
 * hand. Lookups answer index 0 when nothing matches.
 */
#include <gtest/gtest.h>

#include "tests/symbols/sample_program.h"

namespace melotax {
namespace {

using sample::SampleProgram;

TEST(Scopes, InnermostBlockAndItsOuterBlocks) {
  SampleProgram p;
  ScopeTable& s = p.db.scopes;
  EXPECT_EQ(s.InnermostScopeOf(sample::kMain + 0x50), 7u);
  // Checked right after the lookup at kMain + 0x50; the expected start lies 0x10 below that
  // address.
  EXPECT_EQ(s.LastScopeRange().start, sample::kMain + 0x40);
  EXPECT_EQ(s.OuterScope(7), 3u);
  EXPECT_EQ(s.OuterScope(3), 0u);
  EXPECT_EQ(s.InnermostScopeOf(sample::kMain + 0x10), 3u);
  EXPECT_EQ(s.InnermostScopeOf(sample::kFunc + 4), 11u);
  EXPECT_EQ(s.InnermostScopeOf(0x0FFF), 0u);  // outside the code range
}

TEST(Scopes, ARangeListMatchesEitherRange) {
  SampleProgram p;
  ScopeTable& s = p.db.scopes;
  // A scope with several ranges holds a marker in value instead of a start address. The gap
  // between its ranges, such as 0x1250, must not match.
  EXPECT_EQ(s.Record(17).value, ScopeTable::kRangeList);
  EXPECT_EQ(s.InnermostScopeOf(0x1204), 18u);
  EXPECT_EQ(s.InnermostScopeOf(0x1304), 18u);
  EXPECT_EQ(s.InnermostScopeOf(0x1250), 0u);
  s.AddRange(17, 0x1310, 0x1320);  // extends the second range
  EXPECT_EQ(s.InnermostScopeOf(0x131C), 18u);
}

TEST(Scopes, PlainRangesGrowWhenAdjacent) {
  SymbolDb db;
  db.scopes.AddRecord(ScopeRecord{kUnitScope, 0, 0, 0, 0, 0, 0});
  db.scopes.AddRange(0, 0x100, 0x200);
  db.scopes.AddRange(0, 0x200, 0x280);
  // Joins at the front, so the start moves down to 0x80 while the end stays at 0x280, giving
  // length 0x200.
  db.scopes.AddRange(0, 0x80, 0x100);
  EXPECT_EQ(db.scopes.Record(0).value, 0x80u);
  EXPECT_EQ(db.scopes.Record(0).rangeLength, 0x200u);
  db.scopes.AddRange(0, 0x300, 0x300);  // empty: nothing
  EXPECT_EQ(db.scopes.Record(0).rangeLength, 0x200u);
}

TEST(Scopes, InnerDeclarationHidesOuterOne) {
  SampleProgram p;
  // Both blocks declare x, and the search goes from the innermost block outwards, so block 7
  // answers before block 3.
  LocalHit inner = p.db.scopes.FindLocalByName("x", sample::kMain + 0x50, p.target);
  EXPECT_EQ(inner.index, 7u);
  LocalHit outer = p.db.scopes.FindLocalByName("x", sample::kMain + 0x10, p.target);
  EXPECT_EQ(outer.index, 3u);
  LocalHit lp = p.db.scopes.FindLocalByName("lp", sample::kMain + 0x50, p.target);
  EXPECT_EQ(lp.index, 5u);  // found in the enclosing block
  EXPECT_EQ(p.db.scopes.FindLocalByName("nope", sample::kMain + 0x50, p.target).index, 0u);
}

TEST(Scopes, ParametersAtTheFirstInstruction) {
  SampleProgram p;
  p.target.parameterSlots = true;
  p.target.argumentCount = 5;
  struct Expect {
    const char* name;
    bool inRegister;
    uint32_t value;
  };
  // Register numbers follow the parameter's position, 4 + 3 = 7 for p3, even though p2 before it
  // lives in memory. Memory slots are four bytes per position, so p4 lies 8 above p2.
  for (const Expect& e : {Expect{"p0", true, 4}, Expect{"p1", true, 5}, Expect{"p2", false, 0x8800},
                          Expect{"p3", true, 7}, Expect{"p4", false, 0x8808}}) {
    LocalHit hit = p.db.scopes.FindLocalByName(e.name, sample::kFunc, p.target);
    ASSERT_NE(hit.index, 0u) << e.name;
    ASSERT_TRUE(hit.parameter) << e.name;
    EXPECT_EQ(hit.parameter->inRegister, e.inRegister) << e.name;
    EXPECT_EQ(hit.parameter->value, e.value) << e.name;
  }
  // With only two arguments, p3 is beyond the count and is not reported.
  p.target.argumentCount = 2;
  EXPECT_EQ(p.db.scopes.FindLocalByName("p3", sample::kFunc, p.target).index, 0u);
}

TEST(Scopes, BigEndianParametersSitAtTheEndOfTheirSlot) {
  SampleProgram p;
  p.db.settings.targetLittleEndian = false;
  p.target.parameterSlots = true;
  p.target.argumentCount = 5;
  LocalHit hit = p.db.scopes.FindLocalByName("p4", sample::kFunc, p.target);
  ASSERT_TRUE(hit.parameter);
  EXPECT_EQ(hit.parameter->value, 0x8808u + 2);
}

TEST(Scopes, StaticsAndOperandVariables) {
  SampleProgram p;
  EXPECT_EQ(p.db.scopes.FindStaticByName("counter", sample::kMain), 1u);
  EXPECT_EQ(p.db.scopes.FindStaticByName("x", sample::kMain), 0u);
  // An address inside the variable matches too, not just its first byte.
  EXPECT_EQ(p.db.scopes.FindStaticByAddress(sample::kMain, sample::kStatic + 2), 1u);
  EXPECT_EQ(p.db.scopes.FindOperandVariable(sample::kMain + 0x50, 12, 128), 8u);
  EXPECT_EQ(p.db.OperandSymbolText(sample::kMain + 0x10, 10, 128), "x+2");
  EXPECT_EQ(p.db.OperandSymbolText(sample::kMain + 0x10, 16, 0), "r");
}

TEST(Scopes, NothingIsFoundWhenTheSymbolAreaIsFull) {
  SampleProgram p;
  // Set after the tables are filled, so the zeros come from the flag and not from absent records.
  p.db.settings.symbolAreaFull = true;
  EXPECT_EQ(p.db.scopes.FindLocalByName("x", sample::kMain + 0x10, p.target).index, 0u);
  EXPECT_EQ(p.db.scopes.InnermostScopeOf(sample::kMain + 0x10), 0u);
}

TEST(Scopes, DefaultNamesComeFromTheType) {
  SymbolDb db;
  std::string d;
  AppendTypeRef(d, BasicType(kInt));
  // The default name follows the type reference as a tag byte, a length byte and the characters;
  // the 3 must equal the length of "age".
  d += std::string{char(desc::kDefaultName), 3, 'a', 'g', 'e'};
  TypeIndex t = db.types.ReserveIndex();
  db.types.SetDescriptor(t, db.pool.AddString(d));
  EXPECT_EQ(db.scopes.ResolveDefaultName("%%S", t), "age");
  EXPECT_EQ(db.scopes.ResolveDefaultName("other", t), "other");
}

}  // namespace
}  // namespace melotax
