/*
 * Carries out the request an IDE callback has left in IdeRequest. ServiceIdeRequest, reached
 * through the hook that InstallIdeRequests sets, copies the request, marks it in service,
 * dispatches on its code and clears it on the way out, which the waiting callback looks for. Show
 * requests search the rows already on screen, refill the pane when the target is not there, then
 * mark its row.
 */
#include "debug/ide/ide_requests.h"

#include <cctype>
#include <optional>
#include <string>

#include "debug/run/break_table.h"
#include "debug/run/execution.h"
#include "kernel/codeview/code_view.h"
#include "kernel/input/key_actions.h"
#include "kernel/input/key_hooks.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"
#include "kernel/task/window_kinds.h"

namespace melotax {

namespace {

void ActivateWindow(std::uint32_t kind, std::uint32_t address = 0) {
  GuiRequest.params.w[0] = kind;
  GuiRequest.params.w[1] = address;
  PostGuiRequest(GuiRequestCode::ActivateWindowKind);
}

const ScreenWindowContext& CodePane() { return ScreenWindowContexts[ScreenCodePane]; }

// The code-pane row that shows the source line, or the instruction at the
// address in disassembly view.
std::optional<int> RowShowing(std::uint16_t mode, std::uint32_t lineOrAddress) {
  // The row entries are line numbers in one view and addresses in the other, so a table filled for
  // the other mode is not searched.
  if (CodeViewMode != mode) return std::nullopt;
  for (int row = CodePane().top; row < CodePane().bottom; ++row) {
    const bool kindMatches = mode == ViewSource || CodeRowTable.kind[static_cast<std::size_t>(row)] == RowInstruction;
    if (kindMatches && CodeRowTable.entry[static_cast<std::size_t>(row)] == lineOrAddress) return row;
  }
  return std::nullopt;
}

// With no row the old marker is still removed, so the bar does not stay on an earlier target.
void MarkRow(std::optional<int> row) {
  RestoreMarkerRow();
  if (row) HighlightRow(*row, AttrMarkerBar);
}

bool SameFile(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

void ShowSourceLine(const std::string& file, std::uint32_t line) {
  ActivateWindow(kCodeKind);
  std::optional<int> row = SameFile(file, CodeFileName) ? RowShowing(ViewSource, line) : std::nullopt;
  if (!row) {
    const std::uint32_t third = static_cast<std::uint32_t>(CodePane().bottom - CodePane().top) / 3;
    SetCodeViewMode(ViewSource);
    if (ShowSourceKeepMode(file, line > third ? line - third : 1) != 0) return;
    row = RowShowing(ViewSource, line);
  }
  MarkRow(row);
}

void ShowAddress(std::uint32_t address) {
  ActivateWindow(kCodeKind);
  std::optional<int> row = RowShowing(ViewDisassembly, address);
  if (!row) {
    SetCodeViewMode(ViewDisassembly);
    CodeViewAddress = address;
    CodePaneSelection pane;
    FillDisassemblyView();
    row = RowShowing(ViewDisassembly, address);
  }
  MarkRow(row);
}

void InstructionStep() {
  if (StepMode == StepSourceLevel) ToggleCodeViewMode(ViewDisassembly, 0);
  StartKeyRun(KeyRunTrace);
}

void ChangeBreakPoint(bool set, std::uint32_t address) {
  if (set)
    AddBreakPoint(address, 1, nullptr);
  else
    DeleteBreakPointAt(address);
  GuiRequest.params.w[0] = 1;
  PostGuiRequest(GuiRequestCode::RefreshBreakWindow);
  RefreshCodeWindow();
}

}  // namespace

void ServiceIdeRequest() {
  const std::uint32_t code = IdeRequest.code;
  const std::uint32_t parameter = IdeRequest.parameter;
  const std::string text = IdeRequest.text;
  // The fields are copied first because a stop is accepted while the code reads in service and may
  // overwrite them. WaitGuiRequest also uses this value to stop waiting once a run has begun.
  IdeRequest.code = IdeRequestInService;
  struct Done {
    // Being a destructor, this also runs when a handler unwinds; a code left set would have later
    // requests other than a stop refused as busy.
    ~Done() { IdeRequest.code = IdeRequestNone; }
  } done;
  switch (code) {
    case IdeShowSourceLine:
      ShowSourceLine(text, parameter);
      break;
    case IdeShowCodeAddress:
      ShowAddress(parameter);
      break;
    case IdeShowMemoryAddress:
      ActivateWindow(kMemoryKind, parameter);
      break;
    case IdeRunGo:
      StartKeyRun(KeyRunGo);
      break;
    case IdeRunTrace:
      InstructionStep();
      break;
    case IdeUserBreak:
      KeyHooks.RequestStopFromEsc();
      break;
    case IdeSetBreak:
      ChangeBreakPoint(true, parameter);
      break;
    case IdeClearBreak:
      ChangeBreakPoint(false, parameter);
      break;
    case IdeRefreshData:
      RequestRepaint();
      break;
    case IdeRefreshAfterPc:
      RefreshCodeWindow();
      RequestRepaint();
      break;
    default:
      break;
  }
}

void InstallIdeRequests() { Hooks.ServiceIdeRequest = ServiceIdeRequest; }

}  // namespace melotax
