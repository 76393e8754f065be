/*
 * Reads the PC through the evaluator's target hooks and looks up the source file or function
 * around it in the symbol database.
 */
#include "symbols/bindings/code_window_symbols.h"

#include <cstdio>

#include "isa/register_names.h"
#include "kernel/services/error_report.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

int GetCodeRangeAtPc(int kind, CodeRange& out) {
  const std::uint32_t pc = EvalTargetHooks.readRegister(kRegisterPc);
  const std::optional<CodeRange> range =
      kind == SourceFileAtPc ? ModuleCodeRange(Symbols(), pc) : FunctionCodeRange(Symbols(), pc);
  // On a miss neither out nor MessageText is touched, so the result must be tested first.
  if (!range) return 0;
  out = *range;
  std::snprintf(MessageText, MessageTextSize, "%s", range->name.c_str());
  return 1;
}

std::string GetSourceFileNameByIndex(std::uint32_t index) { return SourceFileNameByIndex(Symbols(), index); }

}  // namespace melotax
