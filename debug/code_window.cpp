#include "code_window.h"

#include "kernel/subsystem_hooks.h"
#include "kernel/text_screen.h"

namespace melotax {
namespace {

constexpr std::uint16_t kDisassemblyView = 1;

// Where the disassembly starts until a code view keeps it itself.
std::uint32_t shownAddress = 0;

}  // namespace

CodeWindowHooks::CodeWindowHooks()
    : inDisassemblyView([] { return CodeViewMode == kDisassemblyView; }),
      topAddress([] { return shownAddress; }),
      showDisassemblyAt([](std::uint32_t address) {
        shownAddress = address;
        Hooks.SetCodeViewMode(kDisassemblyView);
        CodeViewMode = kDisassemblyView;
        Hooks.ShowDisassemblyAt(0);
      }) {}

CodeWindowHooks CodeWindow;

}  // namespace melotax
