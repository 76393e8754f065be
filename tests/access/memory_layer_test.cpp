// The memory layer's map helpers, verified writes, byte order and link
// results, with no link open (every block read gives 0xFF bytes).
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "access/target_link.h"
#include "access/target_memory.h"
#include "kernel/services/error_report.h"
#include "kernel/task/startup_options.h"

namespace melotax {
namespace {

// Checks the memory layer through tables of cases, each row giving the inputs and the global state
// expected afterwards. The fixture maps two ranges with a gap between them and clears the memory
// error, so clipping and verified writes can be tried inside, across and outside the map. The
// functions report through globals such as MemoryErrorCode, ErrorFlag and DeadLinkFlag. The tests
// therefore set the ones they look at before the call and put them back afterwards, or one case
// would leak into the next.
class TwoRangeMap : public ::testing::Test {
 protected:
  void SetUp() override {
    TargetMemoryMap.Reset();
    ASSERT_TRUE(TargetMemoryMap.Add(0x1000, 0x1FFF));
    ASSERT_TRUE(TargetMemoryMap.Add(0x8000, 0x8FFF));
    MemoryErrorCode = 0;
  }
  void TearDown() override {
    TargetMemoryMap.Reset();
    MemoryErrorCode = 0;
  }
};

// Both start and last are inclusive. The length has 64 bits because the whole address space,
// 0x100000000 bytes, does not fit in 32.
struct ClipCase {
  std::uint32_t start;
  std::uint32_t last;
  bool keepError;
  std::uint64_t length;
  std::uint16_t errorAfter;
};

class ClipRange : public TwoRangeMap, public ::testing::WithParamInterface<ClipCase> {};

// A range that runs on into the gap is cut, not refused: 0x1800 to 0x8FFF keeps 0x1800 to 0x1FFF,
// 0x800 bytes, although its end lies in the second range. An unmapped start gives length 0, and
// keepError decides whether code 3 stays behind.
TEST_P(ClipRange, KeepsThePartInsideTheRangeOfTheStart) {
  const ClipCase& c = GetParam();
  EXPECT_EQ(ClipRangeToMemoryMap(c.start, c.last, c.keepError), c.length);
  EXPECT_EQ(MemoryErrorCode, c.errorAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipRange,
                         ::testing::Values(ClipCase{0x1000, 0x1FFF, true, 0x1000, 0},  // all of one range
                                           ClipCase{0x1800, 0x8FFF, true, 0x800,
                                                    0},                           // cut at the end of the start's range
                                           ClipCase{0x1FFF, 0x1FFF, true, 1, 0},  // one byte
                                           ClipCase{0x3000, 0x3FFF, true, 0, 3},  // unmapped start keeps the error
                                           ClipCase{0x3000, 0x3FFF, false, 0, 0},   // ... or clears it
                                           ClipCase{0x8800, 0x87FF, true, 0, 0}));  // last below start

TEST(ClipRangeEmptyMap, TheWholeSpaceIsOneRange) {
  TargetMemoryMap.Reset();
  EXPECT_EQ(ClipRangeToMemoryMap(0, 0xFFFFFFFFu, false), 0x100000000ull);
  // This call takes a length instead of a last address. 0xFFFFFFF0 plus 0x100 would wrap past the
  // top, so the 16 bytes up to 0xFFFFFFFF remain.
  EXPECT_EQ(ClipToMemoryMap(0xFFFFFFF0u, 0x100, false), 0x10u);
}

struct VersionCase {
  std::string reply;
  std::string line;
};

class VersionLine : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionLine, IsTheFirstLineOfPlainCharacters) {
  EXPECT_EQ(MonitorVersionLine(GetParam().reply), GetParam().line);
}

// A line end, a tab or a byte above 0x7F ends the line, and the terminator is not part of it. A
// reply without one is cut at 127 characters.
INSTANTIATE_TEST_SUITE_P(Cases, VersionLine,
                         ::testing::Values(VersionCase{"V1.0\r\nROM monitor\r\n", "V1.0"},
                                           VersionCase{"V1.0\nmore", "V1.0"}, VersionCase{"V1.0\x82\xa0", "V1.0"},
                                           VersionCase{"V1.0\tbeta", "V1.0"}, VersionCase{"", ""},
                                           VersionCase{std::string(300, 'v'), std::string(127, 'v')}));

// With no link every read-back gives 0: like a location that keeps nothing.
struct VerifyCase {
  // The 8, 16 and 32-bit writers share this signature, so one table drives them all.
  void (*write)(std::uint32_t, std::uint32_t);
  std::uint32_t address;
  std::uint32_t value;
  std::uint16_t errorFlag;
  std::uint16_t memoryError;
};

class WriteVerify : public TwoRangeMap, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(WriteVerify, ADifferentReadBackSetsTheCommandErrorFlag) {
  const VerifyCase& c = GetParam();
  // The fixture clears MemoryErrorCode but not ErrorFlag, so the flag is reset here and again at
  // the end.
  ErrorFlag = 0;
  c.write(c.address, c.value);
  EXPECT_EQ(ErrorFlag, c.errorFlag);
  EXPECT_EQ(MemoryErrorCode, c.memoryError);
  ErrorFlag = 0;
}

// In the mapped rows the read-back counts as 0: writing 0 matches and 0x5A does not. For the
// 16-bit write 0x10000 is cut to 0x0000 and matches too, while 0x8000 keeps its top bit and fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteVerify,
    ::testing::Values(VerifyCase{WriteVerify8, 0x1000, 0, 0, 0}, VerifyCase{WriteVerify8, 0x1000, 0x5A, 1, 0},
                      VerifyCase{WriteVerify16, 0x1002, 0x10000, 0, 0},  // only the unit's bits count
                      VerifyCase{WriteVerify16, 0x1002, 0x8000, 1, 0}, VerifyCase{WriteVerify32, 0x1004, 1, 1, 0},
                      VerifyCase{WriteVerify32, 0x3000, 0xFFFFFFFF, 0, 3}));  // outside: skipped, reads all ones

struct SwapCase {
  std::uint16_t littleEndian;
  std::uint32_t value;
  std::uint32_t swapped32;
  std::uint32_t swapped16;
};

class TargetSwap : public ::testing::TestWithParam<SwapCase> {};

// The byte order is a global, so it is saved and restored; EXPECT rather than ASSERT lets the test
// reach the restore after a mismatch. The 16-bit swap works on the low half: 0x11223344 gives
// 0x4433 for a big-endian target and plain 0x3344 for a little-endian one.
TEST_P(TargetSwap, ReversesBytesOnlyForABigEndianTarget) {
  const std::uint16_t saved = TargetLittleEndian;
  TargetLittleEndian = GetParam().littleEndian;
  EXPECT_EQ(TargetSwap32(GetParam().value), GetParam().swapped32);
  EXPECT_EQ(TargetSwap16(GetParam().value), GetParam().swapped16);
  TargetLittleEndian = saved;
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetSwap,
                         ::testing::Values(SwapCase{1, 0x11223344, 0x11223344, 0x3344},
                                           SwapCase{0, 0x11223344, 0x44332211, 0x4433},
                                           SwapCase{0, 0x000000FF, 0xFF000000, 0xFF00}));

TEST(LowAddress, IsBelowOneMegabyte) {
  EXPECT_EQ(IsLowAddress(0xFFFFF), 1);
  EXPECT_EQ(IsLowAddress(0x100000), 0);
}

struct ResultCase {
  std::uint32_t code;
  bool quiet;
  std::uint16_t errorFlag;
  std::uint16_t deadLink;
  std::uint16_t errorWord;
};

class LinkResult : public ::testing::TestWithParam<ResultCase> {};

TEST_P(LinkResult, BecomesTheErrorStateOfTheCommand) {
  const ResultCase& c = GetParam();
  ErrorFlag = 0;
  ErrorWord = 0;
  // Starts set, so that a success clearing it can be told from a failure leaving it alone.
  DeadLinkFlag = 1;
  // The quiet form records the error text but leaves ErrorFlag at 0; the other form also hands its
  // code back to the caller.
  if (c.quiet)
    CheckLumResultQuiet(c.code);
  else
    EXPECT_EQ(CheckLumResult(c.code), c.code);
  EXPECT_EQ(ErrorFlag, c.errorFlag);
  EXPECT_EQ(DeadLinkFlag, c.deadLink);
  EXPECT_EQ(ErrorWord, c.errorWord);
  ErrorFlag = ErrorWord = DeadLinkFlag = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LinkResult,
    ::testing::Values(ResultCase{0, false, 0, 0, 0},                      // success clears the dead link
                      ResultCase{7, false, 7, 1, ErrorWordLinkText},      // a failure keeps it
                      ResultCase{101, false, 101, 1, ErrorWordLinkText},  // the link is gone
                      ResultCase{117, true, 0, 1, ErrorWordLinkText},     // unit accesses leave the flag
                      ResultCase{116, false, 0, 1, ErrorWordLinkText},    // reported, but no command error
                      ResultCase{0, true, 0, 0, 0}));

}  // namespace
}  // namespace melotax
