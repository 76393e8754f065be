// Target code as the stop report and the breakpoint texts read it: words
// through the memory layer, labels from the installed RunSymbols, source
// lines as the code pane reads them.
#pragma once

#include "debug/code/code_source.h"

namespace melotax {

class TargetCodeSource final : public CodeSource {
 public:
  std::optional<std::uint32_t> FetchInstructionWord(std::uint32_t address) override;
  bool IsMapped(std::uint32_t address) const override;
  std::string LabelText(std::uint32_t address, bool allowOffset) const override;
  std::optional<std::string> SourceLineAt(std::uint32_t address) override;
  const DisasmSymbols* Symbols() const override { return nullptr; }
};

}  // namespace melotax
