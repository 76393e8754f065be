#include "install_code_commands.h"

#include <optional>

#include "break_table.h"
#include "code_pane_services.h"
#include "code_position_stack.h"
#include "kernel/handoff.h"
#include "kernel_binding.h"
#include "link/access/target_memory.h"
#include "run_hooks.h"
#include "kernel/arguments.h"
#include "kernel/code_view.h"
#include "kernel/command_table.h"
#include "kernel/error_report.h"
#include "kernel/macro_error.h"
#include "kernel/subsystem_hooks.h"
#include "kernel/text_screen.h"
#include "link/access/register_image.h"
#include "task_code_access.h"
#include "task_source_view.h"

namespace melotax {

std::uint32_t AsmAddress = 0;

namespace {

CodeAddressStack codeAddresses;

void Report(std::optional<DebugMessage> message) {
  if (message) CmdError(static_cast<MessageId>(*message));
}

// The command's text after its name; the handlers' readers want their own copy,
// as the A command fetches further lines into the command line.
std::string Arguments() { return ParseCursor ? std::string(ParseCursor) : std::string{}; }

int ConsoleRows() {
  const ScreenWindowContext& console = ScreenWindowContexts[ScreenConsole];
  return console.bottom > console.top ? console.bottom - console.top : 1;
}

// Runs a command that works on the code window and the console.
template <typename Command>
void WithCodeContext(Command&& command) {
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
  if (message == DebugMessage::SymbolAreaFull) MacroError(static_cast<MessageId>(*message));
  Report(message);
}

void VHandler() {
  TaskSourceView target;
  Report(VCommand(Arguments(), target));
}

struct CommandEntry {
  std::uint8_t code;
  CommandHandler handler;
};

constexpr CommandEntry kCodeCommands[] = {
    {0xA0, AssembleHandler}, {0xAA, UHandler},    {0xC8, UPushHandler},
    {0xC9, UPopHandler},     {0xCA, UEndHandler}, {0xD3, VHandler},
};

}  // namespace

void InstallCodeCommands() {
  for (const CommandEntry& entry : kCodeCommands) SetCommandHandler(entry.code, entry.handler);
}

void InstallCodeWindow() {
  static TaskCodeSource code;
  CodePaneTarget target;
  target.pc = [] { return RegisterImage.pc(); };
  target.running = [] { return TargetRunState != 0; };
  target.memoryRange = [](std::uint32_t address) -> std::optional<AddressRange> {
    const std::uint32_t found = TargetMemoryMap.Find(address);
    if (found == 0) return std::nullopt;
    const MapRange& range = TargetMemoryMap.range(static_cast<int>(found / 2));
    return AddressRange{range.start, range.end};
  };
  target.breakAtAddress = [](std::uint32_t address) { return EnabledBreakPointAt(address) != nullptr; };
  target.breakAtLine = [](std::uint32_t module, std::uint32_t line) {
    for (const BreakPointEntry& entry : BreakPointTable) {
      if ((entry.flags & BreakEnabled) && entry.module == module && entry.line == line) return true;
    }
    return false;
  };
  // The services hold the database, which the task's start-up creates afresh:
  // they are rebuilt in place then, so that the code view's pointer stays good.
  static std::optional<CodePaneServices> services;
  services.emplace(Symbols(), code, target);
  InstallCodePane(*services);
  Hooks.InitSymbolDb = [previous = Hooks.InitSymbolDb, target] {
    previous();
    services.emplace(Symbols(), code, target);
  };
  // A stop moves the code window to the PC, and the next A starts there.
  RunHooks.ShowStopPosition = [](std::uint32_t address, const std::optional<SourcePosition>& line) {
    AsmAddress = address;
    ShowCodeWindow(line ? line->file.c_str() : nullptr, line ? line->line : 0);
  };
  RunHooks.RefreshCodeWindow = [] { RefreshCodeWindow(); };
}

}  // namespace melotax
