/*
 * Module numbers, counted from 1, are turned into source files in the code window, either by
 * stepping to the next one or by a dialog over a sorted list. Both ways end in
 * ShowSourceFileByIndex, which refuses a file that is not available before it touches the view.
 * The dialog shares GuiRequest with its front end: the question and the answer travel in the same
 * parameter word.
 */
#include "debug/code/source_file_picker.h"

#include <algorithm>
#include <string>

#include "kernel/codeview/code_view.h"
#include "kernel/services/byte_primitives.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/code_window_symbols.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/database/global_symbols.h"

namespace melotax {

namespace {

// The dialog lists at most as many files as half of the 64 KB buffer holds.
constexpr std::uint32_t kMaxListedModules = 16384;
constexpr std::uint32_t kChoiceCancelled = 0xFFFF;

std::uint32_t ModuleCount() { return Symbols().modules.Count(); }

bool HasLineInformation() {
  CodeViewServices* services = CodeViewServicesInstalled();
  return services != nullptr && services->HasLineInformation();
}

}  // namespace

void CombSort(std::vector<std::uint16_t>& entries, const std::function<bool(std::uint16_t, std::uint16_t)>& before) {
  std::uint32_t gap = static_cast<std::uint32_t>(entries.size());
  bool swapped = true;
  while (gap > 1 || swapped) {
    // The gap shrinks before each pass, and the loop ends once a pass at gap 1 swaps nothing. An
    // empty list has no pair to compare and leaves after one pass.
    gap = NextCombGap(gap);
    swapped = false;
    for (std::size_t i = 0; i + gap < entries.size(); ++i) {
      if (before(entries[i + gap], entries[i])) {
        std::swap(entries[i], entries[i + gap]);
        swapped = true;
      }
    }
  }
}

bool ShowSourceFileByIndex(std::uint32_t module) {
  const std::string file = Symbols().modules.FileName(module);
  // The name alone does not prove that the file is on screen, as the window may be in disassembly.
  if (CodeViewMode == ViewSource && file == CodeFileName) return true;
  // A file that cannot be shown leaves the view as it is, in its mode.
  CodeViewServices* services = CodeViewServicesInstalled();
  if (file.empty() || services == nullptr || !services->SourceAvailable(file)) return false;
  return ShowSourceAtPc(file, 0) == 0;
}

void NextSourceFile() {
  if (CodeViewMode != ViewSource) return;
  const std::uint32_t count = ModuleCount();
  const std::uint32_t current = Symbols().modules.FindByName(CodeFileName);
  // Files that cannot be shown (not found on the search path) are passed.
  for (std::uint32_t step = 1; step <= count; ++step) {
    // Wraps within 1 to count: with three modules and module 2 shown, the steps try 3, 1 and then
    // 2, which is skipped as the current one. If the shown file has no module, current is 0 and
    // the search starts at 1.
    const std::uint32_t module = (current + step - 1) % count + 1;
    if (module != current && ShowSourceFileByIndex(module)) return;
  }
}

void SelectSourceFile() {
  const std::uint32_t count = std::min(ModuleCount(), kMaxListedModules);
  if (count == 0 || !HasLineInformation()) {
    SoundBeep();
    return;
  }
  std::vector<std::uint16_t> order(count);
  // One slot more than the count, so that names can be indexed by the module number itself.
  std::vector<std::string> names(count + 1);
  for (std::uint32_t module = 1; module <= count; ++module) {
    order[module - 1] = static_cast<std::uint16_t>(module);
    names[module] = GetSourceFileNameByIndex(module);
  }
  // By file name, the same names with the later module first.
  CombSort(order, [&names](std::uint16_t a, std::uint16_t b) {
    const int compared = StrCompare(names[a].c_str(), names[b].c_str());
    return compared != 0 ? compared < 0 : a > b;
  });
  const std::uint32_t shown = Symbols().modules.FindByName(CodeFileName);
  // Stays 0, the first row, when the shown file is not among the listed modules.
  std::uint32_t preselected = 0;
  for (std::uint32_t i = 0; i < count; ++i)
    if (order[i] == shown) preselected = i;
  GuiRequest.params = {};
  // The count goes in the low half and the preselected row in the high half: three files with row
  // 1 selected give 0x10003.
  GuiRequest.params.w[0] = count | preselected << 16;
  GuiRequest.params.sortedIndex = order.data();
  PostGuiRequest(GuiRequestCode::SelectSourceFile);
  // The pointer leads into the local vector, so it must not remain in the shared request after
  // this function returns.
  GuiRequest.params.sortedIndex = nullptr;
  const std::uint32_t chosen = GuiRequest.params.w[0] >> 16;
  // The answer is a row of the sorted list, not a module number; order translates it below.
  if (chosen == kChoiceCancelled || chosen >= count) return;
  if (chosen != preselected || CodeViewMode != ViewSource) ShowSourceFileByIndex(order[chosen]);
}

}  // namespace melotax
