/*
 * Fills the global hook table during static initialization with the code pane's functions, so that
 * a stop shows its source line or the disassembly; hooks not set here keep their do-nothing
 * defaults.
 */
#include "debug/run/run_hooks.h"

#include "kernel/codeview/code_view.h"

namespace melotax {

namespace {

void ShowStopInCodeView(std::uint32_t address, const std::optional<SourcePosition>& line) {
  CodeViewAddress = address;
  if (line)
    ShowSourceAtPc(line->file, line->line);
  else
    ShowDisassemblyAt(RowInstruction);
}

RunControlHooks CodeViewRunHooks() {
  RunControlHooks hooks;
  hooks.ShowStopPosition = ShowStopInCodeView;
  hooks.RefreshCodeWindow = RefreshCodeWindow;
  hooks.RemoveLineBar = HideCurrentLineBar;
  hooks.DrawLineBar = ShowCurrentLineBar;
  return hooks;
}

}  // namespace

RunControlHooks RunHooks = CodeViewRunHooks();

}  // namespace melotax
