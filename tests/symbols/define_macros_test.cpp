/*
 * Checks the macro table of a fresh database by adding, replacing and deleting definitions through
 * Define, then reading them back as lists or as expanded text.
 */
#include <gtest/gtest.h>

#include "symbols/database/symbol_db.h"

namespace melotax {
namespace {

TEST(DefineMacros, DefineListReplaceAndDelete) {
  SymbolDb db;
  DefineMacros& m = db.defines;
  EXPECT_TRUE(m.Empty());
  EXPECT_EQ(m.Define("SIZE 10  /* the size */"), 0);
  EXPECT_EQ(m.Define("NAME,value"), 0);
  EXPECT_EQ(m.ListText(), "\n#define SIZE 10\n#define NAME value");
  EXPECT_EQ(m.Define("SIZE 20"), 0);
  EXPECT_EQ(m.Texts().front(), "SIZE 20");
  EXPECT_EQ(m.Define("SIZE"), 0);
  EXPECT_EQ(m.Texts(), std::vector<std::string>{"NAME value"});
  EXPECT_EQ(m.Define("SIZE"), 1);
  EXPECT_EQ(m.Define("*"), 0);
  EXPECT_TRUE(m.Empty());
}

TEST(DefineMacros, ExpandsWholeIdentifiersOnce) {
  SymbolDb db;
  DefineMacros& m = db.defines;
  // A's own replacement contains both A and B, so a second scan would change the result.
  m.Define("A B+A");
  m.Define("B 2");
  EXPECT_EQ(m.Expand("A*AB+B"), "B+A*AB+2");
  EXPECT_EQ(m.Expand(std::string(2000, 'x')).size(), 1023u);
}

TEST(DefineMacros, TheLastSlotIsReusedWhenAllAreTaken) {
  SymbolDb db;
  // M32 finds the 32 slots full and takes the last one, where M31 stood.
  for (int i = 0; i < 33; ++i) ASSERT_EQ(db.defines.Define("M" + std::to_string(i) + " " + std::to_string(i)), 0);
  std::vector<std::string> texts = db.defines.Texts();
  ASSERT_EQ(texts.size(), 32u);
  EXPECT_EQ(texts.back(), "M32 32");
}

}  // namespace
}  // namespace melotax
