/*
 * Exercises the module table of a symbol database directly, with no object file behind it: modules
 * are opened by name, given pairs of line and address, and then queried in either direction.
 * Module numbers start at 1, and FindByName answers 0 when nothing matches. The tests that look up
 * a line or an address first call CloseModule and then SortSymbolIndex, and the lookups follow
 * from there. Each test builds its own SymbolDb, so nothing carries over from one to the next.
 */
#include <gtest/gtest.h>

#include "symbols/database/symbol_db.h"

namespace melotax {
namespace {

TEST(Modules, NamesAreUpperCasedTails) {
  SymbolDb db;
  ASSERT_EQ(db.modules.AddModule("src/dir\\main.c", nullptr), 0);
  EXPECT_EQ(db.modules.FileName(1), "MAIN.C");
  EXPECT_EQ(db.modules.CodeFileName(), "MAIN.C");
}

TEST(Modules, DirectoryNamesWithTheGccExtension) {
  SymbolDb db;
  db.settings.gccExtFlag = true;
  db.settings.programDrive = 'D';
  db.modules.AddModule("main.c", "/work/src");
  EXPECT_EQ(db.modules.FileName(1), "D:\\WORK\\SRC\\MAIN.C");
  EXPECT_EQ(db.modules.FindByName("main.c"), 1u);  // no drive: compared by the tail
}

TEST(Modules, SameLineAndSameAddressRules) {
  SymbolDb db;
  db.modules.AddModule("a.c", nullptr);
  db.modules.AddLine(10, 0x100);
  db.modules.AddLine(10, 0x104);  // same line: dropped
  db.modules.AddLine(11, 0x108);
  db.modules.AddLine(12, 0x108);  // same address: replaces the line
  db.modules.CloseModule();
  const ModuleRecord& m = db.modules.Module(1);
  ASSERT_EQ(m.lineCount, 2u);
  EXPECT_EQ(db.modules.Line(1, 0).address, 0x100u);
  EXPECT_EQ(db.modules.Line(1, 1).line, 12u);
  // The span reaches from the first kept address to the last: 0x108 - 0x100 = 8.
  EXPECT_EQ(m.addressSpan, 8u);
}

TEST(Modules, UnsortedLinesAreSortedAndFoundByAddress) {
  SymbolDb db;
  db.modules.AddModule("b.c", nullptr);
  const uint32_t lines[][2] = {{5, 0x200}, {3, 0x100}, {9, 0x300}, {4, 0x180}, {7, 0x280}};
  for (auto& l : lines) db.modules.AddLine(uint16_t(l[0]), l[1]);
  db.modules.CloseModule();
  EXPECT_EQ(db.SortSymbolIndex(), 0);
  for (uint32_t i = 1; i < 5; ++i) EXPECT_LT(db.modules.Line(1, i - 1).address, db.modules.Line(1, i).address);
  auto exact = db.modules.AddressToLine(0x280);
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->line, 7u);
  EXPECT_EQ(exact->fileName, "B.C");
  EXPECT_FALSE(db.modules.AddressToLine(0x284));
  auto nearest = db.modules.NearestLine();
  ASSERT_TRUE(nearest);
  EXPECT_EQ(nearest->line, 9u);
  auto before = db.modules.AddressToLineText(0x284);
  ASSERT_TRUE(before);
  EXPECT_EQ(before->line, 7u);
  EXPECT_FALSE(db.modules.AddressToLineText(0x400));
}

TEST(Modules, LineToAddressFindsTheNextRecordedLineAndChainsRepeats) {
  SymbolDb db;
  db.modules.AddModule("c.c", nullptr);
  db.modules.AddLine(10, 0x100);
  db.modules.AddLine(20, 0x110);
  db.modules.AddLine(10, 0x120);  // line 10 again (a loop)
  db.modules.AddLine(30, 0x130);
  db.modules.CloseModule();
  db.SortSymbolIndex();
  LineAddress at15 = db.modules.LineToAddress("c.c", 15);
  EXPECT_EQ(at15.status, LineAddress::Found);
  EXPECT_EQ(at15.line, 20u);
  EXPECT_EQ(at15.address, 0x110u);
  LineAddress at10 = db.modules.LineToAddress("C.C", 10);
  EXPECT_EQ(at10.address, 0x100u);
  EXPECT_EQ(at10.second, 2u);
  EXPECT_EQ(db.modules.LineToAddress("c.c", 31).status, LineAddress::NoLines);
  EXPECT_EQ(db.modules.LineToAddress("nope.c", 1).status, LineAddress::UnknownFile);
}

TEST(Modules, ReopeningAModuleKeepsItsLines) {
  SymbolDb db;
  db.modules.AddModule("d.c", nullptr);
  db.modules.AddLine(1, 0x10);
  db.modules.CloseModule();
  db.modules.AddModule("d.c", nullptr);
  db.modules.AddLine(2, 0x14);
  db.modules.CloseModule();
  EXPECT_EQ(db.modules.Count(), 1u);
  EXPECT_EQ(db.modules.Module(1).lineCount, 2u);
}

TEST(Modules, LookUpByExtensionPrefersTheDefaultExtension) {
  SymbolDb db;
  db.modules.AddModule("foo.h", nullptr);
  db.modules.AddModule("foo.c", nullptr);
  db.modules.AddModule("bar.c", nullptr);
  db.modules.AddModule("bar.h", nullptr);
  // The .h file was added first for foo and last for bar, so the order of adding does not decide.
  EXPECT_EQ(db.modules.FileName(db.modules.FindByName("FOO")), "FOO.C");
  EXPECT_EQ(db.modules.FileName(db.modules.FindByName("bar")), "BAR.C");
  EXPECT_EQ(db.modules.FindByName("ba"), 0u);
}

TEST(Modules, LinePagesRunOut) {
  SymbolDb db(4);
  db.modules.AddModule("big.c", nullptr);
  int result = 0;
  // Counts the lines accepted, since a failing AddLine ends the loop before the increment.
  // Neighbouring entries differ in both line and address, so neither merging rule can drop one,
  // and the 200000 limit ends the loop if the pages never run out.
  uint32_t line = 0;
  while ((result = db.modules.AddLine(uint16_t(line % 60000 + 1), line * 4)) == 0 && line < 200000) ++line;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(line, 400u * 256u);
}

}  // namespace
}  // namespace melotax
