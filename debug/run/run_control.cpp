#include "debug/run/run_control.h"

#include "access/register_image.h"
#include "access/run_access.h"
#include "access/target_environment.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "debug/run/break_table.h"
#include "debug/run/execution.h"
#include "debug/run/run_hooks.h"
#include "kernel/input/key_input.h"
#include "kernel/macro/arguments.h"
#include "kernel/macro/command_table.h"
#include "kernel/screen/text_screen.h"
#include "kernel/services/error_report.h"
#include "kernel/services/file_services.h"
#include "kernel/services/status_line.h"
#include "kernel/task/error_trap.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"

namespace melotax {

std::uint16_t RunWaitMode = RunWaitForStop;
std::uint16_t RunWaitModeSaved = RunWaitForStop;
std::uint16_t StopWasRequested = 0;
std::uint16_t IdlePollCount = 0;
std::uint8_t IdleBreakSent = 0;
std::uint16_t PollsAfterBreak = 0;
std::uint16_t PassCountChecked = 0;
std::uint16_t SavedCodeFocus = 0;
std::uint16_t RunNotice = RunNoticeNotShown;
std::uint16_t KeyBreakFlag = 0;
std::uint16_t EscapePending = 0;
std::uint16_t TraceStopped = 0;

namespace {

constexpr MessageId kMsgRunning = 125;
constexpr MessageId kMsgRunningNotice = 89;
constexpr std::uint16_t kHintCpuStop = 0;        // status string 720
constexpr std::uint16_t kHintTargetRunning = 5;  // status string 725
// Idle polls are made on every 4th idle round only.
constexpr std::uint16_t kIdlePollEvery = 4;
// Polls of a free run before the running notice shows.
constexpr std::uint16_t kNoticeAfterPolls = 10;
// Polls after an idle break before the target is reset.
constexpr std::uint16_t kPollsBeforeReset = 10;
// How long an idle poll keeps watching a run it restarted for a pass count.
constexpr std::uint32_t kRestartWatchMs = 100;
constexpr std::uint32_t kCheckIntervalMs = 1000;

// The time a target gets to stop after an idle break before it is reset,
// on the link's clock: the target answers in real time, whatever the GUI's
// tick count does.
constexpr std::uint32_t kBreakGraceMs = 1000;

bool checkArmed = false;
std::uint32_t breakSentTick = 0;

void ClearQuietStatus() {
  if (ErrorWord & ErrorWordQuiet) ErrorWord = 0;
}

bool StoppedAtSystemCall() { return SystemCallEntry != 0 && RegisterImage.pc() == SystemCallEntry; }

}  // namespace

void BeginRunTarget(int mode) {
  TraceStopped = 0;
  StopBreakNumber = 0;
  RunTarget(mode);
}

void RunTarget(int mode) {
  ClearQuietStatus();
  if (mode != RunModeGo || MainScope == kMainScopeUsed) {
    ResetCheckClock();
    checkArmed = true;
  } else {
    checkArmed = false;
  }
  MainScope = 0;
  if (MemoryErrorCode != 0) return;
  const int m = mode & 0xFF;
  if (m == RunModeGo) {
    if (!TraceStopped && (TargetRunState & RunStateGoStarting)) RunHooks.StartTraceRecording();
  }
  LaunchTarget(m);
  TargetRunState = RunStateRunning;
  if (m == RunModeGo && RunWaitMode == RunFreely) return;

  RunKind = m == RunModeGo ? RunKindGo : RunKindStep;
  int breakSent = 0;
  while (!PollRun()) {
    if (CheckEscapeKey() || StopRequestCode == StopClosing) {
      RunKind = RunKindStopRequested;
      StopRequestCode = StopRequested;
      if (!checkArmed) {
        ResetCheckClock();
        checkArmed = true;
      }
      breakSent = StopRun();
    }
    if (checkArmed && PollTargetStatus() != 0) {
      TargetRunState = RunStateStopped;
      ThrowToErrorTrap();
    }
  }
  SetCheckInterval(kCheckIntervalMs);
  TargetRunState = RunStateStopped;
  AfterRunStopped(m, breakSent);
}

void LaunchTarget(int mode) { StartTargetRun(mode); }

int PollRun() { return CheckTargetStopped() ? 1 : 0; }

int CheckTargetStopped() {
  if (PollTargetStop() == 0) return 0;
  if (RunKind == RunKindGo || RunKind == RunKindStep || RunKind == RunKindSystemCallRestart) {
    // A failed link ends the service: the registers that name the call are not the target's.
    if (RunLinkFailure == 0 && StoppedAtSystemCall() && !StopWasRequested && RunHooks.ServeSystemCall()) {
      RunKind = RunKindSystemCallRestart;
      LaunchTarget(RunModeGo);
      return 0;
    }
  }
  RunKind = RunKindIdle;
  ClearQuietStatus();
  StopWasRequested = 0;
  return 1;
}

int StopRun() {
  if (RunKind == RunKindSystemCallRestart || RunKind == RunKindStopRequested) ForceBreakTarget();
  StopWasRequested = 1;
  if (PollRun()) return 0;
  return BreakTarget();
}

int IdleRunPoll(int force) {
  if (TargetRunState != RunStateRunning) return 0;
  ++IdlePollCount;
  if (!force && !IdleBreakSent && IdlePollCount % kIdlePollEvery != 0) return 0;
  if (!PollRunOnce()) return 0;
  if (!CheckBreakPassCount()) {
    StopRequestCode = StopNone;
    PassCountChecked = 1;
    SavedCodeFocus = CodeWindowFocus;
    return 1;
  }
  // A breakpoint with passes left: on with the run, watched a little longer.
  TargetRunState = RunStateStopped;
  RunWaitMode = RunWaitModeSaved;
  RunUntilBreak();
  const std::uint32_t start = GetTicks();
  while (TargetRunState == RunStateRunning && GetTicks() - start < kRestartWatchMs) {
    if (IdleRunPoll(1)) return 1;
  }
  return 0;
}

int PollRunOnce() {
  if (CheckEscapeKey()) {
    if (StopRun()) IdleBreakSent = 1;
  } else if (RunNotice == RunNoticeNotShown && IdlePollCount > kNoticeAfterPolls && RunKind != RunKindStep &&
             RunKind != RunKindSystemCallRestart) {
    SetError(kMsgRunningNotice, ErrorKind::Quiet);
    RunNotice = RunNoticeShown;
  }
  if (PollRun()) {
    AfterRunStopped(0, IdleBreakSent);
    PollsAfterBreak = 0;
    IdlePollCount = 0;
    IdleBreakSent = 0;
    TargetRunState = RunStateStopFound;
    RunHooks.RestorePaneTitles();
    return 1;
  }
  if (IdleBreakSent) {
    // A target that does not stop after the break is reset, but only once
    // it had time to stop: quick polls alone do not count it as hung.
    // The count stops at its limit: a pause polls without end, and a count
    // that wrapped round would start the grace again.
    if (PollsAfterBreak == 0) breakSentTick = LinkTicks();
    if (PollsAfterBreak < kPollsBeforeReset) ++PollsAfterBreak;
    if (PollsAfterBreak >= kPollsBeforeReset && LinkTicks() - breakSentTick >= kBreakGraceMs) ResetTarget();
  }
  return 0;
}

void ReportPendingStop() {
  if (TargetRunState == RunStateStopFound) {
    if (!PassCountChecked) CheckBreakPassCount();
    PassCountChecked = 0;
    ReportStop(0);
    ShowStopMessage(false);
    if (SavedCodeFocus) CodeWindowFocus = SavedCodeFocus;
  }
  TargetRunState = RunStateStopped;
}

void PauseRun() {
  if (TargetRunState != RunStateRunning) return;
  if (StopRun()) IdleBreakSent = 1;
  // A target that does not halt is reset by the poll after its grace.
  while (!PollRunOnce()) {
  }
  TargetRunState = RunStatePaused;
  SetError(kHintCpuStop, ErrorKind::Hint);
  RunNotice = RunNoticeNotWanted;
}

void ResumeRun() {
  if (TargetRunState != RunStatePaused) return;
  TargetRunState = RunStateResuming;
  RunWaitMode = RunFreely;
  // A memory error the access left is its caller's to report; it must not
  // keep the run from going on.
  const std::uint16_t accessError = MemoryErrorCode;
  MemoryErrorCode = 0;
  RunTarget(RunModeResume);
  MemoryErrorCode = accessError;
  RunWaitMode = RunWaitForStop;
  TargetRunState = RunStateRunning;
}

int AfterRunStopped(int mode, int breakSent) {
  if (RunNotice == RunNoticeShown) RunHooks.RestorePaneTitles();
  // The status line counts the run's last tick too.
  RunIndicator = 1;
  return mode | breakSent;
}

int CheckEscapeKey() {
  if (PollKey() == kKeyEsc) EscapePending = 1;
  if (!EscapePending) return 0;
  EscapePending = 0;
  FlushKeysForEscape();
  return 1;
}

void FlushKeysForEscape() {
  for (int key = PollKey(); key != 0; key = PollKey())
    if (key == kKeyEsc) StopRequestCode = StopRequested;
}

int IsTargetRunning() {
  if ((TargetRunState & RunStateRunning) == 0) return 0;
  SetError(kHintTargetRunning, ErrorKind::Hint);
  return 1;
}

void CloseTarget() { CloseEmulator(); }

void PollFreeRunAtCaret() {
  if (TargetRunState != RunStateRunning) return;
  // The poll sits in a key wait: it must not yield as a busy command would.
  StartPollTimer();
  PollRun();
  if (IdleRunPoll(0)) ThrowToErrorTrap();
}

void EscCommand() {
  if (TargetRunState == RunStateRunning && StopRun()) IdleBreakSent = 1;
}

bool IsTraceReadable() { return (TargetRunState & RunStateRunning) == 0 || TraceStopped != 0; }

void TraceGoCommand() {
  if (!RunHooks.TraceRecordingEnabled()) {
    UnsupportedCommand();
    return;
  }
  TraceStopped = 0;
  if (TargetRunState & RunStateRunning) RunHooks.StartTraceRecording();
}

void TraceStopCommand() {
  if (!RunHooks.TraceRecordingEnabled()) {
    UnsupportedCommand();
    return;
  }
  if (TargetRunState & RunStateRunning) {
    RunHooks.StopTraceRecording();
    TraceStopped = 1;
  }
}

void InitCommand() {
  if (TargetRunState & RunStateRunning) {
    CmdError(kMsgRunning);
    return;
  }
  InitTargetEnvironment(1);
  if (ErrorFlag) {
    // The board did not answer: say so now, not only on the status line.
    if (DeadLinkFlag) CmdError(MsgLinkErrorText);
    return;
  }
  // The reconnection emptied the link's breakpoints.
  BreakPointTable.clear();
  SystemCallEntry = 0;
  RunHooks.DeleteAllWatches();
  KeyEvent.deferredError = 0;
  Radix = 16;
  RunHooks.SetNumericSyntax();
  RestoreConsoleWindow();
  PostGuiRequest(GuiRequestCode::RefreshDataWindows);
  RunHooks.RestorePaneTitles();
}

void ResetCommand() {
  ResetTarget();
  if (DeadLinkFlag) {
    CmdError(MsgLinkErrorText);
    return;
  }
  FetchTargetRegisters();
  PostGuiRequest(GuiRequestCode::RefreshDataWindows);
}

}  // namespace melotax
