// Calls from the command kernel into subsystems that are built later (the
// emulator link, the symbol database, the code view, the settings file...).
// Each starts as a do-nothing default; the subsystem that owns the behaviour
// installs its function at start-up.
#pragma once

#include <cstdint>
#include <functional>

namespace melotax {

struct SubsystemHooks {
  // Start-up sequence of the command task.
  std::function<void(int mode)> InitTargetEnvironment = [](int) {};
  std::function<void()> InitSymbolDb = [] {};
  std::function<void(int mode)> SetCodeViewMode = [](int) {};
  std::function<void(std::uint32_t address)> ShowDisassemblyAt = [](std::uint32_t) {};
  std::function<void()> ShowFunctionKeyBar = [] {};
  std::function<void()> LoadDatFile = [] {};
  std::function<void()> ReportPendingStop = [] {};

  // Statement execution.
  std::function<void()> PollRun = [] {};            // polls a running target once
  std::function<void()> SortSymbolIndex = [] {};    // after each command
  std::function<void()> InvalidateReadCache = [] {};
  std::function<void()> SendMonitorCommand = [] {};  // the '&' pass-through
  // The register and field editor in command mode for "name=value"; returns
  // false when it does not know the name (the statement is then a symbol one).
  std::function<bool()> EditRegisterAssignment = [] { return false; };
  std::function<void()> RequestRepaint = [] {};      // data windows after N

  // Run control, for the hang check.
  std::function<void()> StopRun = [] {};
  std::function<bool()> PollRunStopped = [] { return false; };
  std::function<void()> ResetTarget = [] {};

  // Console side channels.
  std::function<void(char ch)> ScrollbackPutc = [](char) {};
  std::function<void(char ch)> BufferPutc = [](char) {};
  std::function<void(char ch)> LogChar = [](char) {};  // the output copy file
  std::function<void()> CloseRedirections = [] {};     // statement file and output copy
  std::function<void()> DropTypeAhead = [] {};

  // Target memory for "&s" of PRINTF.
  std::function<std::uint8_t(std::uint32_t address)> ReadTarget8 = [](std::uint32_t) {
    return std::uint8_t{0};
  };

  // The task's idle poll.
  std::function<void()> ServiceIdeRequest = [] {};
  std::function<void()> CloseSourceFile = [] {};
};

extern SubsystemHooks Hooks;

}  // namespace melotax
