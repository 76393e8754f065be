// Runs, single steps, stops and breakpoints through the link, with the
// classification of why the target stopped.
#pragma once

#include <cstdint>
#include <functional>

namespace melotax {

// Words shared with run control.
extern std::uint16_t RunKind;          // 3: a restart after a served system call
extern std::uint16_t StepKind;         // 0 none, 2 source-line step, 16 end the step loop
extern std::uint32_t SystemCallEntry;  // 0 = system calls off

extern std::uint32_t RunIssued;         // from a run start until its stop is taken
extern std::uint16_t TargetBusy;        // a run started by the user is under way
extern std::uint16_t ExceptionStop;     // the last stop had a cause with a text
extern std::uint32_t BreakAddressMask;  // how stop addresses compare with breakpoints
// The run ended in a failure of the link rather than a stop of the target:
// its registers are not known, nothing of the stop is to be served or shown
// but the link's message. kRunLinkFailureReported once that was shown.
extern std::uint16_t RunLinkFailure;
inline constexpr std::uint16_t kRunLinkFailed = 1;
inline constexpr std::uint16_t kRunLinkFailureReported = 2;

inline constexpr std::uint16_t kRunKindSystemCall = 3;
inline constexpr std::uint16_t kStepKindSourceLine = 2;
inline constexpr std::uint16_t kStepKindEnd = 16;

// Stop codes: 160 + the number of the lowest cause bit.
inline constexpr int kStopCodeBase = 160;
inline constexpr int kStopCodeHardwareBreak = 172;
inline constexpr int kStopCodeSoftwareBreak = 174;
inline constexpr int kStopCodeStepEnd = 175;
// The stop code of the last stop (0 when it had no cause bits).
extern int LastStopCode;

// Tells the IDE link what the target does: kIdeStatusRunning when a user's
// run starts, kIdeStatusStopped when it has stopped. The window side fills it.
inline constexpr int kIdeStatusRunning = 4;
inline constexpr int kIdeStatusStopped = 0x68;
extern std::function<void(int status)> NotifyIdeStatus;
// Set when a run has stopped; the trace-history window clears it when it
// takes the trace's line counts again.
extern std::uint16_t HistoryRunFlag;

// mode 0 run, 1 single step.
void StartTargetRun(int mode);
// 1 stopped (or nothing was running), 0 still running.
int PollTargetStop();
// 1 when a break was sent to a running target.
int BreakTarget();
void ForceBreakTarget();
std::uint32_t GetBreakStatusWord();

// User breakpoints and the go-till break; each sets the command error flag
// to the link result.
void SetTargetBreakpoint(std::uint32_t address);
void RemoveTargetBreakpoint(std::uint32_t address);
void SetSystemBreakpoint(std::uint32_t address);
void RemoveSystemBreakpoint(std::uint32_t address);

}  // namespace melotax
