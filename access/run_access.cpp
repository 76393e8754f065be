/*
 * Starts the target, polls for its stop and turns the link's cause bits into a stop code.
 * StartTargetRun sets RunIssued, and PollTargetStop is then called until it returns 1, which
 * clears RunIssued and leaves the result in LastStopCode, ExceptionStop and the register image. A
 * link failure found by the poll ends the run by a separate path, with RunLinkFailure set.
 */
#include "access/run_access.h"

#include <bit>
#include <string>

#include "access/register_image.h"
#include "access/target_link.h"
#include "kernel/services/error_report.h"
#include "kernel/task/handoff.h"
#include "kernel/task/polling.h"

namespace melotax {

std::uint16_t RunKind = 0;
std::uint16_t StepKind = 0;
std::uint32_t SystemCallEntry = 0;
std::uint32_t RunIssued = 0;
std::uint16_t TargetBusy = 0;
std::uint16_t ExceptionStop = 0;
std::uint32_t BreakAddressMask = 0xFFFFFFFFu;
std::uint16_t RunLinkFailure = 0;
int LastStopCode = 0;
std::function<void(int status)> NotifyIdeStatus = [](int) {};
std::uint16_t HistoryRunFlag = 0;

namespace {

constexpr std::uint16_t kInfoRunning = 8;
constexpr std::uint32_t kStopCauseMask = 0xFFFC00;

bool AtSystemCallEntry() { return SystemCallEntry != 0 && RegisterImage.pc() == SystemCallEntry; }

// The link failed while the target ran or stopped: the run is over, with no
// stop cause (the status line shows the link's text, which the failed
// operation left there).
int TakeLinkFailure() {
  RunIssued = 0;
  TargetBusy = 0;
  NotifyIdeStatus(kIdeStatusStopped);
  RunLinkFailure = kRunLinkFailed;
  LastStopCode = 0;
  ExceptionStop = 0;
  StepKind = kStepKindEnd;
  return 1;
}

// The result is stored after CheckLumResult has set ErrorFlag itself, so a code that function
// keeps out of the flag still arrives here. Success clears the flag.
void SetBreak(std::uint32_t address, std::uint16_t kind, bool set) {
  EmulatorLink* link = Emulator();
  if (!link) return;
  const BreakRequest request{kind, address};
  ErrorFlag = static_cast<std::uint16_t>(
      CheckLumResult(set ? link->LumSetBreakpoint(request) : link->LumRemoveBreakPoint(request)));
}

}  // namespace

void StartTargetRun(int mode) {
  EmulatorLink* link = Emulator();
  if (!link) return;
  RunIssued = 1;
  RunLinkFailure = 0;
  // Edits must reach the target before it moves. A system-call restart sends at most the PC, r1
  // and r2, and a source-line step sends nothing.
  if (RunKind == kRunKindSystemCall)
    WriteChangedRegisters(true);
  else if (StepKind != kStepKindSourceLine)
    WriteChangedRegisters(false);
  // A system-call restart announces nothing, because the poll left TargetBusy set at that stop:
  // the user sees one continuous run.
  if (RunKind != kRunKindSystemCall) {
    TargetBusy = 1;
    NotifyIdeStatus(kIdeStatusRunning);
  }
  if (mode == 1) {
    const std::uint32_t rc = link->LumStep();
    // This result only leaves its text; bypassing CheckLumResult keeps ErrorFlag and DeadLinkFlag
    // unchanged.
    if (rc == LumStopForceBreak) {
      std::string text;
      link->LumGetErrorString(rc, text);
      SetLinkErrorText(text);
    } else {
      CheckLumResult(rc);
    }
  } else {
    CheckLumResult(link->LumRun());
  }
}

int PollTargetStop() {
  EmulatorLink* link = Emulator();
  if (!RunIssued || !link) return 1;
  std::uint16_t info = 0;
  const std::uint32_t polled = CheckLumResult(link->LumInfo(info));
  if (polled == 0 && info == kInfoRunning) return 0;
  std::uint32_t cause = 0;
  if (polled != 0 || CheckLumResult(link->LumGetBreakStatus(cause)) != 0) return TakeLinkFailure();
  // While stepping, the PC alone is fetched to save transfers. It must come first, since
  // AtSystemCallEntry compares the image's PC.
  if (StepKind != 0) {
    FetchTargetPc();
    if (AtSystemCallEntry()) FetchTargetRegisters();
  } else {
    FetchTargetRegisters();
  }
  // The fetches return no result, so a link lost during them shows only here, before the stop is
  // announced.
  if (link->monitor().linkError() != 0) return TakeLinkFailure();
  if (!(AtSystemCallEntry() && StopRequestCode != StopRequested)) {
    link->LumUnsupported("LumTrace");
    TargetBusy = 0;
    HistoryRunFlag = 1;
    if (HistoryRefresh == HistoryRefreshPending) HistoryRefresh = HistoryRefreshDue;
    NotifyIdeStatus(kIdeStatusStopped);
  }
  RunIssued = 0;
  cause &= kStopCauseMask;
  if (cause == 0) {
    // No cause, no cause text: an earlier exception's must not be reported for this stop.
    LastStopCode = 0;
    ExceptionStop = 0;
    if (ErrorWord != ErrorWordLinkText) LinkErrorText[0] = '\0';
    return 1;
  }
  // The lowest set bit wins: cause 0x9000 has bits 12 and 15, which gives 160 + 12 = 172, a
  // hardware break.
  LastStopCode = kStopCodeBase + std::countr_zero(cause);
  if (LastStopCode == kStopCodeHardwareBreak || LastStopCode == kStopCodeSoftwareBreak ||
      LastStopCode == kStopCodeStepEnd) {
    // A hardware break is compared by 8-byte block: 0x80000404 and 0x80000400 match under this
    // mask.
    BreakAddressMask = LastStopCode == kStopCodeHardwareBreak ? 0xFFFFFFF8u : 0xFFFFFFFFu;
    ExceptionStop = 0;
  } else {
    std::string text;
    link->LumGetErrorString(static_cast<std::uint32_t>(LastStopCode), text);
    SetLinkErrorText(text);
    ExceptionStop = 1;
    // Only a step loop that runs is told to end: left set after a go, the
    // next stop would fetch the PC alone and show stale registers.
    if (StepKind != 0) StepKind = kStepKindEnd;
  }
  return 1;
}

int BreakTarget() {
  EmulatorLink* link = Emulator();
  if (!RunIssued || !link) return 0;
  // Only asks for the stop; RunIssued stays set until PollTargetStop takes it.
  CheckLumResult(link->LumBreak());
  return 1;
}

void ForceBreakTarget() {
  // Sent even when no run is recorded, and the result is dropped, so no error is reported.
  if (EmulatorLink* link = Emulator()) link->LumBreak();
}

std::uint32_t GetBreakStatusWord() {
  EmulatorLink* link = Emulator();
  std::uint32_t word = 0;
  if (link) CheckLumResult(link->LumGetBreakStatus(word));
  return word;
}

void SetTargetBreakpoint(std::uint32_t address) { SetBreak(address, 0, true); }
void RemoveTargetBreakpoint(std::uint32_t address) { SetBreak(address, 0, false); }
void SetSystemBreakpoint(std::uint32_t address) { SetBreak(address, kGoTillBreakKind, true); }
void RemoveSystemBreakpoint(std::uint32_t address) { SetBreak(address, kGoTillBreakKind, false); }

}  // namespace melotax
