/*
 * Checks byte-level helpers for strings, cell planes, segmented addresses and little-endian values
 * against small fixed results. CopyBytes takes its source first, unlike memcpy, while the cell
 * plane copies take the destination first.
 */
#include "kernel/services/byte_primitives.h"

#include <array>
#include <cstring>

#include <gtest/gtest.h>

namespace melotax {
namespace {

TEST(BytePrimitives, CompareNoCaseKeepsDoubleByteCharactersExact) {
  EXPECT_EQ(StrCompareNoCase("main.c", "MAIN.C"), 0);
  EXPECT_LT(StrCompareNoCase("abc", "ABD"), 0);
  EXPECT_GT(StrCompareNoCase("abcd", "ABC"), 0);
  // "ア" is 83 41 and "ヂ" is 83 61: their second bytes differ only in ASCII case.
  EXPECT_NE(StrCompareNoCase("\x83\x41", "\x83\x61"), 0);
  // The letters around the double-byte pair still compare without case.
  EXPECT_EQ(StrCompareNoCase("x\x83\x41y", "X\x83\x41Y"), 0);
}

TEST(BytePrimitives, CopiesOverlappingBlocks) {
  char text[] = "abcdef";
  // Source and destination overlap: a plain forward loop would read bytes it had already written
  // and give "ababab".
  CopyBytes(text, text + 2, 4);
  EXPECT_STREQ(text, "ababcd");
  CopyBytes(text + 2, text, 4);
  EXPECT_STREQ(text, "abcdcd");
  CopyBytes(nullptr, nullptr, 0);
  FillBytes(text, 'z', 3);
  EXPECT_STREQ(text, "zzzdcd");
  char joined[16] = "ab";
  EXPECT_STREQ(StrAppend(joined, "cd"), "abcd");
  EXPECT_EQ(StrLength(joined), 4u);
}

TEST(BytePrimitives, CellPlanesAreEverySecondByte) {
  std::array<std::uint8_t, 8> cells{'a', 7, 'b', 7, 'c', 7, 'd', 7};
  // Starting at offset 1 reaches bytes 1, 3 and 5, so the last 7 survives.
  FillCellPlane(cells.data() + 1, 0x70, 3);
  EXPECT_EQ(cells, (std::array<std::uint8_t, 8>{'a', 0x70, 'b', 0x70, 'c', 0x70, 'd', 7}));
  const std::uint8_t text[] = {'x', 'y'};
  CopyToCellPlane(cells.data() + 2, text, 2);
  std::uint8_t back[4] = {};
  CopyFromCellPlane(back, cells.data(), 4);
  EXPECT_EQ(std::memcmp(back, "axyd", 4), 0);
}

TEST(BytePrimitives, SegmentedAndLittleEndianValues) {
  // 0x1234 * 16 + 5 = 0x12345; ParagraphOf and RemainderOf below split that sum back into 0x1234
  // and 5.
  EXPECT_EQ(LinearAddress(0x12340005), 0x12345u);
  EXPECT_EQ(LinearAddress(0xFFFF0010), 0x00000u);  // wraps at 20 bits
  EXPECT_EQ(ParagraphOf(0x12345), 0x1234u);
  EXPECT_EQ(RemainderOf(0x12345), 0x5u);
  std::uint8_t bytes[4];
  StoreLE32(bytes, 0x80001234);
  EXPECT_EQ(bytes[0], 0x34);
  EXPECT_EQ(bytes[3], 0x80);
  EXPECT_EQ(LoadLE32(bytes), 0x80001234u);
  StoreLE16(bytes, 0xBEEF);
  EXPECT_EQ(LoadLE16(bytes), 0xBEEF);
  EXPECT_EQ(bytes[0], 0xEF);
}

}  // namespace
}  // namespace melotax
