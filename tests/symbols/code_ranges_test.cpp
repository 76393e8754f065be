// The file and the function around an address, as the code windows' locks
// take them, and the file names by module index.
#include "symbols/database/code_ranges.h"

#include <gtest/gtest.h>

#include "symbols/eval/value_location_text.h"
#include "tests/symbols/sample_program.h"

namespace melotax {
namespace {

using sample::kFunc;
using sample::kMain;
using sample::SampleProgram;

struct FunctionCase {
  uint32_t address;
  const char* name;
  uint32_t start, length;
};
// GoogleTest finds this by argument type and prints a failing case by its hex address instead of
// its raw bytes.
void PrintTo(const FunctionCase& c, std::ostream* os) { *os << std::hex << c.address; }

class FunctionRangeTest : public ::testing::TestWithParam<FunctionCase> {};

// The start is the closer below the address of the global symbol and the function scope. The end
// is the next symbol, so func's range takes in split, while an address inside split gets split's
// own start.
TEST_P(FunctionRangeTest, NearerOfSymbolAndScopeRunningToTheNextSymbol) {
  SampleProgram p;
  const std::optional<CodeRange> range = FunctionCodeRange(p.db, GetParam().address);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->name, GetParam().name);
  EXPECT_EQ(range->start, GetParam().start);
  EXPECT_EQ(range->length, GetParam().length);
}

// The last case shows that the fixed length does not depend on the address asked for: 0x8100 +
// 0x400 ends at 0x8500, below 0x9000.
INSTANTIATE_TEST_SUITE_P(Addresses, FunctionRangeTest,
                         ::testing::Values(FunctionCase{kMain, "main", kMain, kFunc - kMain},
                                           FunctionCase{kMain + 0x50, "main", kMain,
                                                        kFunc - kMain},  // inside a nested block
                                           FunctionCase{kFunc + 4, "func", kFunc, sample::kGi - kFunc},
                                           // A static function has no global symbol: its scope is nearer than func.
                                           FunctionCase{0x1204, "split", 0x1200, sample::kGi - 0x1200},
                                           // Behind the last symbol: 0x400 bytes.
                                           FunctionCase{0x9000, "tmpl<int>", 0x8100, 0x400}));

TEST(FunctionRange, NothingBelowTheFirstSymbolOutsideEveryScope) {
  SampleProgram p;
  EXPECT_FALSE(FunctionCodeRange(p.db, 0x0FFF));
}

TEST(ModuleRange, TheFileWhoseLinesHoldTheAddress) {
  SampleProgram p;
  const std::optional<CodeRange> range = ModuleCodeRange(p.db, kMain + 0x10);
  ASSERT_TRUE(range);
  EXPECT_EQ(range->name, "MAIN.C");
  EXPECT_EQ(range->start, kMain);
  // The last line starts at kFunc + 8 and that address still belongs to the range, hence the + 1.
  // kFunc + 0x20 is past it and finds no file.
  EXPECT_EQ(range->length, kFunc + 8 - kMain + 1) << "up to the last line's address";
  EXPECT_FALSE(ModuleCodeRange(p.db, kFunc + 0x20));
  EXPECT_FALSE(ModuleCodeRange(p.db, kMain - 4));
}

TEST(ModuleNames, ByIndexAndCutToTheBaseNameWhenNamesKeepDirectories) {
  SampleProgram p;
  p.db.modules.AddModule("SUB\\UTIL.C", nullptr);
  p.db.modules.CloseModule();
  // Module numbers start at 1, so 0 and a number past the end both give an empty name.
  EXPECT_EQ(SourceFileNameByIndex(p.db, 1), "MAIN.C");
  EXPECT_EQ(SourceFileNameByIndex(p.db, 0), "");
  EXPECT_EQ(SourceFileNameByIndex(p.db, 99), "");
  p.db.settings.gccExtFlag = true;
  p.db.modules.AddModule("util.c", "C:\\WORK\\LIB");
  p.db.modules.CloseModule();
  // With numbering from 1, the count after adding is also the number of the module just added. Its
  // stored name keeps the directory in upper case, and the lookup by index cuts that off.
  const uint32_t kept = p.db.modules.Count();
  EXPECT_EQ(p.db.modules.FileName(kept), "C:\\WORK\\LIB\\UTIL.C");
  EXPECT_EQ(SourceFileNameByIndex(p.db, kept), "UTIL.C");
}

TEST(ValueLocation, MemoryRegistersAndFpuRegisters) {
  EXPECT_EQ(FormatVariableLocation({false, 0, 0x8001A2B0}), "(@8001A2B0)");
  EXPECT_EQ(FormatVariableLocation({true, 16, 0}), "(R16)");
  // Register numbers from 32 on are FPU registers, shown less 32: 44 becomes FR12.
  EXPECT_EQ(FormatVariableLocation({true, 32 + 12, 0}), "(FR12)");
}

}  // namespace
}  // namespace melotax
