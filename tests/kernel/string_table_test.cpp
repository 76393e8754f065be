#include "kernel/string_table.h"

#include <gtest/gtest.h>

#include "kernel/string_table_data.h"

namespace melotax {
namespace {

TEST(StringTable, TextsAreCp932InEitherLanguage) {
  // "\n 指定ファイルがありません": message 35 is string 36.
  EXPECT_EQ(StringText(36, true),
            "\n \x8E\x77\x92\xE8\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1");
  EXPECT_EQ(StringText(36, false), "\n File not found");
  // A trail byte of 0x5C (the "表" of 表示) survives generation.
  EXPECT_EQ(StringText(96, true).substr(10, 2), "\x95\x5C");
}

TEST(StringTable, FallsBackToJapaneseWithoutAnEnglishText) {
  EXPECT_EQ(StringText(700, false), StringText(700, true));
  EXPECT_EQ(StringText(700, false).substr(0, 7), "1:Zoom ");
}

TEST(StringTable, UnknownIdsGiveEmptyTexts) {
  EXPECT_TRUE(StringText(0, true).empty());
  EXPECT_TRUE(StringText(65535, true).empty());
}

TEST(StringTable, FollowsTheLanguageFlag) {
  JapaneseText = 0;
  EXPECT_EQ(StringText(803), "End MELOTAX?");
  JapaneseText = 1;
  EXPECT_EQ(StringText(803), StringText(803, true));
}

TEST(StringTable, EntriesAreSortedAndUnique) {
  const auto entries = StringEntries();
  ASSERT_FALSE(entries.empty());
  for (std::size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].id, entries[i].id);
}

}  // namespace
}  // namespace melotax
