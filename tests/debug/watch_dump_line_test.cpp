// The dump line of a watch entry, with no link open (every block read gives
// 0xFF bytes).
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "access/target_memory.h"
#include "debug/memory/memory_dump.h"
#include "kernel/macro/arguments.h"
#include "kernel/screen/console.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {
namespace {

// Captures the line DumpLine prints for an address and checks when a symbol's name appears in it;
// the symbols, target map and error code are globals, so TearDown clears them for the next test.
class WatchDumpLine : public ::testing::Test {
 protected:
  void SetUp() override {
    TargetMemoryMap.Reset();
    ASSERT_TRUE(TargetMemoryMap.Add(0x1000, 0x1FFF));
    MemoryErrorCode = 0;
  }
  void TearDown() override {
    Symbols().ResetForLoad();
    TargetMemoryMap.Reset();
    MemoryErrorCode = 0;
  }
  std::string Line(std::uint32_t address, int mode) {
    // One zeroed byte beyond kCaptureLimit, so a capture of that length still ends in a null when
    // it becomes a std::string.
    char buffer[kCaptureLimit + 1] = {};
    SizeSuffix = 'D';
    BeginCaptureOutput(buffer);
    DumpLine(address, kDumpHex, 2, 1, mode);
    EndCaptureOutput();
    return buffer;
  }
};

TEST_F(WatchDumpLine, NamesTheSymbolAtExactlyTheFirstAddress) {
  ASSERT_EQ(Symbols().globals.Add("counter", 0x1000, 0), 0);
  Symbols().SortSymbolIndex();
  const std::string named = Line(0x1000, kDumpWatch);
  // The 8 characters are the space and the name, so nothing, not even a newline, may follow them.
  EXPECT_EQ(named.substr(named.size() - 8), " counter") << named;
  // Four bytes past the symbol, even a name with an offset would fail.
  const std::string unnamed = Line(0x1004, kDumpWatch);
  EXPECT_EQ(unnamed.find("counter"), std::string::npos) << unnamed;
  EXPECT_EQ(Line(0x1000, kDumpWindow).find("counter"), std::string::npos) << "only watch entries are named";
}

}  // namespace
}  // namespace melotax
