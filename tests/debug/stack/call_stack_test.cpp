// The walker over a stack that never ends: whatever the words say, a search
// for a frame stops after its hundred frames and every step after its
// thirty-two words.
#include "debug/stack/call_stack.h"

#include <map>

#include <gtest/gtest.h>

namespace melotax {
namespace {

constexpr std::uint32_t kLoop = 0x1000, kOther = 0x2000, kStackTop = 0x8000;

// loop: addiu sp,sp,-8; sw ra,4(sp); nop ... with every stack word a return
// address into loop again: each frame has a caller one frame further up.
class EndlessStack : public CallStackTarget {
 public:
  std::uint32_t Register(unsigned n) override {
    if (n == 32) return kLoop + 8;
    if (n == 29) return kStackTop;
    if (n == 31) return kLoop + 8;
    return 0;
  }
  std::uint32_t ReadWord(std::uint32_t address) override {
    ++reads;
    if (address == kLoop) return 0x27BDFFF8;
    if (address == kLoop + 4) return 0xAFBF0004;
    if (address >= kStackTop - 8) return stackWord;
    return 0;
  }
  std::uint32_t stackWord = kLoop + 8;
  int reads = 0;
};

class BoundedWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    db.globals.Add("loop", kLoop, 0);
    db.globals.Add("other", kOther, 0);
    db.settings.codeRangeStart = kLoop;
    db.settings.codeRangeLength = kOther + 0x100 - kLoop;
    db.SortSymbolIndex();
  }
  SymbolDb db;
  EndlessStack target;
  CallStack stack{db, target, nullptr};
};

TEST_F(BoundedWalk, AFrameNotOnAnEndlessChainIsGivenUpOn) {
  EXPECT_FALSE(stack.FindActiveFrame(kOther));
  EXPECT_LT(target.reads, 100 * 40) << "the search stopped after its hundred frames";
}

TEST_F(BoundedWalk, EveryStepMovesUpTheStack) {
  stack.Start();
  for (int i = 0; i < 5; ++i) {
    const std::uint32_t sp = stack.State().frameSp;
    ASSERT_EQ(stack.Step(kStepQuiet), 1);
    EXPECT_EQ(stack.State().frameSp, sp + 8);
    EXPECT_FALSE(stack.State().stopped);
  }
}

// A return address that is no code: the thirty-two words above are tried,
// then the walk stops.
TEST_F(BoundedWalk, AReturnAddressOutsideTheCodeIsLookedForInThirtyTwoWords) {
  target.stackWord = 0x10;
  stack.Start();
  ASSERT_EQ(stack.Step(kStepQuiet), 1);
  EXPECT_TRUE(stack.State().stopped);
  // From the caller's stack pointer, above the eight-byte frame.
  EXPECT_EQ(stack.State().frameSp, kStackTop + 8 + 4 * kReturnAddressScanWords);
}

}  // namespace
}  // namespace melotax
