// MIPS disassembler over the shared instruction table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "isa/disasm_symbols.h"
#include "isa/instruction_table.h"
#include "isa/operand_fields.h"

namespace melotax {

// Decoder state of one instruction word: the row that matched and its operand values.
struct DecodedInstruction {
  std::uint32_t word = 0;
  std::uint32_t address = 0;  // where the word was read; branch and jump targets count from it
  const InstructionRow* row = nullptr;
  OperandValues operands;

  ControlFlow Flow() const { return row->Flow(); }
};

// Finds the first matching row and extracts its operands; empty when no row matches.
std::optional<DecodedInstruction> DecodeInstruction(std::uint32_t word, std::uint32_t address);

// Appends the text of the instruction: mnemonic, TAB and operands, or "????" when no row
// matches. `symbols` may be null: then no register variables or symbol notes are written.
void DisassembleInstruction(std::string& out, std::uint32_t word, std::uint32_t address,
                            const DisasmSymbols* symbols = nullptr);

// The instruction text as a new string.
std::string DisassembleToString(std::uint32_t word, std::uint32_t address, const DisasmSymbols* symbols = nullptr);

// Appends a register operand: "r", "f", "$" or "dr" by class, then the number in decimal.
void FormatRegisterName(std::string& out, RegisterClass registerClass, unsigned number);

// Appends " name " or " name+offset " for the symbol nearest at or below `value`;
// with `exactOnly` nothing unless a symbol starts exactly there. Returns whether a note was written.
bool FormatSymbolOffset(std::string& out, const DisasmSymbols& symbols, std::uint32_t value, std::uint32_t codeAddress,
                        bool exactOnly);

}  // namespace melotax
