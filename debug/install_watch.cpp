#include "debug/install_watch.h"

#include <cstdint>

#include "debug/run/run_hooks.h"
#include "debug/watch/inspect.h"
#include "debug/watch/locals_lines.h"
#include "debug/watch/watch_list.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "symbols/bindings/load_binding.h"

namespace melotax {

namespace {
constexpr int kInspectKeepsText = 0x8000;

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
  RunHooks.DeleteAllWatches = DeleteAllWatches;
  LoadHooks.deleteAllWatches = DeleteAllWatches;
  // A new program: the remembered scopes of the locals list name the old one.
  LoadHooks.programLoaded.Add(ForgetLocalsMemory);
}

}  // namespace melotax
