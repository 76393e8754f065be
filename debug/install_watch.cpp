#include "debug/install_watch.h"

#include <cstdint>

#include "debug/run/run_hooks.h"
#include "debug/watch/inspect.h"
#include "debug/watch/locals_lines.h"
#include "debug/watch/watch_list.h"
#include "kernel/input/key_hooks.h"
#include "kernel/macro/command_table.h"
#include "symbols/bindings/kernel_binding.h"
#include "symbols/bindings/load_binding.h"

namespace melotax {

namespace {
constexpr std::uint8_t kWatchCommandCode = 0xD6;        // W
constexpr std::uint8_t kDeleteWatchCommandCode = 0xD7;  // Y
constexpr std::uint8_t kInspectCommandCode = 0xBA;      // INS
constexpr int kInspectKeepsText = 0x8000;
}  // namespace

void InstallWatch() {
  SetCommandHandler(kWatchCommandCode, WatchCommand);
  SetCommandHandler(kDeleteWatchCommandCode, DeleteWatchCommand);
  SetCommandHandler(kInspectCommandCode, InspectAtCommand);
  KeyHooks.AddWatchAtCursor = AddWatchAtCursor;
  KeyHooks.InspectCommand = [](int flags) { InspectCommand((flags & kInspectKeepsText) != 0); };
  RunHooks.DeleteAllWatches = DeleteAllWatches;
  LoadHooks.deleteAllWatches = DeleteAllWatches;
  // A new program: the remembered scopes of the locals list name the old one.
  AfterSymbolReset = [previous = AfterSymbolReset] {
    previous();
    ForgetLocalsMemory();
  };
}

}  // namespace melotax
