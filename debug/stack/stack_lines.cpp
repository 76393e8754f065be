/*
 * Formats a line of the stack window from the saved register image and target memory. GetStackLine
 * samples the run state once, then appends the offset, the optional address, the word and the
 * optional symbol in that fixed order, so columns line up between calls.
 */
#include "debug/stack/stack_lines.h"

#include <cstdio>

#include "access/register_image.h"
#include "access/target_memory.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

ListViewOptionsRecord ListViewOptions;

namespace {
constexpr std::uint16_t kTargetRunning = 1;
constexpr std::uint32_t kUnreadWord = 0xFFFFFFFF;
}  // namespace

std::string GetStackLine(int n) {
  const bool running = (TargetRunState & kTargetRunning) != 0;
  const std::uint32_t sp = RegisterImage.sp();
  const std::uint32_t offset = 4u * static_cast<std::uint32_t>(n);
  const std::uint32_t address = sp + offset;
  char buffer[64];
  std::string line = " SP";
  if (n == 0) {
    line += "    ";
  } else {
    std::snprintf(buffer, sizeof buffer, "+%3x", unsigned(offset));
    line += buffer;
  }
  if (ListViewOptions.stack & kStackAddressColumn) {
    std::snprintf(buffer, sizeof buffer, "[%08X]", unsigned(address));
    line += buffer;
  }
  // A running target's memory is not read; the filler word is also never looked up as a symbol.
  const std::uint32_t word = running ? kUnreadWord : ReadTarget32(address);
  std::snprintf(buffer, sizeof buffer, " : %08X", unsigned(word));
  line += buffer;
  if ((ListViewOptions.stack & kStackSymbolColumn) && !running)
    if (std::optional<std::string> symbol = Symbols().AddressToSymbol(word, true)) line += " " + *symbol;
  return line;
}

}  // namespace melotax
