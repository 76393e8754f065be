#include "link/step_decoder.h"

namespace melotax {

namespace {

enum Opcode : uint32_t { Special = 0, RegImm = 1, J = 2, Jal = 3, Cop0 = 16, Cop3 = 19 };
constexpr uint32_t kFunctJr = 8, kFunctJalr = 9;
constexpr uint32_t kFunctEret = 0x18;
constexpr uint32_t kCop0Status = 12, kCop0Epc = 14, kCop0ErrorEpc = 30;
constexpr uint32_t kStatusErl = 1u << 2;

// The conditional branches: BEQ, BNE, BLEZ, BGTZ and their likely forms.
bool isConditionalBranchOpcode(uint32_t op) { return (op >= 4 && op <= 7) || (op >= 20 && op <= 23); }

// REGIMM rt values that branch: BLTZ, BGEZ, BLTZL, BGEZL and the linking forms.
// The others (TGEI ... TNEI) are trap-immediates: their low half is no offset.
bool isRegImmBranch(uint32_t rt) { return rt <= 3 || (rt >= 16 && rt <= 19); }

// BC0F ... BC3TL: bits 25 to 16 are 0x100 to 0x103.
bool isCopBranch(uint32_t instruction) {
  const uint32_t sub = (instruction >> 16) & 0x3FF;
  return sub >= 0x100 && sub <= 0x103;
}

bool isEret(uint32_t instruction) {
  return (instruction >> 26) == Cop0 && (instruction & (1u << 25)) && (instruction & 0x3F) == kFunctEret;
}

StepTargets one(uint32_t a) { return StepTargets{{a, 0}, 1}; }

StepTargets both(uint32_t a, uint32_t b) {
  if (a == b) return one(a);
  return StepTargets{{a, b}, 2};
}

uint32_t branchTarget(uint32_t pc, uint32_t instruction) {
  const auto offset = static_cast<int32_t>(static_cast<int16_t>(instruction & 0xFFFF));
  return pc + 4 + static_cast<uint32_t>(offset * 4);
}

}  // namespace

StepTargets DecodeStepTargets(uint32_t pc, uint32_t instruction, const std::array<uint32_t, kGprSlots>& gpr,
                              const std::array<uint32_t, kCp0Slots>& cp0) {
  const uint32_t op = instruction >> 26;
  const uint32_t rs = (instruction >> 21) & 31;
  const uint32_t rt = (instruction >> 16) & 31;
  if (op == Special) {
    const uint32_t funct = instruction & 0x3F;
    if (funct == kFunctJr || funct == kFunctJalr) return one(rs == 0 ? 0 : gpr[rs]);
    return one(pc + 4);
  }
  if (op == RegImm) {
    if (isRegImmBranch(rt)) return both(pc + 8, branchTarget(pc, instruction));
    return one(pc + 4);
  }
  if (isConditionalBranchOpcode(op)) return both(pc + 8, branchTarget(pc, instruction));
  if (op == J || op == Jal) return one((pc & 0xF0000000u) | ((instruction & 0x03FFFFFFu) << 2));
  if (isEret(instruction)) return one((cp0[kCop0Status] & kStatusErl) ? cp0[kCop0ErrorEpc] : cp0[kCop0Epc]);
  if (op >= Cop0 && op <= Cop3 && isCopBranch(instruction)) return both(branchTarget(pc, instruction), pc + 8);
  return one(pc + 4);
}

}  // namespace melotax
