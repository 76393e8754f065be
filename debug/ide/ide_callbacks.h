// The callbacks an IDE's link library calls: target memory and registers,
// symbol and line look-ups, and requests that the command task carries out
// at its next idle poll (show code, source or memory; run, step, stop;
// breakpoints; refreshes after writes).
#pragma once

#include <cstdint>
#include <functional>

#include "debug/ide/ide_callback_table.h"

namespace melotax {

// The table handed to the library.
extern const IdeCallbackTableRecord IdeCallbackTable;

// What the callbacks need from the window side.
struct IdeHostHooks {
  // One wake-up of the command task, so that its idle poll serves IdeRequest.
  std::function<void()> wakeTask = [] {};
  // Runs a callback's work on the thread that owns the task, the link and
  // the windows, and answers its result.
  std::function<std::uint32_t(const std::function<std::uint32_t()>& work)> onOwnerThread =
      [](const std::function<std::uint32_t()>& work) { return work(); };
};
extern IdeHostHooks IdeHooks;

// Wakes the task until it has served IdeRequest: 0 once served, 1 after the
// 1000th wake-up (the request then stays set).
int WaitGuiRequest();

}  // namespace melotax
