#include "link/step_decoder.h"

#include "isa/instruction_table.h"
#include "isa/operand_fields.h"

namespace melotax {

namespace {

constexpr uint32_t kCop0Status = 12, kCop0Epc = 14, kCop0ErrorEpc = 30;
constexpr uint32_t kStatusErl = 1u << 2;

StepTargets one(uint32_t a) { return StepTargets{{a, 0}, 1}; }

StepTargets both(uint32_t a, uint32_t b) {
  if (a == b) return one(a);
  return StepTargets{{a, b}, 2};
}

// A branch on a coprocessor condition (BCzF, BCzT and their likely forms)
// names no general register; its taken address is planted first.
bool testsCoprocessorCondition(const InstructionRow& row) {
  return OperandLayoutText(row.layout).find('R') == std::string_view::npos;
}

}  // namespace

StepTargets DecodeStepTargets(uint32_t pc, uint32_t instruction, const std::array<uint32_t, kGprSlots>& gpr,
                              const std::array<uint32_t, kCp0Slots>& cp0) {
  const int index = FindInstructionRow(instruction);
  if (index < 0) return one(pc + 4);
  const InstructionRow& row = InstructionTable()[static_cast<size_t>(index)];
  // Branch and jump targets, and the register of a register jump, are the
  // last operand of their rows.
  const OperandValues operands = ExtractOperands(row, instruction, pc);
  const uint32_t last = operands.count > 0 ? operands.value[operands.count - 1] : 0;
  switch (row.Flow()) {
    case ControlFlow::Branch:
    case ControlFlow::BranchLikely:
      return testsCoprocessorCondition(row) ? both(last, pc + 8) : both(pc + 8, last);
    case ControlFlow::Jump:
    case ControlFlow::JumpAndLink:
      return one(last);
    case ControlFlow::JumpRegister:
    case ControlFlow::JumpAndLinkRegister:
      return one(last == 0 ? 0 : gpr[last]);
    case ControlFlow::ExceptionReturn:
      return one((cp0[kCop0Status] & kStatusErl) ? cp0[kCop0ErrorEpc] : cp0[kCop0Epc]);
    case ControlFlow::None:
      break;
  }
  return one(pc + 4);
}

}  // namespace melotax
