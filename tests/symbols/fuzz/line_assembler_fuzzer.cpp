// The line assembler of the A command: any text as one line at any address,
// numbers in hexadecimal as the command's default radix reads them. A line
// it takes is disassembled again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "isa/disassembler.h"
#include "isa/line_assembler.h"

namespace {

std::optional<std::uint32_t> HexNumber(std::string_view text) {
  const std::string copy(text);
  if (copy.empty()) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(copy.c_str(), &end, 16);
  if (*end != '\0') return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const std::uint32_t address = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  const std::string_view line(reinterpret_cast<const char*>(data + 4), size - 4);
  melotax::TokenizeOperands(line, HexNumber);
  if (const std::optional<std::uint32_t> word = melotax::AssembleLine(line, address, HexNumber))
    melotax::DisassembleToString(*word, address);
  return 0;
}
