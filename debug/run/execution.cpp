#include "debug/run/execution.h"

#include <cctype>
#include <cstring>

#include "access/register_image.h"
#include "access/run_access.h"
#include "access/target_memory.h"
#include "debug/run/break_table.h"
#include "debug/run/run_control.h"
#include "debug/run/run_hooks.h"
#include "debug/run/run_symbols.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/screen/console.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"

namespace melotax {

std::uint32_t MainScope = 0;

namespace {

constexpr MessageId kMsgAddressError = 0;
constexpr MessageId kMsgRunning = 125;
constexpr std::uint16_t kHintCannotSetBreak = 3;  // status string 723
constexpr std::uint16_t kHintCannotStep = 13;     // status string 733
// A G free run is watched this long before the prompt comes back.
constexpr std::uint32_t kFreeRunWatchMs = 30;
constexpr std::uint32_t kJalMask = 0xFC000000u;
constexpr std::uint32_t kJalOpcode = 0x0C000000u;

std::uint32_t Pc() { return RegisterImage.pc(); }
bool AtLineStart() { return LineStartingAt(Pc()).has_value(); }

// Cuts ",/C" (once) and ",/W" (as often as it stands) off the end of the
// text; true when a ",/W" was there.
bool CutRunOptions(char* text) {
  auto cut = [text](char option) {
    const std::size_t n = std::strlen(text);
    if (n < 3 || text[n - 3] != ',' || text[n - 2] != '/' ||
        std::toupper(static_cast<unsigned char>(text[n - 1])) != option)
      return false;
    text[n - 3] = '\0';
    return true;
  };
  cut('C');
  bool wait = false;
  while (cut('W')) wait = true;
  return wait;
}

// Watches a free run for a moment; a stop in that time unwinds to the
// command loop, which reports it.
void WatchFreeRun() {
  const std::uint32_t start = GetTicks();
  while (GetTicks() - start < kFreeRunWatchMs) {
    if (IdleRunPoll(1)) ThrowToErrorTrap();
    if (TargetRunState != RunStateRunning) return;
  }
}

// Runs (waiting) until the temporary break at the address; true when the
// break could be set. An enabled user breakpoint there serves instead.
bool RunToBreakAt(std::uint32_t address) {
  if (EnabledBreakPointAt(address) != nullptr) {
    BeginRunTarget(RunModeGo);
    return true;
  }
  ErrorFlag = 0;
  SetTargetBreakpoint(address);
  if (ErrorFlag) return false;
  BeginRunTarget(RunModeGo);
  const std::uint16_t error = ErrorFlag;
  RemoveTargetBreakpoint(address);
  if (error) ErrorFlag = error;
  return true;
}

std::uint32_t GetStepCount() {
  if (TargetRunState & RunStateRunning) {
    CmdError(kMsgRunning);
    return 0;
  }
  SkipBlanks();
  if (*ParseCursor == '\0') return 1;
  const std::uint32_t count = GetArg();
  SkipBlanks();
  if (ErrorFlag || *ParseCursor != '\0') {
    ErrorFlag = 0;
    CmdError(MsgDataError);
    return 0;
  }
  return count;
}

// A pass of the entry: a count below 2 stops there and makes the entry's
// command the next statement; otherwise it counts down, and Esc stops.
bool CountBreakPass(BreakPointEntry& entry, std::uint16_t number) {
  if (entry.passCount < 2) {
    SetHitBreakpoint(number);
    return true;
  }
  --entry.passCount;
  return CheckEscapeKey() != 0;
}

}  // namespace

void GoCommand() { GoBody(GoFromCommand); }

namespace {

// What G was asked to do, from its text.
struct GoRequest {
  bool wait = false;       // ",/W": wait for the stop even without a break address
  bool toReturn = false;   // "@" or the go-to-return key: run to the caller's return address
  bool hasTarget = false;  // a break address was given
  std::uint32_t target = 0;
};

// Reads G's text at the parse cursor: options, "=start" (stored as the PC)
// and the break target. Errors are reported; nullopt then.
std::optional<GoRequest> ParseGoRequest(int& mode) {
  GoRequest request;
  request.wait = CutRunOptions(ParseCursor);
  SkipBlanks();
  if (*ParseCursor == '=') {
    ++ParseCursor;
    const std::uint32_t start = GetArg();
    if (ErrorFlag) {
      ErrorFlag = 0;
      CmdError(kMsgAddressError);
      return std::nullopt;
    }
    RegisterImage.pc() = start;
    SkipBlanks();
    if (*ParseCursor == ',') ++ParseCursor;
  }
  SkipBlanks();
  request.toReturn = mode == GoToReturnKey;
  if (*ParseCursor == '@') {
    ++ParseCursor;
    request.toReturn = true;
  }
  if (request.toReturn) {
    const std::optional<std::uint32_t> caller = RunHooks.FindCallerReturn();
    if (!caller) {
      if (mode == GoToReturnKey)
        SetError(kHintCannotSetBreak, ErrorKind::Hint);
      else
        CmdError(kMsgAddressError);
      return std::nullopt;
    }
    request.target = *caller;
    request.hasTarget = true;
    mode |= GoFromKey;
  } else if (*ParseCursor != '\0') {
    request.target = GetArg();
    if (ErrorFlag) {
      ErrorFlag = 0;
      CmdError(kMsgAddressError);
      return std::nullopt;
    }
    request.hasTarget = true;
  }
  SkipBlanks();
  if (*ParseCursor != '\0' && !(mode & GoFromKey)) {
    CmdError(MsgCommandFormat);
    return std::nullopt;
  }
  return request;
}

// A run of G without a break address: a free run that the idle polls watch,
// or with system calls on a waited one whose stop the idle poll reports.
// False when the stop is to be reported here.
bool StartGoWithoutTarget() {
  TargetRunState |= RunStateGoStarting;
  StopRequestCode = StopFreeRunWaiting;
  if (SystemCallEntry == 0) {
    RunWaitMode = RunFreely;
    RunUntilBreak();
    if (!(TargetRunState & RunStateRunning)) return false;
  } else {
    RunUntilBreak();
    if (Pc() == SystemCallEntry) return false;
    TargetRunState |= RunStateRunning;
  }
  WatchFreeRun();
  return true;
}

}  // namespace

void GoBody(int mode) {
  if (TargetRunState & RunStateRunning) {
    CmdError(kMsgRunning);
    return;
  }
  if (!(mode & GoFromKey)) ConsolePutc('\n');
  const std::optional<GoRequest> request = ParseGoRequest(mode);
  if (!request) return;
  // A user breakpoint already at the target serves as the break; the user's
  // own must not be taken off the link afterwards.
  const bool temporary = request->hasTarget && EnabledBreakPointAt(request->target) == nullptr;
  if (temporary) {
    ErrorFlag = 0;
    SetTargetBreakpoint(request->target);
    if (ErrorFlag) return;
    BreakPointEntry entry;
    entry.address = request->target;
    BreakPointTable.push_back(entry);
  }
  RunHooks.RemoveLineBar();
  Hooks.CloseSourceFile();

  if (!request->hasTarget && !request->wait) {
    if (StartGoWithoutTarget()) return;
  } else {
    RunUntilBreak();
  }
  TargetRunState &= static_cast<std::uint16_t>(~RunStateGoStarting);

  if (temporary) {
    const std::size_t temporaryNumber = BreakPointTable.size();
    const bool stoppedThere = (Pc() & BreakAddressMask) == (request->target & BreakAddressMask);
    BreakPointTable.pop_back();
    if (StopBreakNumber == temporaryNumber) StopBreakNumber = 0;
    const std::uint16_t error = ErrorFlag;
    RemoveTargetBreakpoint(request->target);
    ErrorFlag = error;
    if (request->toReturn && (StepMode & StepSourceLevel) && stoppedThere && !AtLineStart()) {
      StepBody(1, StepSourceLevel | StepOver, true);
    }
  }
  ReportStop(mode);
  ShowStopMessage((mode & GoFromKey) != 0);
  RunHooks.DrawLineBar();
}

void TraceCommand() {
  const std::uint32_t count = GetStepCount();
  if (ErrorFlag) return;
  StepBody(count, StepMode, false);
}

void StepCommand() {
  const std::uint32_t count = GetStepCount();
  if (ErrorFlag) return;
  StepBody(count, StepMode | StepOver, false);
}

void StepBody(std::uint32_t count, int mode, bool quiet) {
  if (count == 0) return;
  RunHooks.RemoveLineBar();
  if ((mode & StepSourceLevel) && !ProgramHasLines()) mode &= StepOver;
  const bool over = (mode & StepOver) != 0;
  const int quietFlag = quiet ? ReportQuiet : 0;
  KeyBreakFlag = 0;
  for (;;) {
    int stopped = 0;
    if ((mode & StepSourceLevel) == 0) {
      RunStopParam = 0;
      stopped = StepInstruction(over);
      ReportStop(quietFlag | ReportNoRunParam);
    } else {
      stopped = StepSourceLine(over);
      // After a failure of the link the PC is not the target's: the failure is reported instead.
      const std::optional<SourcePosition> line = RunLinkFailure == 0 ? LineStartingAt(Pc()) : std::nullopt;
      if (line) {
        PcLine = line->line;
        RunHooks.ShowStopPosition(Pc(), line);
      } else {
        ReportStop(quietFlag);
        break;
      }
    }
    if (CheckBreakKey() || stopped || KeyBreakFlag || StopBreakNumber != 0 || RunLinkFailure != 0 || --count == 0)
      break;
  }
  ShowStopMessage(quiet);
  RunHooks.DrawLineBar();
}

int StepInstruction(bool over) {
  const std::uint32_t pc = Pc();
  if (over && (ReadTarget32(pc) & kJalMask) == kJalOpcode) {
    if (!RunToBreakAt(pc + 8)) {
      SetError(kHintCannotStep, ErrorKind::Hint);
      return 1;
    }
  } else {
    BeginRunTarget(RunModeStep);
  }
  return CheckStepStop();
}

int CheckStepStop() {
  const std::uint32_t pc = Pc();
  for (std::size_t i = 0; i < BreakPointTable.size(); ++i) {
    BreakPointEntry& entry = BreakPointTable[i];
    if (entry.flags != BreakDisabled && (entry.address & BreakAddressMask) == (pc & BreakAddressMask)) {
      if (CountBreakPass(entry, static_cast<std::uint16_t>(i + 1))) return 1;
      break;
    }
  }
  return StopRequestCode == StopClosing || StopRequestCode == StopRequested ? 1 : 0;
}

int StepSourceLine(bool over) {
  RunStopParam = 0;
  if (MainScope != 0 && MainScope != kMainScopeUsed) {
    const std::uint32_t main = MainScope;
    MainScope = kMainScopeUsed;
    RunToAddress(main);
    if (AtLineStart()) return 0;
  }
  if (!AtLineStart()) over = false;
  int stopped = 0;
  StepKind = 1;
  for (;;) {
    stopped = StepInstruction(over);
    if (AtLineStart() || StepKind == kStepKindEnd) break;
    if (stopped || KeyBreakFlag || CheckBreakKey()) {
      stopped = 1;
      break;
    }
    StepKind = kStepKindSourceLine;
  }
  StepKind = 0;
  FetchTargetRegisters();
  return stopped;
}

void RunToAddress(std::uint32_t address) { RunToBreakAt(address); }

void RunUntilBreak() {
  RunWaitModeSaved = RunWaitMode;
  KeyBreakFlag = 0;
  for (;;) {
    if (!RunOnce() || CheckBreakKey() || KeyBreakFlag) return;
    if (StopRequestCode == StopRequested) {
      ReportStop(0);
      return;
    }
  }
}

int RunOnce() {
  if (RunWaitMode != RunWaitForStop) {
    BeginRunTarget(RunModeGo);
    RunWaitMode = RunWaitForStop;
    if (!(TargetRunState & RunStateRunning)) CheckBreakPassCount();
    return 0;
  }
  BeginRunTarget(RunModeGo);
  if (MemoryErrorCode != 0) {
    const std::uint16_t code = MemoryErrorCode;
    MemoryErrorCode = 0;
    ReportRunMemoryError(code);
    return 0;
  }
  return CheckBreakPassCount();
}

int CheckBreakPassCount() {
  if (MemoryErrorCode != 0) {
    const std::uint16_t code = MemoryErrorCode;
    MemoryErrorCode = 0;
    ReportRunMemoryError(code);
  }
  // No stop of the target, no pass of a breakpoint.
  if (RunLinkFailure != 0) return 0;
  const std::uint32_t pc = Pc();
  bool matched = false;
  for (std::size_t i = BreakPointTable.size(); i-- > 0;) {
    BreakPointEntry& entry = BreakPointTable[i];
    if (entry.flags == BreakDisabled || (entry.address & BreakAddressMask) != (pc & BreakAddressMask)) continue;
    matched = true;
    if (entry.passCount < 2) {
      StopBreakNumber = static_cast<std::uint16_t>(i + 1);
      return 0;
    }
    --entry.passCount;
    if (CheckEscapeKey()) {
      StopBreakNumber = 0;
      return 0;
    }
  }
  return matched ? 1 : 0;
}

}  // namespace melotax
