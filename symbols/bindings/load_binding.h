// The L and LP commands bound to the command kernel. Target writes and the
// PC go through the evaluator's target hooks; the services of the other
// subsystems (breakpoints, system calls, watches, code view, IDE link,
// progress dialog) come through LoadHooks, which those subsystems fill.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kernel/services/subscriber_list.h"
#include "symbols/readers/load_command.h"

namespace melotax {

struct LoadCommandHooks {
  std::function<void()> saveBreakPointsQuietly = [] {};
  std::function<void()> clearAllBreakpoints = [] {};   // BC *
  std::function<void()> systemCallServiceOff = [] {};  // SYSC OFF
  std::function<void()> deleteAllWatches = [] {};      // Y *
  std::function<uint32_t()> systemCallEntry = [] { return 0u; };
  // Lifts the system breakpoint at the old entry and plants it at the new one.
  std::function<void(uint32_t entry)> moveSystemCallEntry = [](uint32_t) {};
  // The new program is in, just before its code is shown.
  SubscriberList<> programLoaded;
  std::function<void()> showSourceAtPc = [] {};
  std::function<void(uint32_t address)> showCodeAt = [](uint32_t) {};
  std::function<void(int status)> notifyIdeStatus = [](int) {};
  // The link to the target has failed (filled by the target access layer).
  std::function<bool()> targetLinkFailed = [] { return false; };
  LoadProgressDialog* progressDialog = nullptr;  // set by the window front end
};
extern LoadCommandHooks LoadHooks;

// Installs the handler of L and the load of the window front end (RunCoreCall
// with CoreCallKind::LoadProgram: "L name" or "LP name", progress in the dialog).
void InstallLoadCommand();
// The percentage display and Esc flag that loads and file transfers share.
LoadProgressDisplay& TransferProgressDisplay();
// What the last load left: step mode, line information, main's symbol, program directory.
const LoadCommand& LastLoad();

}  // namespace melotax
