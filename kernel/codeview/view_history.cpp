// The history of code-view positions that the user steps back through.
#include <array>
#include <string>

#include "kernel/codeview/code_navigation.h"
#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"

namespace melotax {

namespace {

std::array<ViewHistoryEntry, kViewHistoryEntries> history{};
int historyIndex = 0;

}  // namespace

void ClearViewHistory() {
  history.fill(ViewHistoryEntry{});
  historyIndex = 0;
}

void PushViewHistory() {
  // Runs from the oldest end, so each entry is copied on before it is overwritten. The last one
  // drops out and index 0 is the newest.
  for (int i = kViewHistoryEntries - 1; i > 0; --i)
    history[static_cast<std::size_t>(i)] = history[static_cast<std::size_t>(i - 1)];
  const auto top = static_cast<std::size_t>(CodePaneTop());
  // The module field doubles as the view's mark: a disassembly position has kHistoryDisassembly
  // there. The kind above the pane is kept because it decides whether the first row is a label, a
  // source line or an instruction.
  history[0] = {CodeViewMode == ViewDisassembly ? kHistoryDisassembly : CodeModule, CodeRowTable.entry[top],
                CodeRowTable.kind[top - 1], PcBarRow};
  historyIndex = 0;
}

int StepViewHistory(int direction) {
  const int target = direction == 0 ? historyIndex + 1 : historyIndex - 1;
  if (target < 0 || target >= kViewHistoryEntries) return 0;
  const ViewHistoryEntry entry = history[static_cast<std::size_t>(target)];
  if (history[0].module == kHistoryEmpty || entry.module == kHistoryEmpty) return 0;
  CodeViewServices* services = CodeViewServicesInstalled();
  const bool source = entry.module != kHistoryDisassembly;
  const std::string file = source && services != nullptr ? services->ModuleFile(entry.module) : std::string();
  // Refusals come before any view state is touched. Null services give an empty file, so the
  // pointer is not used then.
  if (source && (file.empty() || !services->SourceAvailable(file))) return 0;  // a file the program does not know
  CodePaneSelection pane;
  RestoreMarkerRow();
  if (!source) {
    StepMode = 0;
    SetCodeViewMode(ViewDisassembly);
    CodeViewAddress = entry.first;
    ShowDisassemblyAt(entry.kindAbove);
  } else {
    StepMode = 2;
    SetCodeViewMode(ViewSource);
    ShowSourceFile(file, entry.first, false);
  }
  historyIndex = target;
  // Marks where the PC bar stood at that time. The newest position gets no marker.
  if (historyIndex != 0 && entry.pcBarRow != 0) HighlightRow(entry.pcBarRow, AttrMarkerBar);
  return 1;
}

int ViewHistoryIndex() { return historyIndex; }
const ViewHistoryEntry& ViewHistoryAt(int index) { return history[static_cast<std::size_t>(index)]; }

}  // namespace melotax
