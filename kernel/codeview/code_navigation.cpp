// Line and page moves of the code pane and the rows above the first
// disassembly row.
#include "kernel/codeview/code_navigation.h"

#include <algorithm>
#include <vector>

#include "kernel/codeview/code_view.h"
#include "kernel/codeview/code_view_internal.h"

namespace melotax {

namespace {

// A row the disassembly can start on. The state is the kind of the row above, not its own: a label
// is drawn from RowInstruction, a source line from RowLabel and an instruction from RowSourceLine.
struct RowStart {
  std::uint32_t address;
  std::uint8_t state;  // the kind byte the row is drawn from
};

// These index CodeRowTable, which is used one slot beyond the pane on both sides: the entry at
// Bottom() belongs to the row below the pane, the kind at Top() - 1 is the state its first row is
// drawn from.
std::size_t Top() { return static_cast<std::size_t>(CodePaneTop()); }
std::size_t Bottom() { return static_cast<std::size_t>(CodePaneBottom()); }

bool Mapped(CodeViewServices& services, std::uint32_t address) { return services.MemoryRange(address).has_value(); }

void FinishMove() {
  ShowCurrentLineBar();
  ShowCursorSymbolTitle();
}

void Scrolled() {
  UpdateCodeScrollThumb();
  CodeScrollFlags |= kScrollFlagMoved;
}

// The rows move down one; the new first row is drawn from `first` and `state`.
void ScrollDown(std::uint32_t first, std::uint8_t state) {
  ScrollScreenWindow(1);
  // Copying runs from the bottom so that no row is overwritten before it is passed on. The old
  // last row ends up in the entry at Bottom(), where a later move down finds it.
  for (std::size_t row = Bottom(); row > Top(); --row) {
    CodeRowTable.entry[row] = CodeRowTable.entry[row - 1];
    CodeRowTable.kind[row] = CodeRowTable.kind[row - 1];
  }
  CodeRowTable.entry[Top()] = first;
  CodeRowTable.kind[Top() - 1] = state;
  // The bar moves with its row and is dropped when pushed off the pane: with Bottom() at 20, row
  // 18 becomes 19 and row 19 becomes 0.
  if (PcBarRow != 0) PcBarRow = PcBarRow + 1u < Bottom() ? static_cast<std::uint16_t>(PcBarRow + 1) : 0;
  if (CodeViewMode == ViewDisassembly)
    DrawDisassemblyRow(CodePaneTop());
  else
    DrawSourceRow(CodePaneTop());
  Scrolled();
}

// The rows move up one; the new last row is drawn.
void ScrollUp() {
  ScrollScreenWindow(0);
  // Kinds move one slot earlier than entries, starting at Top() - 1, because each is the state for
  // the row below it. Both must be in place before the last row is drawn from them.
  for (std::size_t row = Top() - 1; row + 1 < Bottom(); ++row) CodeRowTable.kind[row] = CodeRowTable.kind[row + 1];
  for (std::size_t row = Top(); row < Bottom(); ++row) CodeRowTable.entry[row] = CodeRowTable.entry[row + 1];
  if (PcBarRow != 0) PcBarRow = PcBarRow == Top() ? 0 : static_cast<std::uint16_t>(PcBarRow - 1);
  if (CodeViewMode == ViewDisassembly)
    DrawDisassemblyRow(CodePaneBottom() - 1);
  else
    DrawSourceRow(CodePaneBottom() - 1);
  Scrolled();
}

}  // namespace

// Finds the row n places above the first one. The result comes in two parts that belong together:
// the address in CodeViewAddress and, as return value, the state to draw it from.
std::uint8_t FindRowsBefore(int n) {
  const std::uint32_t first = CodeRowTable.entry[Top()];
  const std::uint8_t kind = CodeRowTable.kind[Top()];
  CodeViewServices* services = CodeViewServicesInstalled();
  CodeViewAddress = first;
  if (services == nullptr || n <= 0) return kind;
  // Rows of the same address may still be hidden above the pane. The kind of the first row tells
  // which: above an instruction its source line and label, above a source line only the label.
  if (kind == RowInstruction && services->LineStartingAt(first)) {
    if (--n == 0) return RowLabel;
  }
  if ((kind == RowInstruction || kind == RowSourceLine) && services->LabelAt(first)) {
    if (--n == 0) return RowInstruction;
  }
  // A word gives at least its instruction row, so n words back are enough. For n = 10 and first =
  // 0x1000 the scan starts at 0xFD8.
  const std::uint32_t span = 4u * static_cast<std::uint32_t>(n);
  const std::uint32_t from = first >= span ? first - span : 0;
  std::vector<RowStart> rows;
  for (std::uint32_t address = from; address < first; address += 4) {
    if (services->LabelAt(address)) rows.push_back({address, RowInstruction});
    if (services->LineStartingAt(address)) rows.push_back({address, RowLabel});
    rows.push_back({address, RowSourceLine});
  }
  if (rows.empty()) return RowSourceLine;  // nothing above: the instruction at the first address itself
  // Counted from the end: of 14 rows with n = 10, index 4 is taken. Close to address 0 there may
  // be fewer than n rows, and the earliest one serves.
  const RowStart found =
      rows[rows.size() > static_cast<std::size_t>(n) ? rows.size() - static_cast<std::size_t>(n) : 0];
  CodeViewAddress = found.address;
  return found.state;
}

bool CodeLineUp() {
  CodePaneSelection pane;
  HideCurrentLineBar();
  bool moved = false;
  CodeViewServices* services = CodeViewServicesInstalled();
  if (CodeCursor.screenRow > CodePaneTop()) {
    --CodeCursor.screenRow;
    moved = true;
  } else if (services == nullptr) {
  } else if (CodeViewMode == ViewDisassembly) {
    const std::uint32_t first = CodeRowTable.entry[Top()];
    // While the target runs the disassembly does not scroll, but the cursor can still move within
    // the pane.
    if (!services->TargetRunning()) {
      const std::uint8_t state = FindRowsBefore(1);
      // At address 0 this state means that nothing stands above; scrolling would show the same
      // instruction twice.
      const bool atZero = first == 0 && state == RowSourceLine;
      if (!atZero && CodeViewAddress <= first && Mapped(*services, CodeViewAddress)) {
        ScrollDown(CodeViewAddress, state);
        moved = true;
      }
    }
  } else if (CodeViewMode == ViewSource && CodeRowTable.entry[Top()] >= 2) {
    ScrollDown(CodeRowTable.entry[Top()] - 1, 0);
    moved = true;
  }
  // The bar was hidden on entry, so it has to be shown again even when nothing moved.
  FinishMove();
  return moved;
}

bool CodeLineDown() {
  CodePaneSelection pane;
  HideCurrentLineBar();
  bool moved = false;
  CodeViewServices* services = CodeViewServicesInstalled();
  const std::uint32_t next = CodeRowTable.entry[Bottom()];
  if (CodeCursor.screenRow + 1 < CodePaneBottom()) {
    ++CodeCursor.screenRow;
    moved = true;
  } else if (services == nullptr) {
  } else if (CodeViewMode == ViewDisassembly) {
    if (!services->TargetRunning() && Mapped(*services, next)) {
      ScrollUp();
      moved = true;
    }
  } else if (CodeViewMode == ViewSource && next <= services->SourceLastLine(CodeFileName)) {
    ScrollUp();
    moved = true;
  }
  FinishMove();
  return moved;
}

// toTop counts only in source view; the disassembly goes up one page either way.
bool CodePageUp(bool toTop) {
  CodePaneSelection pane;
  CodeViewServices* services = CodeViewServicesInstalled();
  if (services == nullptr) return false;
  bool moved = false;
  if (CodeViewMode == ViewDisassembly) {
    if (!services->TargetRunning()) {
      const std::uint8_t state = FindRowsBefore(CodePaneRows());
      if (Mapped(*services, CodeViewAddress)) {
        ShowDisassemblyAt(state);
        moved = true;
      }
    }
  } else if (CodeViewMode == ViewSource) {
    const std::uint32_t first = CodeRowTable.entry[Top()];
    if (first > 1) {
      const auto rows = static_cast<std::uint32_t>(CodePaneRows());
      std::uint32_t line = first > rows + 1 ? first - rows : 1;
      if (toTop) {
        line = 1;
        CodeCursor.screenRow = static_cast<std::uint16_t>(CodePaneTop());
      }
      moved = ShowSourceFile(CodeFileName, line, false) == 0;
    }
  }
  FinishMove();
  return moved;
}

bool CodePageDown(bool toEnd) {
  CodePaneSelection pane;
  CodeViewServices* services = CodeViewServicesInstalled();
  if (services == nullptr) return false;
  bool moved = false;
  const std::uint32_t next = CodeRowTable.entry[Bottom()];
  if (CodeViewMode == ViewDisassembly) {
    if (!services->TargetRunning() && Mapped(*services, next)) {
      CodeViewAddress = next;
      // The new first row follows the old last one, so the kind of that last row is its state.
      ShowDisassemblyAt(CodeRowTable.kind[Bottom() - 1]);
      moved = true;
    }
  } else if (CodeViewMode == ViewSource) {
    std::uint32_t line = next;
    std::uint32_t last = services->SourceLastLine(CodeFileName);
    if (toEnd) {
      // The final page is placed by the last line, so a file whose length is still open is read to
      // its end first.
      if (last == kLastLineNotKnown) last = services->ReadSourceToEnd(CodeFileName);
      const auto rows = static_cast<std::uint32_t>(CodePaneRows());
      line = last + 2 > rows ? last + 2 - rows : 1;
      CodeCursor.screenRow = static_cast<std::uint16_t>(CodePaneBottom() - 1);
    }
    if (line <= last) moved = ShowSourceFile(CodeFileName, line, false) == 0;
  }
  FinishMove();
  return moved;
}

// Takes the thumb position in thousandths of the file or memory range; larger values count as
// 1000.
void CodeThumbDrag(std::uint32_t position) {
  constexpr std::uint64_t kScale = 1000;
  constexpr std::uint32_t kEndMargin = 0x30;
  CodeViewServices* services = CodeViewServicesInstalled();
  if (services == nullptr) return;
  const std::uint64_t p = std::min<std::uint64_t>(position, kScale);
  if (CodeViewMode == ViewSource) {
    if (CodeFileLines == 0 || CodeFileLines >= kLastLineNotKnown)
      CodeFileLines = static_cast<std::uint16_t>(
          std::min<std::uint32_t>(services->ReadSourceToEnd(CodeFileName), kLastLineNotKnown));
    const std::uint64_t last = CodeFileLines;
    const auto line = static_cast<std::uint32_t>(std::max<std::uint64_t>(p * last / kScale, 1));
    if (last < static_cast<std::uint64_t>(CodePaneRows()) + line) {
      CodePageDown(true);
    } else {
      CodePaneSelection pane;
      ShowSourceFile(CodeFileName, line, false);
    }
    return;
  }
  if (CodeViewMode != ViewDisassembly) return;
  const std::optional<AddressRange> range = services->MemoryRange(CodeRowTable.entry[Top()]);
  if (!range) return;
  // 64-bit length: the default map spans the whole 32-bit space.
  const std::uint64_t length = std::uint64_t{range->end} - range->start + 1;
  std::uint64_t address = (range->start + p * length / kScale) & ~std::uint64_t{3};
  // Keeps the view from starting too close to the range's end: for an end of 0xFFFF, address
  // 0xFFF0 is set back to 0xFFD0.
  if (address + kEndMargin > range->end)
    address = range->end >= kEndMargin ? (range->end - kEndMargin + 1) & ~0x3u : range->start;
  // In a range shorter than the margin, the step back can fall below the start, which is therefore
  // the lower limit.
  CodeViewAddress = static_cast<std::uint32_t>(std::max<std::uint64_t>(address, range->start));
  ShowDisassemblyAt(RowInstruction);
}

}  // namespace melotax
