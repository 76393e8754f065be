// The code commands' views of the running debugger: target memory through the
// memory layer, symbols from the symbol database, the code view of the kernel
// and the console of the command task.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "debug/code/assemble_command.h"
#include "debug/code/code_listing.h"
#include "debug/code/symbol_store_symbols.h"

namespace melotax {

// Evaluates an operand in the numeric command syntax (current radix); the
// command's error flag is left as it was.
std::optional<std::uint32_t> EvaluateOperand(std::string_view text);

class TaskConsole final : public ConsoleSink {
 public:
  void Write(std::string_view text) override;
  bool BreakKey() override;
};

// Target code with the symbol database's names, notes and source lines: the
// one view of code that every listing, the code pane and the stop report
// disassemble through. Words come through the memory layer.
class TaskCodeSource final : public CodeSource {
 public:
  TaskCodeSource();
  std::optional<std::uint32_t> FetchInstructionWord(std::uint32_t address) override;
  bool IsMapped(std::uint32_t address) const override;
  std::string LabelText(std::uint32_t address, bool allowOffset) const override;
  std::optional<std::string> SourceLineAt(std::uint32_t address) override;
  const DisasmSymbols* Symbols() const override { return &symbols_; }

 private:
  SymbolStoreSymbols symbols_;
};

class TaskCodeView final : public CodeView {
 public:
  bool InDisassemblyView() const override;
  std::uint32_t TopAddress() const override;
  void ShowDisassemblyAt(std::uint32_t address) override;
};

class TaskAssemblerTarget final : public AssemblerTarget {
 public:
  std::optional<std::string> FetchLine() override;
  bool IsMapped(std::uint32_t address) const override;
  bool WriteVerify32(std::uint32_t address, std::uint32_t word) override;
  std::uint32_t Read32(std::uint32_t address) override;
  ValueListResult WriteValueList(std::uint32_t address, std::string_view list) override;
  bool DefineSymbol(std::string_view name, std::uint32_t value) override;
  void RefreshCodeView() override;
};

// Whether a command runs and the address lies outside the memory map; the
// memory layer's error of the look-up is not left pending.
bool OutsideMapWhileRunning(std::uint32_t address);

// A source line as the console listing prints it: the file name, the line
// number in the line-number colour, and the text.
std::string ListingSourceLine(const std::string& file, std::uint32_t line, const std::string& text);

}  // namespace melotax
