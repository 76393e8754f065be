// The code commands' adapters over the memory layer and the kernel, without a link:
// reads outside the map and a dead link never reach the emulator.
#include "debug/code/task_code_access.h"

#include <gtest/gtest.h>

#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/code/code_listing.h"
#include "kernel/macro/arguments.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"

namespace melotax {
namespace {

// The tests steer the adapters through global state: the memory map, the dead-link flag, the stop
// request and the error variables. Only 0x80000000 to 0x807FFFFF is mapped, so 0x90000000 serves
// as the unreadable address. TearDown puts the globals back, since later tests in the same process
// share them.
class TaskCodeAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    TargetMemoryMap.Reset();
    TargetMemoryMap.Add(0x80000000, 0x807FFFFF);
  }
  void TearDown() override {
    TargetMemoryMap.Reset();
    DeadLinkFlag = 0;
    MemoryErrorCode = 0;
    StopRequestCode = StopNone;
    ErrorFlag = 0;
  }
  TaskCodeSource source;
};

TEST_F(TaskCodeAccess, UnreadableWordsShowAllOnesAndQuestionMarks) {
  DeadLinkFlag = 1;
  EXPECT_EQ(FormatDisasmLine(0x80000000, source), "80000000 FFFFFFFF    ???");
  // With the link alive again, the second line can fail only because of the map.
  DeadLinkFlag = 0;
  EXPECT_EQ(FormatDisasmLine(0x90000000, source), "90000000 FFFFFFFF    ???");
}

TEST_F(TaskCodeAccess, AFailedFetchKeepsAnEarlierMemoryErrorAndDropsItsOwn) {
  EXPECT_FALSE(source.FetchInstructionWord(0x90000000));
  EXPECT_EQ(MemoryErrorCode, 0);
  MemoryErrorCode = kMemoryErrorOutsideMap;
  EXPECT_FALSE(source.FetchInstructionWord(0x90000000));
  EXPECT_EQ(MemoryErrorCode, kMemoryErrorOutsideMap);
}

TEST_F(TaskCodeAccess, TheMapIsCheckedOnlyWhileACommandRuns) {
  EXPECT_TRUE(source.IsMapped(0x90000000));
  StopRequestCode = StopCommandRunning;
  EXPECT_FALSE(source.IsMapped(0x90000000));
  // The last whole word of the map: its four bytes end at 0x807FFFFF.
  EXPECT_TRUE(source.IsMapped(0x807FFFFC));
  EXPECT_EQ(MemoryErrorCode, 0);
}

TEST_F(TaskCodeAccess, OperandsAreEvaluatedInTheRadixAndLeaveTheErrorFlag) {
  ErrorFlag = 0;
  EXPECT_EQ(EvaluateOperand("10"), 0x10u);
  // Negative operands wrap to 32 bits: -0x18 becomes 0xFFFFFFE8.
  EXPECT_EQ(EvaluateOperand("-18"), static_cast<std::uint32_t>(-0x18));
  EXPECT_FALSE(EvaluateOperand("10 zz"));
  EXPECT_FALSE(EvaluateOperand(""));
  EXPECT_EQ(ErrorFlag, 0);
  // A flag raised earlier neither blocks the evaluation nor is cleared by it.
  ErrorFlag = 1;
  EXPECT_EQ(EvaluateOperand("4"), 4u);
  EXPECT_EQ(ErrorFlag, 1);
}

// The number is right-aligned in four places, so 28 gets two blanks, while 12345 takes five places
// uncut. The expected text is split after \x06 because the digits would otherwise be read as part
// of the hex escape.
TEST_F(TaskCodeAccess, ListingSourceLinesNameTheFileAndColourTheLineNumber) {
  EXPECT_EQ(ListingSourceLine("MAIN.C", 28, "{"), "MAIN.C:\xFF\x06  28\xFE:{");
  EXPECT_EQ(ListingSourceLine("A.C", 12345, ""),
            "A.C:\xFF\x06"
            "12345\xFE:");
}

}  // namespace
}  // namespace melotax
