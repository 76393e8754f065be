// Run control: starting the target, waiting for it or letting it run freely,
// noticing its stop, stopping it on request, and the words that tell the rest
// of the debugger whether the target runs and why. TargetRunState and
// StopRequestCode are the kernel's (handoff.h); RunKind, StepKind and
// SystemCallEntry the link access's (run_access.h).
#pragma once

#include <cstdint>

namespace melotax {

// TargetRunState values.
enum : std::uint16_t {
  RunStateStopped = 0,
  RunStateRunning = 1,
  RunStateStopFound = 2,  // stopped, found by an idle poll; the report is pending
  RunStatePaused = 4,     // stopped for a memory access
  RunStateResuming = 8,
  RunStateGoStarting = 0x80,  // G is starting a free run
};

// RunKind values.
enum : std::uint16_t {
  RunKindIdle = 0,
  RunKindGo = 1,
  RunKindStep = 2,
  RunKindSystemCallRestart = 3,
  RunKindStopRequested = 4,
};

// RunWaitMode values.
enum : std::uint16_t {
  RunWaitForStop = 0,
  RunFreely = 2,
};

// RunTarget modes.
enum : int {
  RunModeGo = 0,
  RunModeStep = 1,
  RunModeResume = 0x100,
};

// RunNotice values.
enum : std::uint16_t {
  RunNoticeNotShown = 0,
  RunNoticeNotWanted = 1,
  RunNoticeShown = 2,
};

extern std::uint16_t RunWaitMode;
extern std::uint16_t RunWaitModeSaved;
// A stop was asked for during the current run: a served system call then does
// not restart the target.
extern std::uint16_t StopWasRequested;
extern std::uint16_t IdlePollCount;
extern std::uint8_t IdleBreakSent;
extern std::uint16_t PollsAfterBreak;
extern std::uint16_t PassCountChecked;
extern std::uint16_t SavedCodeFocus;
extern std::uint16_t RunNotice;
extern std::uint16_t KeyBreakFlag;
extern std::uint16_t EscapePending;
extern std::uint16_t TraceStopped;

// The only door for G, T and P: mode RunModeGo or RunModeStep.
void BeginRunTarget(int mode);
void RunTarget(int mode);
void LaunchTarget(int mode);
// 1 when the target stopped.
int PollRun();
// 1 when the target stopped for good (served system calls restart it).
int CheckTargetStopped();
// 1 when a break was sent.
int StopRun();
// 1 when a free run stopped for good; the caller then unwinds to the command
// loop, which reports the stop. Polls every 4th call unless forced.
int IdleRunPoll(int force);
int PollRunOnce();
void ReportPendingStop();
// Around a memory access or a register assignment of the command task: a
// free run is stopped (status string 720, no running notice for the run)
// and then started again without waiting. Each does nothing unless it applies.
void PauseRun();
void ResumeRun();
// Returns mode | breakSent.
int AfterRunStopped(int mode, int breakSent);
// 1 once after Esc.
int CheckEscapeKey();
void FlushKeysForEscape();
// 1 (with a status hint) while the target runs.
int IsTargetRunning();
void CloseTarget();

// The task's poll at each caret update of the line editor: a free run that
// stopped unwinds to the command loop, which reports it.
void PollFreeRunAtCaret();

// Whether the trace memory can be read: the target is stopped, or its trace
// recording was stopped (TS).
bool IsTraceReadable();

// Commands.
void EscCommand();
void TraceGoCommand();
void TraceStopCommand();
void InitCommand();
void ResetCommand();

}  // namespace melotax
