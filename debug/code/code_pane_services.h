// The code pane's view of the debugger: the symbol and line database, the
// source files, the disassembler over target code, and what run control and
// the breakpoint table tell about the target.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "debug/code/code_source.h"
#include "kernel/codeview/code_view.h"
#include "symbols/database/symbol_db.h"
#include "symbols/source/module_source_index.h"
#include "symbols/source/source_line_ring.h"
#include "symbols/source/source_reader.h"

namespace melotax {

// What the target side supplies; each query has a harmless default.
struct CodePaneTarget {
  std::function<std::uint32_t()> pc = [] { return 0u; };
  std::function<bool()> running = [] { return false; };
  // The memory-map range holding the address (none: outside the map).
  std::function<std::optional<AddressRange>(std::uint32_t)> memoryRange = [](std::uint32_t) {
    return std::optional<AddressRange>(AddressRange{0, 0xFFFFFFFFu});
  };
  // An enabled breakpoint at the address / on the line of the module.
  std::function<bool(std::uint32_t address)> breakAtAddress = [](std::uint32_t) { return false; };
  std::function<bool(std::uint32_t module, std::uint32_t line)> breakAtLine = [](std::uint32_t, std::uint32_t) {
    return false;
  };
};

class CodePaneServices final : public CodeViewServices {
 public:
  // The database is reached through the accessor: a symbol reset may replace it.
  CodePaneServices(std::function<SymbolDb&()> db, CodeSource& code, CodePaneTarget target);

  std::uint32_t Pc() override { return target_.pc(); }
  bool TargetRunning() override { return target_.running(); }
  std::optional<AddressRange> MemoryRange(std::uint32_t address) override { return target_.memoryRange(address); }
  std::string InstructionText(std::uint32_t address) override;

  std::optional<std::string> LabelAt(std::uint32_t address) override;
  std::string SymbolTitle(std::uint32_t address) override;
  std::optional<CodeLinePosition> LineStartingAt(std::uint32_t address) override;
  std::optional<CodeLinePosition> LineHolding(std::uint32_t address) override;
  std::optional<std::uint32_t> LineAddress(std::string_view file, std::uint32_t line) override;
  std::uint32_t FindModule(std::string_view file) override;
  bool HasLineInformation() override;
  std::string ModuleFile(std::uint32_t module) override;
  std::optional<ModuleViewState> LoadViewState(std::uint32_t module) override;
  void SaveViewState(std::uint32_t module, const ModuleViewState& state) override;

  bool BreakAtAddress(std::uint32_t address) override { return target_.breakAtAddress(address); }
  bool BreakAtLine(std::uint32_t module, std::uint32_t line) override { return target_.breakAtLine(module, line); }

  bool SourceAvailable(std::string_view file) override;
  std::optional<CodeSourceLine> SourceLine(std::string_view file, std::uint32_t line) override;
  std::uint32_t SourceLastLine(std::string_view file) override;
  std::uint32_t ReadSourceToEnd(std::string_view file) override;
  std::string SourceNote(std::string_view file) override;

  // The source line that starts at the address as console listings print it:
  // file name, ':', the line number in the line-number colour, ':', the text.
  std::optional<std::string> ListingSourceLine(std::uint32_t address);

  // Where source files are looked for (the loaded program's directory, -SD).
  SourceLocator& Locator() { return locator_; }
  // The -SD text and the search by the name's last part from the start-up options.
  void TakeStartupOptions();
  // The target queries, for the subsystems installed after the code pane (the breakpoint table).
  CodePaneTarget& Target() { return target_; }
  // Recently shown lines of the code window's file, for repaints and word picking.
  const SourceLineRing& LineRing() const { return ring_; }
  // No source file stays open while the user works.
  void CloseSourceFiles() { reader_.Close(); }
  // After a symbol reset: offsets and remembered lines belong to the old
  // program; the view shows nothing and forgets its history.
  void OnSymbolReset();

 private:
  std::function<SymbolDb&()> db_;
  CodeSource& code_;
  CodePaneTarget target_;
  SourceLocator locator_;
  ModuleSourceIndex index_;
  SourceReader reader_;
  SourceLineRing ring_;
};

// Installs the services into the code view, fills the kernel hooks that the
// code view serves, closes source files when key waits begin, and starts
// afresh with each new symbol database.
void InstallCodePane(CodePaneServices& services);

}  // namespace melotax
