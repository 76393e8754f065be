/*
 * Connects source-level stepping to the code window and the symbol tables. ParseLocation turns
 * typed text into a file and line, EnsureModule makes sure the module table knows a file, and
 * ShowSourceAt brings a spot onto the screen. The object keeps no data of its own here: it works
 * on shared state such as CodeFileName, CodeViewMode and the row table.
 */
#include "task_source_view.h"

#include "asm_text.h"
#include "execution.h"
#include "kernel/code_view.h"
#include "kernel/text_screen.h"
#include "kernel_binding.h"

namespace melotax {
namespace {

// A decimal line number from 1 to 65535 (line records hold 16 bits).
std::optional<std::uint32_t> LineNumber(std::string_view text) {
  text = TrimBlanks(text);
  // Five digits at most keep the sum at or below 99999, so it cannot overflow before the range
  // check.
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t line = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    line = line * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (line == 0 || line > 0xFFFF) return std::nullopt;
  return line;
}

}  // namespace

bool TaskSourceView::InSourceView() const { return CodeViewMode == ViewSource; }

bool TaskSourceView::HasLineInformation() const { return Symbols().modules.Count() != 0; }

void TaskSourceView::EnterSourceStepping() {
  StepMode = StepSourceLevel;
  ToggleCodeViewMode(ViewSource, 0);
}

std::optional<SourceSpot> TaskSourceView::LastShownLine() {
  if (CodeFileName.empty()) return std::nullopt;
  const ScreenWindowContext& pane = ScreenWindowContexts[ScreenCodePane];
  // An empty pane has no last row, and a bottom of 0 would wrap in the index below.
  if (pane.bottom <= pane.top) return std::nullopt;
  return SourceSpot{CodeFileName, CodeRowTable.entry[pane.bottom - 1u]};
}

std::optional<SourceSpot> TaskSourceView::ParseLocation(std::string_view text) {
  text = TrimBlanks(text);
  // A '#' decides the form at once: "main.c#42" gives main.c and 42, while a bad line or an empty
  // file name fails without trying the text as a symbol.
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    const std::string_view file = TrimBlanks(text.substr(0, hash));
    const auto line = LineNumber(text.substr(hash + 1));
    if (file.empty() || !line) return std::nullopt;
    return SourceSpot{std::string(file), *line};
  }
  // A bare number is a line of the file now shown. Text that is no valid line number, even 70000,
  // goes on to the symbol lookup.
  if (const auto line = LineNumber(text)) {
    if (CodeFileName.empty()) return std::nullopt;
    return SourceSpot{CodeFileName, *line};
  }
  std::uint32_t address = 0;
  if (!Symbols().globals.FindAddress(text, address)) return std::nullopt;
  const auto line = Symbols().modules.AddressToLineText(address);
  if (!line) return std::nullopt;
  return SourceSpot{line->fileName, line->line};
}

SourceViewTarget::FileResult TaskSourceView::EnsureModule(const std::string& file) {
  ModuleTable& modules = Symbols().modules;
  if (modules.FindByName(file) != 0) return FileResult::Known;
  CodeViewServices* services = CodeViewServicesInstalled();
  if (!services || !services->SourceAvailable(file)) return FileResult::CannotOpen;
  // The file is added without line data only after its source proved available, and the module is
  // closed again at once.
  if (modules.AddModule(file, nullptr) != 0) return FileResult::AreaFull;
  modules.CloseModule();
  return FileResult::Known;
}

bool TaskSourceView::ShowSourceAt(const SourceSpot& spot) { return ShowSourceAtPc(spot.file, spot.line) == 0; }

}  // namespace melotax
