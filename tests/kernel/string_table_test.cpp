#include "kernel/services/string_table.h"

#include <fstream>
#include <map>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "kernel/services/string_table_data.h"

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

namespace melotax {
namespace {

// The .rc fragment for the Windows resources comes from the same table: every
// string is there with as many UTF-16 units as its CP932 text has characters.
TEST(StringTable, ResourceFragmentMatchesTheTable) {
  std::ifstream rc(MELOTAX_STRINGS_RC);
  ASSERT_TRUE(rc) << MELOTAX_STRINGS_RC;
  std::map<int, std::size_t> unitsById;
  const std::regex entry(R"re(^\s*(\d+),\s*L"((?:\\x[0-9a-f]{4})*)"\s*$)re");
  for (std::string line; std::getline(rc, line);) {
    std::smatch m;
    if (std::regex_match(line, m, entry)) unitsById[std::stoi(m[1])] = m[2].length() / 6;
  }
  const auto entries = StringEntries();
  ASSERT_EQ(unitsById.size(), entries.size());
  for (const StringEntry& e : entries) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < e.japanese.size(); ++i, ++characters) {
      const auto c = static_cast<unsigned char>(e.japanese[i]);
      if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) ++i;
    }
    EXPECT_EQ(unitsById[e.id], characters) << "string " << e.id;
  }
}

}  // namespace
}  // namespace melotax
