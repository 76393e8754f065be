/*
 * Gives the code view its target queries and ties it to stops, source file keys and the breakpoint
 * window. The queries are lambdas over global state, so the pane sees the current PC, run state
 * and breakpoints whenever it asks. A stop and the "PC position" request both set AsmAddress and
 * then move the window, by file and line where one is known.
 */
#include "debug/install_code_window.h"

#include <optional>
#include <utility>

#include "access/register_image.h"
#include "access/target_memory.h"
#include "debug/code/code_pane_services.h"
#include "debug/code/source_file_picker.h"
#include "debug/code/task_code_access.h"
#include "debug/install_code_commands.h"
#include "debug/run/break_table.h"
#include "debug/run/break_window_operation.h"
#include "debug/run/execution.h"
#include "debug/run/run_hooks.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/core_commands.h"
#include "kernel/input/key_hooks.h"
#include "kernel/task/core_call.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

CodePaneServices& InstallCodeWindow() {
  static TaskCodeSource code;
  CodePaneTarget target;
  target.pc = [] { return RegisterImage.pc(); };
  target.running = [] { return TargetRunState != 0; };
  target.memoryRange = [](std::uint32_t address) -> std::optional<AddressRange> {
    const std::uint32_t found = TargetMemoryMap.Find(address);
    if (found == 0) return std::nullopt;
    const MapRange& range = TargetMemoryMap.range(static_cast<int>(found / 2));
    return AddressRange{range.start, range.end};
  };
  target.breakAtAddress = [](std::uint32_t address) { return EnabledBreakPointAt(address) != nullptr; };
  // Disabled entries are passed over, and the search goes on, since a later enabled entry may have
  // the same module and line.
  target.breakAtLine = [](std::uint32_t module, std::uint32_t line) {
    for (const BreakPointEntry& entry : BreakPointTable) {
      if ((entry.flags & BreakEnabled) && entry.module == module && entry.line == line) return true;
    }
    return false;
  };
  // The target is moved from here, so its callbacks must all be set before this line. Being
  // static, the services can be used by the lambda below without a capture.
  static CodePaneServices services([]() -> SymbolDb& { return Symbols(); }, code, std::move(target));
  InstallCodePane(services);
  // A stop moves the code window to the PC, and the next A starts there.
  RunHooks.ShowStopPosition = [](std::uint32_t address, const std::optional<SourcePosition>& line) {
    AsmAddress = address;
    ShowCodeWindow(line ? line->file.c_str() : nullptr, line ? line->line : 0);
  };
  RunHooks.RefreshCodeWindow = [] { RefreshCodeWindow(); };
  KeyHooks.ShowNextSourceFile = NextSourceFile;
  KeyHooks.ChooseSourceFile = SelectSourceFile;
  SetCoreCommandHandler(CoreBreakListOp, BreakWindowOperation);
  // The window's "PC position": the code window at the PC, at its source line
  // while steps go by source lines.
  SetCoreCallOperation(CoreCallKind::ShowPc, [] {
    const std::uint32_t pc = RegisterImage.pc();
    CodeViewAddress = AsmAddress = pc;
    std::optional<CodeLinePosition> line;
    // Outside source-level stepping the line stays empty, so PcLine becomes kPcLineNone and the
    // window is shown without a file.
    if (StepMode == StepSourceLevel) line = services.LineHolding(pc);
    PcLine = line ? static_cast<std::uint16_t>(line->line) : kPcLineNone;
    ShowCodeWindow(line ? line->file.c_str() : nullptr, line ? line->line : 0);
  });
  return services;
}

}  // namespace melotax
