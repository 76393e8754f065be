/*
 * Plants break instructions at function entries in a fake target's memory and takes them out
 * again, then counts profile hits per symbol. The tests fill a symbol table by hand and sort its
 * index before calling the code under test. They check both sides of the work: the words in target
 * memory and the saved words or counts in the symbol records, whose numbers start at 1 in the
 * order of adding.
 */
#include "symbols/eval/call_trace.h"

#include <gtest/gtest.h>

#include "tests/symbols/sample_program.h"

namespace melotax {
namespace {

TEST(CallTrace, PlantsAtCFunctionsAndRestores) {
  SymbolDb db;
  sample::FakeTarget target;
  db.settings.underscoreRule = true;
  db.settings.codeRangeStart = 0x8100;
  db.settings.codeRangeLength = 0x100;
  db.globals.Add("f", 0x8100, 0);
  db.globals.Add("alias", 0x8100, 0);  // a second name at the same address
  db.globals.Add("_internal", 0x8110, 0);
  db.globals.Add("g", 0x8120, 0);
  db.globals.Add("data", 0x8300, 0);  // outside the code range
  db.SortSymbolIndex();
  // Each address gets a different word, so a saved word put back at the wrong address would show.
  for (uint32_t a : {0x8100u, 0x8110u, 0x8120u, 0x8300u}) target.Put32(a, 0x27BD0000u + a);
  target.registers[32] = 0x8120;  // the PC is at g

  EXPECT_TRUE(SetFunctionEntryBreaks(db, target, true));
  EXPECT_EQ(target.Get32(0x8100), kBreakInstruction);
  EXPECT_EQ(target.Get32(0x8110), 0x27BD8110u);  // not a C name
  EXPECT_EQ(target.Get32(0x8120), 0x27BD8120u);  // the PC: left to the caller
  EXPECT_EQ(target.Get32(0x8300), 0x27BD8300u);
  // Both names of 0x8100 must hold the original instruction. If the second had saved the break
  // planted through the first, restoring could write that break back.
  EXPECT_EQ(db.globals.Record(1).savedWord, 0x27BD8100u);
  EXPECT_EQ(db.globals.Record(2).savedWord, 0x27BD8100u);

  SetFunctionEntryBreaks(db, target, false);
  EXPECT_EQ(target.Get32(0x8100), 0x27BD8100u);
}

TEST(CallTrace, ABreakAlreadyInTheProgramSurvivesPlantingAndRestoring) {
  SymbolDb db;
  sample::FakeTarget target;
  db.settings.underscoreRule = true;
  db.settings.codeRangeStart = 0x8100;
  db.settings.codeRangeLength = 0x100;
  db.globals.Add("f", 0x8100, 0);
  db.globals.Add("trap", 0x8110, 0);  // the program's own break instruction
  db.SortSymbolIndex();
  target.Put32(0x8100, 0x27BDFFE8u);
  target.Put32(0x8110, kBreakInstruction);
  target.registers[32] = 0x8000;

  SetFunctionEntryBreaks(db, target, true);
  EXPECT_EQ(db.globals.Record(2).savedWord, kBreakInstruction);
  SetFunctionEntryBreaks(db, target, false);
  EXPECT_EQ(target.Get32(0x8100), 0x27BDFFE8u);
  EXPECT_EQ(target.Get32(0x8110), kBreakInstruction);
}

TEST(Profile, CountsAndReportsByFallingCount) {
  SymbolDb db;
  db.globals.Add("a", 0x100, 0);
  db.globals.Add("b", 0x200, 0);
  db.globals.Add("c", 0x300, 0);
  db.SortSymbolIndex();
  // Hits count for the nearest symbol at or below the address: b gets three (0x204, 0x208, 0x20C),
  // a two (0x100, 0x104) and c one. The report therefore gives records 2, 1, 3, and then 0 for the
  // end.
  for (uint32_t address : {0x204u, 0x208u, 0x100u, 0x20Cu, 0x300u, 0x104u}) CountProfileHit(db, address);
  EXPECT_EQ(NextTopProfileEntry(db), 2u);
  EXPECT_EQ(NextTopProfileEntry(db), 1u);
  EXPECT_EQ(NextTopProfileEntry(db), 3u);
  EXPECT_EQ(NextTopProfileEntry(db), 0u);
  ClearProfileCounts(db);
  EXPECT_EQ(NextTopProfileEntry(db), 0u);
}

}  // namespace
}  // namespace melotax
