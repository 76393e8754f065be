/*
 * Shows where and why the target stopped. ReportStop places the code window at the stop and prints
 * a back-trace line or the instruction; ShowStopMessage then names the breakpoint or exception. A
 * failed link replaces the position report with one error message.
 */
#include <string>

#include "access/register_image.h"
#include "access/run_access.h"
#include "debug/code/code_listing.h"
#include "debug/code/task_code_access.h"
#include "debug/run/break_table.h"
#include "debug/run/execution.h"
#include "debug/run/run_control.h"
#include "debug/run/run_hooks.h"
#include "debug/run/run_symbols.h"
#include "kernel/input/key_input.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"

namespace melotax {

namespace {

constexpr MessageId kMsgBreakNumber = 110;
constexpr MessageId kMsgBusError = 108;

void PrintStopInstruction(std::uint32_t address) {
  TaskCodeSource source;
  TaskConsole console;
  PrintLabelLine(address, false, source, console);
  std::string text = "\t";
  DisasmToText(text, address, source);
  console.Write(text);
}

}  // namespace

void ReportStop(int flags) {
  // The link failed: there is no stop to show, and the registers are not the
  // target's. Its message instead, once.
  if (RunLinkFailure != 0) {
    if (RunLinkFailure == kRunLinkFailed) CmdError(MsgLinkErrorText);
    // Later calls still return early but print nothing, since the value no longer equals
    // kRunLinkFailed.
    RunLinkFailure = kRunLinkFailureReported;
    return;
  }
  if (!(flags & ReportNoRunParam)) RunStopParam = kRunStopReported;
  // The low two bits are cleared to get the instruction word's address: 0x1002 becomes 0x1000.
  const std::uint32_t address = RegisterImage.pc() & ~3u;
  std::optional<SourcePosition> line;
  if (StepMode & StepSourceLevel) line = LineStartingAt(address);
  PcLine = line ? line->line : kPcLineNone;
  RunHooks.ShowStopPosition(address, line);
  if (!(flags & ReportQuiet)) {
    RunHooks.RefreshRegisterLines();
    if (!RunHooks.PrintBackTraceLine()) PrintStopInstruction(address);
  }
}

void ShowStopMessage(bool quiet) {
  std::string message;
  // Breakpoint numbers start at 1, so 0 means that no breakpoint caused the stop.
  if (StopBreakNumber >= 1 && StopBreakNumber <= BreakPointTable.size() && CurrentScreenWindow == ScreenConsole) {
    LoadMessage(kMsgBreakNumber);
    message = MessageText + std::to_string(StopBreakNumber);
  }
  // An exception's text replaces the breakpoint message when both apply.
  if (ExceptionStop) message = LinkErrorText;
  if (!message.empty()) {
    ShowTextMessage(message);
    // Any value but 0 keeps PollRunOnce from putting the running notice over this message.
    RunNotice = 1;
  }
  if (quiet) SetHitBreakpoint(0);
}

void ReportRunMemoryError(std::uint16_t code) {
  const MessageId message = code == 0xFFFF ? MessageId{MsgLinkErrorText} : kMsgBusError;
  SetError(message, ErrorKind::Message);
}

}  // namespace melotax
