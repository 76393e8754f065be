// The dialog fields' history rule: newest first, no duplicates, 30 at most,
// texts of at most 29 bytes cut on a whole character.
#include "ui/dialogs/combo_history.h"

#include <gtest/gtest.h>

namespace melotax::ui {
namespace {

TEST(ComboHistory, ATextAlreadyThereMovesToTheTopAndBecomesTheSelection) {
  ComboHistory h;
  for (const char* text : {"a", "b", "c"}) h.Add(text);
  h.selection = 2;
  EXPECT_EQ(h.Add("a"), "a");
  EXPECT_EQ(h.texts, (std::vector<std::string>{"a", "c", "b"}));
  EXPECT_EQ(h.selection, 0);
}

TEST(ComboHistory, TheThirtyFirstDistinctTextPushesTheOldestOut) {
  ComboHistory h;
  for (int i = 0; i < 31; ++i) h.Add(std::to_string(i));
  ASSERT_EQ(h.texts.size(), kComboHistoryMax);
  EXPECT_EQ(h.texts.front(), "30");
  EXPECT_EQ(h.texts.back(), "1");
}

TEST(ComboHistory, ALongTextIsCutTo29BytesWithoutSplittingACharacter) {
  ComboHistory h;
  EXPECT_EQ(h.Add(std::string(40, 'x')), std::string(29, 'x'));
  // 28 single bytes, then a double-byte character (CP932 "あ") that does not fit.
  const std::string text = std::string(28, 'y') + "\x82\xa0";
  EXPECT_EQ(h.Add(text), std::string(28, 'y'));
  EXPECT_EQ(h.texts.size(), 2u);
}

TEST(ComboHistory, AnEmptyTextIsKeptLikeAnyOther) {
  ComboHistory h;
  h.Add("");
  ASSERT_NE(h.Selected(), nullptr);
  EXPECT_EQ(*h.Selected(), "");
}

TEST(ComboHistory, APresetTextIsTakenInAndAnEmptyOneClearsTheSelectionOnly) {
  ComboHistory h;
  h.MakeCurrent("10,20");
  h.MakeCurrent("0,5");
  h.MakeCurrent("10,20");
  EXPECT_EQ(h.texts, (std::vector<std::string>{"10,20", "0,5"}));
  EXPECT_EQ(h.selection, 0);
  h.MakeCurrent("");
  EXPECT_EQ(h.Selected(), nullptr);
  EXPECT_EQ(h.texts.size(), 2u);
}

}  // namespace
}  // namespace melotax::ui
