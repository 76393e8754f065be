// The small commands that live beside the dispatcher.
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/macro_store.h"
#include "kernel/macro/statement.h"
#include "kernel/screen/console.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"

namespace melotax {

// A blank or missing character leaves PromptChar as it was, without an error.
void PromptCommand() {
  SkipBlanks();
  // The prompt is one byte: the first half of a double-byte character would
  // pair up with whatever is echoed after it.
  const auto ch = static_cast<std::uint8_t>(*ParseCursor);
  if (ch > 0x20 && !IsLeadByteClass(ch)) PromptChar = *ParseCursor;
}

// Radix is stored after both checks, so a refused argument leaves the old base, which
// ReadPlainNumber uses for numbers without a prefix.
void RadixCommand() {
  const std::uint32_t radix = GetDecArg();
  if (ErrorFlag || (radix != 16 && radix != 10)) {
    CmdError(MsgDataError);
    return;
  }
  Radix = static_cast<std::uint16_t>(radix);
  Hooks.RequestRepaint();
  Hooks.ShowFunctionKeyBar();
}

void PrintBanner() {
  ConsolePuts("\n MELOTAX  VR4300 source-level debugger\n");
  Hooks.ShowMonitorVersion();
}

void VersionCommand() { PrintBanner(); }

void ExitCommand() {
  SkipBlanks();
  PostGuiRequest(GuiRequestCode::CloseFrame);
}

void TimeCommand() {
  SkipBlanks();
  PrintLapTime(MatchKeyword("CLR") == 0);
}

// The shared answer for commands that are not carried out: UnsupportedCommand and ReservedCommand
// come here, and DispatchCommand uses the former for codes below kFirstCommandCode. HelpContext 0
// ties the error to no help topic.
void ShellCommand() {
  HelpContext = 0;
  CmdError(MsgCommandError);
}

// Word 0 of the request carries the topic. It stays 0 when no name is given, none matches, or the
// first body byte lies below the definition codes; the request is posted in each case.
void HelpCommand() {
  GuiRequest.params.w[0] = 0;
  SkipBlanks();
  std::size_t nameLength = 0;
  const int index = *ParseCursor != '\0' ? FindLongestMacro(ParseCursor, nameLength) : -1;
  if (index >= 0) {
    const auto code = static_cast<CommandCode>(MacroEntryAt(index).body[0]);
    if (CodeByte(code) >= CodeByte(kFirstDefinitionCode)) GuiRequest.params.w[0] = HelpContextOf(code);
  }
  PostGuiRequest(GuiRequestCode::Help);
}

void UnsupportedCommand() { ShellCommand(); }
void ReservedCommand() { ShellCommand(); }
void MemCommand() {}

}  // namespace melotax
