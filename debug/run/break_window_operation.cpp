/*
 * Carries out one break window request: it splits GuiRequest's w0 into operation and line, changes
 * the table and the link, then posts the window refresh and redraws the code window. Changes to a
 * single entry go through RunAsGuiSideCall.
 */
#include "debug/run/break_window_operation.h"

#include <cstdint>

#include "debug/run/break_table.h"
#include "kernel/codeview/code_view.h"
#include "kernel/services/error_report.h"
#include "kernel/services/feature_stubs.h"
#include "kernel/task/gui_side_call.h"
#include "kernel/task/handoff.h"

namespace melotax {

namespace {

enum : std::uint32_t {
  OperationMask = 0xF000,
  ToggleEnabled = 0x0000,
  ListChanged = 0x2000,
  DeleteEntry = 0x4000,
  DeleteAll = 0x8000,
};
constexpr std::uint32_t kLineMask = 0xFF;

// The hardware-break entry's modes.
enum : std::uint16_t { HardwareBreakDelete = 2, HardwareBreakOther = 4 };

void ToggleEntry(BreakPointEntry& entry) {
  // The flag flips first and picks the link call; flipping it again after an error restores it.
  entry.flags ^= BreakEnabled;
  ErrorFlag = 0;
  if (entry.flags & BreakEnabled)
    InstallBreakpointAt(entry.address);
  else
    RemoveBreakpointAt(entry.address);
  if (ErrorFlag) entry.flags ^= BreakEnabled;  // the link refused: as it was
}

void Operate(std::uint32_t operation, std::uint32_t line) {
  const std::uint32_t count = static_cast<std::uint32_t>(BreakPointTable.size());
  if (operation == DeleteAll) {
    // The link is served first, because clearing the table loses the addresses.
    RemoveUserBreakpoints();
    BreakPointTable.clear();
    BhFeatureStub(0, 0, HardwareBreakDelete, nullptr);
    return;
  }
  if (line >= 1 && line <= count) {
    BreakPointEntry& entry = BreakPointTable[line - 1];
    if (operation == ToggleEnabled) RunAsGuiSideCall([&entry] { ToggleEntry(entry); });
    if (operation == DeleteEntry) {
      // Copied because DeleteBreakPointAt erases the entry, which ends the reference.
      const std::uint32_t address = entry.address;
      RunAsGuiSideCall([address] { DeleteBreakPointAt(address); });
    }
    return;
  }
  // Past the separator line: the hardware breaks.
  if (line > count + 1)
    BhFeatureStub(static_cast<std::uint16_t>(line - count - 2), 0,
                  operation == DeleteEntry ? HardwareBreakDelete : HardwareBreakOther, nullptr);
}

}  // namespace

void BreakWindowOperation() {
  auto& w0 = GuiRequest.params.w[0];
  const std::uint32_t operation = w0 & OperationMask;
  const std::uint32_t line = w0 & kLineMask;
  // The refresh request reuses w0, so operation and line are taken out before it is overwritten.
  w0 = operation == ListChanged ? line : 0;
  if (operation != ListChanged) Operate(operation, line);
  PostGuiRequest(GuiRequestCode::RefreshBreakWindow);
  RefreshCodeWindow();
}

}  // namespace melotax
