/*
 * Checks printf-style formatting by comparing the finished text. Table rows go through a helper
 * with a 512-byte buffer, while the tests below it use a tiny buffer or a counting sink to reach
 * the length limits. Target strings depend on the global PrintfTargetMode and on a hook that reads
 * target memory, so that test sets both and puts them back before it checks the text.
 */
#include "kernel/screen/format.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/services/subsystem_hooks.h"

namespace melotax {
namespace {

struct FormatCase {
  const char* format;
  std::vector<FormatArg> args;
  const char* expected;
};

std::string Format(const char* format, const std::vector<FormatArg>& args) {
  char buffer[512];
  FormatToBufferV(buffer, sizeof buffer, format, args);
  return buffer;
}

class FormatTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, Formats) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(Format(c.format, c.args), c.expected) << "format: " << c.format;
}

// Several rows differ from standard printf: "%05d" of -12 puts the zeros before the sign and gives
// 00-12, %x prints capitals, a precision on %d cuts digits so that 12345 becomes 12, and a missing
// argument prints as 0.
INSTANTIATE_TEST_SUITE_P(
    Conversions, FormatTable,
    testing::Values(FormatCase{"%08lx", {0x1234AB}, "001234AB"}, FormatCase{"%-5d|", {42}, "42   |"},
                    FormatCase{"%5s", {"ab"}, "   ab"}, FormatCase{"%.3s", {"abcdef"}, "abc"},
                    FormatCase{"%05d", {-12}, "00-12"}, FormatCase{"%y%d", {7}, "y7"},
                    FormatCase{"%d", {0x80000000u}, "-2147483648"}, FormatCase{"%u", {0xFFFFFFFFu}, "4294967295"},
                    FormatCase{"%o", {8}, "10"}, FormatCase{"%x %X", {0xabcu, 0xdefu}, "ABC DEF"},
                    FormatCase{"%c%c", {'h', 0x169}, "hi"}, FormatCase{"%.2d", {12345}, "12"},
                    FormatCase{"%*d", {6, 42}, "    42"}, FormatCase{"%-*d|", {4, 7}, "7   |"},
                    FormatCase{"%.*s", {2, "xyz"}, "xy"}, FormatCase{"%%", {}, "%"},
                    FormatCase{"%-08d|", {5}, "5       |"}, FormatCase{"%s", {static_cast<const char*>(nullptr)}, ""},
                    FormatCase{"%d %d", {1}, "1 0"}, FormatCase{"%ld", {-1}, "-1"}, FormatCase{"abc%", {}, "abc"}));

TEST(FormatOutput, BufferBoundsWhateverThePrecision) {
  char buffer[8];
  const std::size_t n = FormatToBuffer(buffer, sizeof buffer, "%.30000s%20d", "abcdefghijkl", 1);
  // Seven characters and the NUL fill the buffer. The result counts what was stored, not the full
  // length that snprintf would return.
  EXPECT_EQ(n, 7u);
  EXPECT_STREQ(buffer, "abcdefg");
}

TEST(FormatOutput, HugeStarWidthIsClamped) {
  std::string out;
  struct Counter final : FormatSink {
    std::size_t count = 0;
    void Put(char) override { ++count; }
  } counter;
  const FormatArg args[] = {0x7FFFFFFF, 1};
  FormatOutput(counter, "%*d", args);
  EXPECT_EQ(counter.count, static_cast<std::size_t>(kFormatFieldLimit));
}

TEST(FormatOutput, TargetStringsUseAmpersandAndStopAtTheLimit) {
  SubsystemHooks saved = Hooks;
  // Addresses 0x1000 to 0x1002 read as "abc" and the rest as 'z', so no NUL ever ends the string.
  Hooks.ReadTarget8 = [](std::uint32_t address) -> std::uint8_t {
    return address < 0x1003 ? static_cast<std::uint8_t>('a' + (address - 0x1000)) : 'z';
  };
  PrintfTargetMode = 1;
  char buffer[4096];
  FormatToBuffer(buffer, sizeof buffer, "&d %d &s", 5, 0x1000);
  PrintfTargetMode = 0;
  Hooks = saved;
  const std::string text = buffer;
  ASSERT_EQ(text.substr(0, 8), "5 %d abc");
  // A target string that never ends is cut at the limit.
  EXPECT_EQ(text.size(), 5 + kTargetStringLimit);
}

TEST(FormatOutput, FormatSignedAndUnsignedWriteRightToLeft) {
  char buffer[40];
  char* end = buffer + sizeof buffer - 1;
  *end = '\0';
  EXPECT_STREQ(FormatSigned(-255, 16, end), "-FF");
  // 2 to the power 31 is 2 times 8 to the power 10, hence a 2 and ten zeros in octal.
  EXPECT_STREQ(FormatUnsigned(0x80000000u, 8, end), "20000000000");
}

}  // namespace
}  // namespace melotax
