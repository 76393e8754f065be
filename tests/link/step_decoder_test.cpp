/*
 * Checks, one instruction word at a time, which addresses a single step from kPc can reach. Each
 * StepCase in the table gives a word, its expected successors in order and, where it matters, a
 * CP0 Status. The one test body puts recognisable addresses in the registers that a jump or ERET
 * may read, runs DecodeStepTargets and compares the result.
 */
#include "link/step_decoder.h"

#include <vector>

#include <gtest/gtest.h>

using namespace melotax;

namespace {

constexpr uint32_t kPc = 0x80010100;

struct StepCase {
  const char* name;
  uint32_t instruction;
  std::vector<uint32_t> successors;
  uint32_t status = 0;  // CP0 Status
};

class StepSuccessors : public ::testing::TestWithParam<StepCase> {};

TEST_P(StepSuccessors, Decode) {
  const StepCase& c = GetParam();
  std::array<uint32_t, kGprSlots> gpr{};
  std::array<uint32_t, kCp0Slots> cp0{};
  // Each register holds a different address, so a target taken from the wrong one shows up as a
  // mismatch.
  gpr[9] = 0x80020000;
  gpr[31] = 0x80030000;
  cp0[12] = c.status;
  cp0[14] = 0x80040000;  // EPC
  cp0[30] = 0x80050000;  // ErrorEPC
  const StepTargets t = DecodeStepTargets(kPc, c.instruction, gpr, cp0);
  // Fatal on purpose: the loop indexes successors by t.count and would run past the vector if the
  // counts differed.
  ASSERT_EQ(t.count, static_cast<int>(c.successors.size()));
  for (int i = 0; i < t.count; ++i)
    EXPECT_EQ(t.address[static_cast<size_t>(i)], c.successors[static_cast<size_t>(i)]) << i;
}

// The offset counts words from kPc + 4, so 5 gives 0x80010104 + 20 = 0x80010118.
const uint32_t kTaken = kPc + 4 + 5 * 4;  // offset 5

// Order matters: coprocessor branches list the taken address first, the other two-way branches kPc
// + 8. beq_offset_one has one successor because its target, kPc + 4 + 4, is kPc + 8 itself. For j,
// the index 0x4000 shifted left by 2 is 0x10000, which joins the top four address bits as
// 0x80010000.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StepSuccessors,
    ::testing::Values(StepCase{"jr_ra", 0x03E00008, {0x80030000}}, StepCase{"jalr_t1", 0x0120F809, {0x80020000}},
                      StepCase{"addu", 0x00851021, {kPc + 4}}, StepCase{"syscall", 0x0000000C, {kPc + 4}},
                      StepCase{"beq_offset_one", 0x10000001, {kPc + 8}}, StepCase{"beq", 0x10220005, {kPc + 8, kTaken}},
                      StepCase{"bne_back", 0x1422FFFC, {kPc + 8, kPc + 4 - 16}},
                      StepCase{"blez", 0x18400005, {kPc + 8, kTaken}}, StepCase{"bgtz", 0x1C400005, {kPc + 8, kTaken}},
                      StepCase{"beql", 0x50220005, {kPc + 8, kTaken}}, StepCase{"bnel", 0x54220005, {kPc + 8, kTaken}},
                      StepCase{"blezl", 0x58400005, {kPc + 8, kTaken}},
                      StepCase{"bgtzl", 0x5C400005, {kPc + 8, kTaken}}, StepCase{"bltz", 0x04400005, {kPc + 8, kTaken}},
                      StepCase{"bgezal", 0x04510005, {kPc + 8, kTaken}},
                      StepCase{"bgezall", 0x04530005, {kPc + 8, kTaken}},
                      // Trap-immediates: the low half is an immediate, not a branch offset.
                      StepCase{"teqi", 0x044C0005, {kPc + 4}}, StepCase{"tgei", 0x04480005, {kPc + 4}},
                      StepCase{"bc0f", 0x41000005, {kTaken, kPc + 8}}, StepCase{"bc1t", 0x45010005, {kTaken, kPc + 8}},
                      StepCase{"bc1fl", 0x45020005, {kTaken, kPc + 8}}, StepCase{"add_s", 0x46020000, {kPc + 4}},
                      StepCase{"mtc0", 0x40826000, {kPc + 4}}, StepCase{"j", 0x08004000, {0x80010000}},
                      StepCase{"jal", 0x0C004010, {0x80010040}},
                      // ERET returns to EPC, or to ErrorEPC while Status.ERL is set.
                      StepCase{"eret", 0x42000018, {0x80040000}}, StepCase{"eret_erl", 0x42000018, {0x80050000}, 0x4},
                      StepCase{"addiu", 0x24020001, {kPc + 4}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
