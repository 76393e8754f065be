// Calls from the command kernel into the subsystems above it (the emulator
// link, the symbol database, the code view, the settings file...). Each
// starts as a do-nothing default; the subsystem that owns the behaviour
// installs its function at start-up. A SubscriberList hook is shared: every
// subsystem that listens adds its own function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "kernel/services/file_services.h"
#include "kernel/services/subscriber_list.h"

namespace melotax {

struct SubsystemHooks {
  // Start-up sequence of the command task.
  std::function<void(int mode)> InitTargetEnvironment = [](int) {};
  SubscriberList<> InitSymbolDb;  // creates the database and what starts with it
  std::function<void(int mode)> SetCodeViewMode = [](int) {};
  std::function<void(std::uint32_t address)> ShowDisassemblyAt = [](std::uint32_t) {};
  std::function<void()> ShowFunctionKeyBar = [] {};
  std::function<void()> LoadDatFile = [] {};
  std::function<void()> ReportPendingStop = [] {};
  std::function<void()> ShowMonitorVersion = [] {};  // part of the banner
  std::function<void()> SaveDatFile = [] {};         // before the task ends
  std::function<void()> OpenKeyFiles = [] {};        // -LOG / -KEY key record and replay
  std::function<void()> CloseKeyRecordFile = [] {};

  // Statement execution.
  // Per-statement state of the subsystems (evaluator mode, member depth,
  // dump paging, source print mode), reset before each statement.
  SubscriberList<> BeginStatement;
  std::function<void()> PollRun = [] {};  // polls a running target once
  // After a command handler: re-sort the symbol address index when it
  // changed, clear the value printer's member depth.
  SubscriberList<> AfterCommand;
  // After every dispatch: invalidate the target read cache, clear the dead
  // link flag.
  SubscriberList<> AfterDispatch;
  std::function<void()> SendMonitorCommand = [] {};  // the '&' pass-through
  // The register and field editor in command mode for "name=value"; returns
  // false when it does not know the name (the statement is then a symbol one).
  std::function<bool()> EditRegisterAssignment = [] { return false; };
  std::function<void()> RequestRepaint = [] {};   // data windows after N
  std::function<void()> SymbolStatement = [] {};  // the "." statement
  // The command text of the breakpoint the target just stopped at, when one
  // is pending; false otherwise.
  std::function<bool(char* text, std::size_t size)> TakeBreakpointCommand = [](char*, std::size_t) { return false; };
  // A free-running target that stopped, found between macro lines.
  std::function<bool()> IdleRunStopped = [] { return false; };
  // The poll of a free run at each caret placement of the task; a stop it
  // finds unwinds to the command loop.
  std::function<void()> PollRunAtCaret = [] {};

  // Run control: a free run is paused around memory accesses and register
  // assignments and resumed after them; each does nothing unless it applies.
  std::function<void()> PauseRun = [] {};
  std::function<void()> ResumeRun = [] {};
  // Run control, for the hang check. The target answers in real time, so
  // the check measures it on the link's clock (the tick count without one).
  std::function<std::uint32_t()> TargetTicks = [] { return GetTicks(); };
  std::function<void()> StopRun = [] {};
  std::function<bool()> PollRunStopped = [] { return false; };
  std::function<void()> ResetTarget = [] {};

  // Console side channels.
  std::function<void(char ch)> ScrollbackPutc = [](char) {};
  std::function<void(char ch)> LogChar = [](char) {};  // the output copy file
  std::function<void()> CloseRedirections = [] {};     // statement file and output copy
  // The statement file of "<": whether one is open, its next character (0 at
  // its end, which closes it), and closing it early.
  std::function<bool()> StatementFileOpen = [] { return false; };
  std::function<int()> ReadStatementFileChar = [] { return 0; };
  std::function<void()> CloseStatementFile = [] {};
  std::function<void()> DropTypeAhead = [] {};

  // Target memory for "&s" of PRINTF.
  std::function<std::uint8_t(std::uint32_t address)> ReadTarget8 = [](std::uint32_t) { return std::uint8_t{0}; };

  // The task's idle poll.
  std::function<void()> ServiceIdeRequest = [] {};
  std::function<void()> CloseSourceFile = [] {};
};

extern SubsystemHooks Hooks;

}  // namespace melotax
