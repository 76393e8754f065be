/*
 * Checks the starting contents of an HBPdat, and that Set replaces them and the getters respect
 * the size of the caller's buffer.
 */
#include "ui/app/hbp_data.h"

#include <gtest/gtest.h>

namespace melotax {
namespace {

TEST(HbpData, StartsWithOneAnEmptyTextAndTwo) {
  HBPdat data;
  char text[8];
  data.GetText1(text, sizeof text);
  EXPECT_STREQ(text, "1");
  data.GetText2(text, sizeof text);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(data.GetValue(), 2);
}

TEST(HbpData, SetReplacesAllThreeAndCopiesOutWithinTheCallersBuffer) {
  HBPdat data;
  data.Set("abcdefghij", "xy", 7);
  // Four bytes hold three characters and the ending zero, so the ten-letter text comes out as
  // "abc".
  char small[4];
  data.GetText1(small, sizeof small);
  EXPECT_STREQ(small, "abc");
  char text[16];
  data.GetText2(text, sizeof text);
  EXPECT_STREQ(text, "xy");
  EXPECT_EQ(data.GetValue(), 7);
}

}  // namespace
}  // namespace melotax
