/*
 * The V command's questions are answered from the code window's globals, the expression evaluator
 * and the module table. A location passes through ParseLocation, then EnsureModule, then
 * ShowSourceAt, and each step can refuse it. The file in CodeFileName serves as the current file
 * where a location names none.
 */
#include "debug/code/task_source_view.h"

#include "debug/run/execution.h"
#include "isa/asm_text.h"
#include "kernel/codeview/code_view.h"
#include "kernel/macro/arguments.h"
#include "kernel/screen/text_screen.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

bool TaskSourceView::InSourceView() const { return CodeViewMode == ViewSource; }

bool TaskSourceView::HasLineInformation() const { return Symbols().modules.Count() != 0; }

void TaskSourceView::EnterSourceStepping() {
  StepMode = StepSourceLevel;
  ToggleCodeViewMode(ViewSource, 0);
}

std::optional<SourceSpot> TaskSourceView::LastShownLine() {
  if (CodeFileName.empty()) return std::nullopt;
  const ScreenWindowContext& pane = ScreenWindowContexts[ScreenCodePane];
  if (pane.bottom <= pane.top) return std::nullopt;
  // The bottom row is exclusive: a pane from 2 to 26 ends with entry 25. In source view the entry
  // is a line number.
  return SourceSpot{CodeFileName, CodeRowTable.entry[pane.bottom - 1u]};
}

std::optional<SourceSpot> TaskSourceView::ParseLocation(std::string_view text) {
  // "file#line" is the command's own way of writing the evaluator's "file:line".
  std::string location(TrimBlanks(text));
  // Just the first '#' is replaced: "main.c#40" is parsed as "main.c:40".
  if (const std::size_t hash = location.find('#'); hash != std::string::npos) location[hash] = ':';
  std::optional<SourceLocation> parsed = ExpressionEvaluator().ParseSourceLocation(location);
  if (!parsed || parsed->line == 0) return std::nullopt;
  // A bare line number is one of the file the code window shows.
  if (!location.empty() && IsDigit(location.front()) && !CodeFileName.empty()) parsed->file = CodeFileName;
  // Reached without a file when, for example, a bare number is given before any source was shown.
  if (parsed->file.empty()) return std::nullopt;
  return SourceSpot{parsed->file, parsed->line};
}

SourceViewTarget::FileResult TaskSourceView::EnsureModule(const std::string& file) {
  ModuleTable& modules = Symbols().modules;
  if (modules.FindByName(file) != 0) return FileResult::Known;
  CodeViewServices* services = CodeViewServicesInstalled();
  // Tested before the record is added, so a file that is not available leaves no module behind.
  if (!services || !services->SourceAvailable(file)) return FileResult::CannotOpen;
  if (modules.AddModule(file, nullptr) != 0) return FileResult::AreaFull;
  // AddModule leaves the module open for further data; there is none to add, so it is closed at
  // once.
  modules.CloseModule();
  return FileResult::Known;
}

bool TaskSourceView::ShowSourceAt(const SourceSpot& spot) { return ShowSourceAtPc(spot.file, spot.line) == 0; }

}  // namespace melotax
