#include "debug/run/system_calls.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "access/register_image.h"
#include "access/run_access.h"
#include "access/target_environment.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/run/break_table.h"
#include "debug/run/run_control.h"
#include "debug/run/run_hooks.h"
#include "debug/run/syscall_files.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "symbols/bindings/load_binding.h"

namespace melotax {

namespace {

constexpr MessageId kMsgBadAddress = 0;
constexpr MessageId kMsgTargetRunning = 125;
constexpr std::uint32_t kCallMark = 0xFE00;
constexpr int kFunctionRegister = 1;
constexpr int kArgumentRegister = 2;
constexpr int kEscapeKey = 27;
// File names and data pass through one buffer of this size.
constexpr std::size_t kTransferSize = 4096;
// A string without its NUL in reach is cut here rather than read for ever.
constexpr std::uint32_t kPutsLimit = 0x10000;

std::array<std::uint8_t, kTransferSize> transfer;

void SetResult(std::int32_t value) {
  RegisterImage.low[kArgumentRegister] = static_cast<std::uint32_t>(value);
  RegisterImage.high[kArgumentRegister] = value < 0 ? 0xFFFFFFFFu : 0;
}

// getchar never waits. An Esc is still the user's: it stops the run.
std::int32_t TakeWaitingKey() {
  const int key = PollKey();
  if (key == kEscapeKey) EscapePending = 1;
  return key;
}

// puts: the bytes as they stand, a CR ending the line. A string ends at the
// top of the address space at the latest: it does not wrap round to 0.
void PrintTargetString(std::uint32_t address) {
  for (std::uint32_t n = 0; n < kPutsLimit && address + n >= address; ++n) {
    const char ch = static_cast<char>(EmuRead8(address + n));
    if (ch == '\0') return;
    ConsolePutc(ch);
    if (ch == '\r') ConsolePutc('\n');
  }
}

// The name at address, NUL-ended within the buffer; false for a longer one,
// which would otherwise name some other file.
bool CopyTargetName(std::uint32_t address, std::string& name) {
  name.clear();
  for (std::uint32_t n = 0; n < kTransferSize - 1 && address + n >= address; ++n) {
    const char ch = static_cast<char>(EmuRead8(address + n));
    if (ch == '\0') return true;
    name += ch;
  }
  return false;
}

// The target's buffer: a length its int can hold back, every byte of it in
// the memory map (so that no transfer wraps round the address space).
bool ValidBuffer(std::uint32_t address, std::uint32_t length) {
  return length <= 0x7FFFFFFFu && ClipToMemoryMap(address, length, false) == length;
}

// Esc typed during a long transfer ends it; left pending, it stops the run too.
bool EscapeTyped() {
  if (PollKey() == kEscapeKey) EscapePending = 1;
  return EscapePending != 0;
}

std::int32_t ReadIntoTarget(std::int32_t handle, std::uint32_t address, std::uint32_t length) {
  SysCallFileTable& files = SysCallFiles();
  if (!files.IsOpen(handle) || !ValidBuffer(address, length)) return -1;
  std::uint32_t total = 0;
  while (total < length && !EscapeTyped()) {
    const std::uint32_t chunk = std::min<std::uint32_t>(length - total, kTransferSize);
    const std::int32_t n = files.Read(handle, std::span(transfer.data(), chunk));
    if (n < 0) return -1;
    if (n == 0) break;
    if (WriteTargetBlock(transfer.data(), address + total, static_cast<std::uint16_t>(n)) != 0 || DeadLinkFlag)
      return -1;
    total += static_cast<std::uint32_t>(n);
  }
  return static_cast<std::int32_t>(total);
}

std::int32_t WriteFromTarget(std::int32_t handle, std::uint32_t address, std::uint32_t length) {
  SysCallFileTable& files = SysCallFiles();
  if (!files.IsOpen(handle) || !ValidBuffer(address, length)) return -1;
  std::uint32_t total = 0;
  while (total < length && !EscapeTyped()) {
    const std::uint32_t chunk = std::min<std::uint32_t>(length - total, kTransferSize);
    // Bytes the link did not bring are not the target's: none of them reach the file.
    if (ReadTargetBlock(transfer.data(), address + total, static_cast<std::uint16_t>(chunk)) != 0 || DeadLinkFlag)
      return -1;
    const std::int32_t n = files.Write(handle, std::span<const std::uint8_t>(transfer.data(), chunk));
    if (n <= 0) return -1;
    total += static_cast<std::uint32_t>(n);
  }
  return static_cast<std::int32_t>(total);
}

// The go-till break leaves the old entry; a user breakpoint there goes back
// to the link, which lost it with the break.
void LiftEntryBreak() {
  const std::uint32_t old = SystemCallEntry;
  if (old == 0) return;
  SystemCallEntry = 0;
  RemoveSystemBreakpoint(old);
  for (const BreakPointEntry& entry : BreakPointTable)
    if (entry.address == old && entry.flags == BreakEnabled) InstallBreakpointAt(old);
}

// A failed read leaves the bytes all ones: an unreadable address is refused.
bool HoldsZeroWord(std::uint32_t address) {
  std::array<std::uint8_t, 4> word{};
  EmuReadBlock(word.data(), address, static_cast<std::uint16_t>(word.size()));
  return word == std::array<std::uint8_t, 4>{};
}

void PrintServiceState() {
  Print("\nSYSTEM CALL = %s", SystemCallEntry != 0 ? "ON" : "OFF");
  if (SystemCallEntry != 0) Print(" Entry Point=%08lx", SystemCallEntry);
}

}  // namespace

SysCallFileTable& SysCallFiles() {
  static SysCallFileTable files;
  return files;
}

int ServiceSystemCall() {
  const std::uint32_t function = RegisterImage.low[kFunctionRegister];
  if (SystemCallEntry == 0 || (function & 0xFF00) != kCallMark || RegisterImage.pc() != SystemCallEntry) return 0;
  const std::uint32_t argument = RegisterImage.low[kArgumentRegister];
  switch (function & 0xFF) {
    case SysCallPutchar:
      ConsolePutc(static_cast<char>(argument));
      break;
    case SysCallGetchar:
      SetResult(TakeWaitingKey());
      break;
    case SysCallPuts:
      PrintTargetString(argument);
      break;
    case SysCallCreat:
    case SysCallOpen:
    case SysCallClose:
    case SysCallRead:
    case SysCallWrite:
    case SysCallLseek:
      SetResult(ServeFileSysCall(function & 0xFF, argument));
      break;
    default:
      break;  // unknown calls do nothing
  }
  const BreakPointEntry* user = EnabledBreakPointAt(SystemCallEntry);
  if (user != nullptr && user->flags == BreakEnabled) {
    ForceBreakTarget();  // reported as the user's breakpoint
    return 0;
  }
  return RunKind == RunKindStep ? 0 : 1;
}

std::int32_t ServeFileSysCall(std::uint32_t function, std::uint32_t block) {
  const std::uint32_t a0 = EmuRead32(block);
  const std::uint32_t a1 = EmuRead32(block + 4);
  const std::uint32_t a2 = EmuRead32(block + 8);
  const auto handle = static_cast<std::int32_t>(a0);
  SysCallFileTable& files = SysCallFiles();
  std::string name;
  switch (function) {
    case SysCallCreat:
      return CopyTargetName(a0, name) ? files.Create(name) : -1;
    case SysCallOpen:
      return CopyTargetName(a0, name) ? files.Open(name, a1) : -1;
    case SysCallClose:
      if (handle == -1) {
        CloseSysCallFiles();
        return 0;
      }
      return files.Close(handle);
    case SysCallRead:
      return ReadIntoTarget(handle, a1, a2);
    case SysCallWrite:
      return WriteFromTarget(handle, a1, a2);
    case SysCallLseek:
      return files.Seek(handle, static_cast<std::int32_t>(a1), a2);
    default:
      return -1;
  }
}

void MoveSystemCallEntry(std::uint32_t address) {
  if (address == SystemCallEntry) return;
  LiftEntryBreak();
  ErrorFlag = 0;
  SetSystemBreakpoint(address);
  if (ErrorFlag == 0) SystemCallEntry = address;
}

void SystemCallServiceOff() {
  LiftEntryBreak();
  RunKind = RunKindIdle;
}

void SysCallCommand() {
  if (TargetRunState & RunStateRunning) {
    CmdError(kMsgTargetRunning);
    return;
  }
  SkipBlanks();
  if (*ParseCursor == '\0') {
    PrintServiceState();
    return;
  }
  char* const argument = ParseCursor;
  if (MatchKeyword("OFF") == 0 && *SkipBlanksPtr(ParseCursor) == '\0') {
    SystemCallServiceOff();
    return;
  }
  ParseCursor = argument;  // a symbol that begins with OFF
  const std::uint32_t address = GetArg();
  if (ErrorFlag || !HoldsZeroWord(address)) {
    CmdError(kMsgBadAddress);
    return;
  }
  MoveSystemCallEntry(address);
}

void InstallSystemCalls() {
  SetCommandHandler(CommandCode::SysCall, SysCallCommand);
  RunHooks.ServeSystemCall = [] { return ServiceSystemCall() != 0; };
  CloseSysCallFiles = [] { SysCallFiles().CloseAll(); };
  LoadHooks.systemCallEntry = [] { return SystemCallEntry; };
  LoadHooks.systemCallServiceOff = SystemCallServiceOff;
  LoadHooks.moveSystemCallEntry = MoveSystemCallEntry;
}

}  // namespace melotax
