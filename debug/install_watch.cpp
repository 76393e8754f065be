#include "debug/install_watch.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "debug/run/run_hooks.h"
#include "debug/watch/inspect.h"
#include "debug/watch/locals_lines.h"
#include "debug/watch/watch_list.h"
#include "kernel/codeview/core_commands.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "kernel/services/error_report.h"
#include "kernel/services/shared_buffers.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/load_binding.h"

namespace melotax {

namespace {
constexpr int kInspectKeepsText = 0x8000;
constexpr unsigned kPcRegister = 32;

// The evaluate command of the watch, local and code windows: the text they
// put in the input line, in an inspect window.
void EvaluateForWindow() {
  SetOptionLine({ExprText, strnlen(ExprText, ExprTextSize)});
  EvaluateAndShow(InspectShow::Window, EvaluatorEnvironment().ReadRegister(kPcRegister));
}

// Their add-watch command: the text they put in OptionLine.
void AddWatchForWindow() {
  if (!AddWatch(WatchSource::Text, OptionLine)) ShowStatusString(StrCannotAddWatch);
}

constexpr CommandBinding kWatchCommands[] = {
    {CommandCode::Watch, WatchCommand},
    {CommandCode::DeleteWatch, DeleteWatchCommand},
    {CommandCode::InspectAt, InspectAtCommand},
};
}  // namespace

void InstallWatch() {
  InstallCommands(kWatchCommands);
  KeyHooks.AddWatchAtCursor = AddWatchAtCursor;
  KeyHooks.InspectCommand = [](int flags) { InspectCommand((flags & kInspectKeepsText) != 0); };
  KeyHooks.AddWatchText = [](const std::string& text) { return AddWatch(WatchSource::Text, text); };
  SetCoreCommandHandler(CoreEvaluate, EvaluateForWindow);
  SetCoreCommandHandler(CoreAddWatch, AddWatchForWindow);
  RunHooks.DeleteAllWatches = DeleteAllWatches;
  LoadHooks.deleteAllWatches = DeleteAllWatches;
  // A new program: the remembered scopes of the locals list name the old one.
  LoadHooks.programLoaded.Add("locals", ForgetLocalsMemory);
}

}  // namespace melotax
