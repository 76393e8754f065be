/*
 * Binds the code listing and assembler commands to handlers that gather what a command needs, run
 * it and report the message it returns. The U family shares WithCodeContext, which builds its
 * objects anew for each command. What must last between commands lives outside it: codeAddresses
 * for UPUSH, UPOP and UEND, and AsmAddress for A.
 */
#include "debug/install_code_commands.h"

#include <optional>
#include <string>

#include "access/register_image.h"
#include "debug/code/code_position_stack.h"
#include "debug/code/task_code_access.h"
#include "debug/code/task_source_view.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/macro/macro_error.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"

namespace melotax {

std::uint32_t AsmAddress = 0;

namespace {

CodeAddressStack codeAddresses;

// No message means success. The cast relies on DebugMessage and MessageId using the same numbers.
void Report(std::optional<DebugMessage> message) {
  if (message) CmdError(static_cast<MessageId>(*message));
}

// The command's text after its name; the handlers' readers want their own copy,
// as the A command fetches further lines into the command line.
std::string Arguments() { return ParseCursor ? std::string(ParseCursor) : std::string{}; }

// Rows are bottom - top, so 2 to 22 gives 20. An empty or inverted window counts as one row, so a
// listing never gets zero or a negative height.
int ConsoleRows() {
  const ScreenWindowContext& console = ScreenWindowContexts[ScreenConsole];
  return console.bottom > console.top ? console.bottom - console.top : 1;
}

// Runs a command that works on the code window and the console.
template <typename Command>
void WithCodeContext(Command&& command) {
  // These locals end with the command, so nothing may keep a pointer to them. The PC and the row
  // count are taken afresh at each call.
  TaskCodeSource source;
  TaskCodeView view;
  TaskConsole console;
  CodeCommandContext context{source, view, console, EvaluateOperand, RegisterImage.pc(), ConsoleRows()};
  Report(command(context));
}

void UHandler() {
  const std::string args = Arguments();
  WithCodeContext([&](CodeCommandContext& context) { return UCommand(args, context); });
}

void UPushHandler() {
  const std::string args = Arguments();
  WithCodeContext([&](CodeCommandContext& context) { return UPushCommand(args, codeAddresses, context); });
}

void UPopHandler() {
  WithCodeContext([](CodeCommandContext& context) { return UPopCommand(codeAddresses, context); });
}

void UEndHandler() {
  WithCodeContext([](CodeCommandContext& context) { return UEndCommand(codeAddresses, context); });
}

void AssembleHandler() {
  const std::string args = Arguments();
  TaskAssemblerTarget target;
  TaskConsole console;
  const auto message = AssembleCommand(args, AsmAddress, target, console, EvaluateOperand);
  // A full symbol area goes through MacroError ahead of the ordinary report; an empty message
  // matches neither path.
  if (message == DebugMessage::SymbolAreaFull) MacroError(static_cast<MessageId>(*message));
  Report(message);
}

void VHandler() {
  TaskSourceView target;
  Report(VCommand(Arguments(), target));
}

constexpr CommandBinding kCodeCommands[] = {
    {CommandCode::Assemble, AssembleHandler}, {CommandCode::U, UHandler},       {CommandCode::UPush, UPushHandler},
    {CommandCode::UPop, UPopHandler},         {CommandCode::UEnd, UEndHandler}, {CommandCode::V, VHandler},
};

}  // namespace

void InstallCodeCommands() { InstallCommands(kCodeCommands); }

}  // namespace melotax
