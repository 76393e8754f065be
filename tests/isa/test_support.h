// Helpers shared by the debug tests: a plain number evaluator and GNU binutils as oracles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "isa/line_assembler.h"

namespace melotax::test {

// Numbers as the command syntax writes them in the default radix 16: an optional '-' and
// hexadecimal digits.
std::optional<std::uint32_t> EvaluateHex(std::string_view text);
OperandEvaluator HexEvaluator();

// One instruction as objdump prints it: "mnemonic\toperands" (lower case, numeric registers).
// Runs mips-linux-gnu-objdump once over all words, placed from `vma` on.
std::vector<std::string> ObjdumpInstructions(const std::vector<std::uint32_t>& words, const std::string& machine,
                                             std::uint32_t vma);

// Assembles the lines with mips-linux-gnu-as for the machine (at address 0, no macros,
// no reordering) and returns the words, one per line; empty when as fails.
std::vector<std::uint32_t> GnuAssemble(const std::vector<std::string>& lines, const std::string& arch);

// Compiles C source with mips-linux-gnu-gcc (big-endian, the given -march and -mabi, -O2,
// no PIC) and returns the words of its .text section; empty when the compiler fails.
std::vector<std::uint32_t> CompileToWords(const std::string& source, const std::string& arch, const std::string& abi);

// Whether the binutils MIPS tools are installed.
bool HaveMipsBinutils();

}  // namespace melotax::test
