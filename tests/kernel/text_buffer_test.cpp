// Console output into a list window's text buffer.
#include "kernel/screen/text_buffer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/screen/console.h"

namespace melotax {
namespace {

// The lines of the area, up to the empty string after the last.
std::vector<std::string> Lines(const char* area) {
  std::vector<std::string> lines;
  // Each line ends in its own NUL, so size() + 1 steps over it, and a second NUL straight after
  // stops the loop. For "a\0b\0\0", p stands at 0, 2 and 4.
  for (const char* p = area; *p != '\0'; p += lines.back().size() + 1) lines.emplace_back(p);
  return lines;
}

struct BufferCase {
  std::string bytes;
  std::vector<std::string> lines;
};

class TextBuffer : public ::testing::TestWithParam<BufferCase> {};

TEST_P(TextBuffer, MakesLinesOfTheBytes) {
  char area[64];
  BeginTextBuffer(area, sizeof area);
  for (char ch : GetParam().bytes) ConsolePutc(ch);
  // A last line without a line feed counts too: "header\n------" gives two lines, while the empty
  // line in "a\n\nb\n" adds none.
  EXPECT_EQ(EndTextBuffer(), GetParam().lines.size());
  EXPECT_EQ(ConsoleToTextBuffer, 0);
  EXPECT_EQ(Lines(area), GetParam().lines);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Bytes, TextBuffer, ::testing::Values(
    BufferCase{"a\n\nb\n", {"a", "b"}},
    BufferCase{"\nheader\n------", {"header", "------"}},
    BufferCase{"x\ty\r\rz", {"x       y", "z"}},
    BufferCase{"12345678\tz", {"12345678        z"}},
    BufferCase{"\xFF" "1ab\xFE", {"\xFF" "1ab\xFE"}},
    BufferCase{"", {}}));
// clang-format on

TEST(TextBufferRoom, BytesBeyondTheAreaAreDroppedAndTheLinesStayTerminated) {
  char area[8];
  BeginTextBuffer(area, sizeof area);
  for (char ch : std::string("abcdefghij\nxyz")) BufferPutc(ch);
  EndTextBuffer();
  // Six characters, the line's NUL and the NUL that closes the list fill the eight bytes. So
  // "ghij" and the whole second line are lost.
  EXPECT_EQ(Lines(area), std::vector<std::string>{"abcdef"});
}

}  // namespace
}  // namespace melotax
