// Which bit fields of an instruction word become the operands of each operand kind,
// and the way back from operand values to bits.
#pragma once

#include <cstdint>
#include <optional>

#include "isa/instruction_table.h"

namespace melotax {

// Up to four operand values taken from one instruction word, in the kind's order.
struct OperandValues {
  int count = 0;
  std::uint32_t value[4] = {};
};

// Extracts the operands of `row` from `word`; `address` is where the word was read
// (branch and jump targets are relative to it).
OperandValues ExtractOperands(const InstructionRow& row, std::uint32_t word, std::uint32_t address);

// Number of operands the row's kind takes.
int OperandCount(const InstructionRow& row);

// Puts the operand values back into the row's fields, starting from the row's match value.
// Values beyond the kind's operand count are ignored. Empty when a value does not fit its field.
std::optional<std::uint32_t> EncodeOperands(const InstructionRow& row, const OperandValues& operands,
                                            std::uint32_t address);

}  // namespace melotax
