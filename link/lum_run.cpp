// Breakpoint, run, step, break and stop-poll operations.
#include "link/emulator_link.h"

namespace melotax {

namespace {
// Sets and removes breakpoints, runs, steps and breaks the target, and reports why it stopped.
// Breakpoints are kept by monitor_ under an address and a kind: user, go-till or step. LumRun()
// and LumStep() lift a user breakpoint under the PC for one instruction and then put it back. The
// link state ties the operations together: its low byte is non-zero while the target runs, and the
// higher bits name the cause of a stop. LumBreak() and the two status operations do not ask
// refuses(), since they have to work on a running target.
constexpr uint32_t kRunningInfo = 8;
}

uint32_t EmulatorLink::LumSetBreakpoint(const BreakRequest& request) {
  static const char* kName = "LumSetBreakpoint()";
  log_.VkdLogApi(LogTag::Begin, kName, "address", request.address);
  if (refuses(kName)) return monitor_.linkError();
  log_.VkdLogApi(LogTag::Info, "Breakpoint kind   ", "kind = ", request.kind);
  if (request.kind == kGoTillBreakKind) {
    if (monitor_.VkdFindBreak(request.address, BreakKind::GoTill, FindMode::KindAtAddress) >= 0) {
      log_.VkdLogApi(LogTag::End, kName, "vkderr", LumErrBreakpointSet);
      // Repeating a go-till break counts as success, with code 17 only in the log; a repeated user
      // breakpoint returns 17 to the caller.
      return 0;
    }
    monitor_.VkdAddBreak(request.address, BreakKind::GoTill);
    // The address is also remembered outside the table, where LumRun() compares it with the PC
    // after its first step.
    monitor_.setGoTill(request.address, static_cast<uint32_t>(BreakKind::GoTill));
    return finish(kName, "vkderr");
  }
  if (monitor_.VkdFindBreak(request.address, BreakKind::User, FindMode::KindAtAddress) >= 0) {
    log_.VkdLogApi(LogTag::End, kName, "vkderr", LumErrBreakpointSet);
    return LumErrBreakpointSet;
  }
  monitor_.VkdAddBreak(request.address, BreakKind::User);  // a full table adds nothing
  return finish(kName, "vkderr");
}

uint32_t EmulatorLink::LumRemoveBreakPoint(const BreakRequest& request) {
  static const char* kName = "LumRemoveBreakPoint()";
  log_.VkdLogApi(LogTag::Begin, kName, "address", request.address);
  if (refuses(kName)) return monitor_.linkError();
  log_.VkdLogApi(LogTag::Info, "Breakpoint kind      ", "kind = ", request.kind);
  if (request.kind == kGoTillBreakKind) {
    monitor_.VkdRemoveBreak(request.address, BreakKind::GoTill);
    // Without this, LumRun() could still hold at the old address after stepping off a breakpoint.
    monitor_.setGoTill(0, 0);
  } else {
    monitor_.VkdRemoveBreak(request.address, BreakKind::User);
  }
  return finish(kName, "vkderr");
}

uint32_t EmulatorLink::LumRun() {
  static const char* kName = "LumRun()";
  const uint32_t pc = monitor_.gpr()[kSlotPc];
  log_.VkdLogApi(LogTag::Begin, kName, "address", pc);
  if (refuses(kName)) return monitor_.linkError();
  // With no user breakpoint at the PC the target can simply be started; the step below is needed
  // only when one is there.
  if (monitor_.VkdFindBreak(pc, BreakKind::User, FindMode::KindAtAddress) < 0) {
    monitor_.VkdRun(kLinkRunning);
    return finish(kName, "vkderr");
  }
  // Step off the breakpoint under the PC first, then run with it planted again.
  monitor_.VkdRemoveBreak(pc, BreakKind::User);
  monitor_.VkdSetStepBreaks();
  monitor_.VkdRun(kLinkStepping);
  // The step breaks must be gone and the user breakpoint back before the second run, or the target
  // would stop at a leftover step break or pass the user's.
  monitor_.VkdRemoveBreak(0, BreakKind::Step);
  monitor_.VkdAddBreak(pc, BreakKind::User);
  // When the single step already lands on the go-till address the run has reached its goal, and
  // running on would leave it.
  const bool atGoTill = monitor_.goTillKind() == static_cast<uint32_t>(BreakKind::GoTill) &&
                        monitor_.gpr()[kSlotPc] == monitor_.goTillAddress();
  // A step that ended in anything but a step end (an exception) is a stop to report, not to run on from.
  const bool steppedCleanly = monitor_.linkState() == kStopStepEnd;
  if (!atGoTill && steppedCleanly) monitor_.VkdRun(kLinkRunning);
  return finish(kName, "vkderr");
}

uint32_t EmulatorLink::LumStep() {
  static const char* kName = "LumStep()";
  const uint32_t pc = monitor_.gpr()[kSlotPc];
  log_.VkdLogApi(LogTag::Begin, kName, "address", pc);
  if (refuses(kName)) return monitor_.linkError();
  // A result of 0 means a breakpoint was really there. It is put back at the old PC only in that
  // case; otherwise every step would leave a new breakpoint behind.
  const bool hadUserBreak = monitor_.VkdRemoveBreak(pc, BreakKind::User) == 0;
  monitor_.VkdSetStepBreaks();
  monitor_.VkdRun(kLinkStepping);
  monitor_.VkdRemoveBreak(0, BreakKind::Step);
  if (hadUserBreak) monitor_.VkdAddBreak(pc, BreakKind::User);
  return finish(kName, "vkderr");
}

uint32_t EmulatorLink::LumBreak() {
  log_.VkdLogApi(LogTag::Begin, "LumBreak()", "status", monitor_.linkState());
  if ((monitor_.linkState() & 0xFF) != 0) {
    uint32_t status = 0;
    // Poll first, as the target may have stopped by itself in the meantime; the break is sent only
    // if the state still says it is running.
    monitor_.VkdPollStatus(status);
    if ((monitor_.linkState() & 0xFF) != 0) monitor_.VkdSendBreak();
  }
  // Recorded as an ordinary forced break, so the state becomes 0x2000 instead of 0x80000.
  if (monitor_.linkState() == kStopBreakAfterBreak) monitor_.setLinkState(kStopForcedBreak);
  return finish("LumBreak()", "vkderr");
}

uint32_t EmulatorLink::LumInfo(uint16_t& result) {
  log_.VkdLogApi(LogTag::Begin, "LumInfo()", "status", result);
  uint32_t status = 0;
  monitor_.VkdPollStatus(status);
  log_.VkdLogApi(LogTag::Info, "LumInfo()", "status", status);
  // Running states 1 to 3 give 8. A stop such as 0x8000 has its low four bits clear and gives 0.
  result = (status & 0xF) != 0 ? kRunningInfo : 0;
  return finish("LumInfo()", "vkderr");
}

uint32_t EmulatorLink::LumGetBreakStatus(uint32_t& word) {
  log_.VkdLogApi(LogTag::Begin, "LumGetBreakStatus()", "status", word);
  monitor_.VkdPollStatus(word);
  log_.VkdLogApi(LogTag::Info, "LumGetBreakStatus()", "status", word);
  const bool atUserBreak =
      monitor_.VkdFindBreak(monitor_.gpr()[kSlotPc], BreakKind::User, FindMode::KindAtAddress) >= 0;
  // A step that ends on a user breakpoint is reported as having hit it: 0x8000 becomes 0x4000. A
  // forced break, 0x2000, is passed on unchanged. Only the caller's word is altered, not the link
  // state.
  if ((word == kStopStepEnd || word == kStopBreakAfterBreak) && atUserBreak) word = kStopSoftwareBreak;
  return finish("LumGetBreakStatus()", "vkderr");
}

}  // namespace melotax
