// The link's break table, break words in target memory, step breaks, the run
// start, the stop poll and the break signal.
#include "link/lum_errors.h"
#include "link/monitor_link.h"
#include "link/step_decoder.h"

namespace melotax {

namespace {

constexpr uint8_t kBreakLogByte = 0xFE;
constexpr uint8_t kEndingProgram = 0xFF;

enum StopByte : uint8_t { UnknownException = 0xFC, ExceptionTrap = 0xFD, BreakAfterBreak = 0xFE, Break = 0xFF };

bool isBreakWord(uint32_t word) { return word == kUserBreakWord || word == kStepBreakWord || word == kGoTillBreakWord; }

bool isRunState(uint32_t state) { return state == kLinkRunning || state == kLinkStepping || state == kLinkBreakSent; }

}  // namespace

void MonitorLink::VkdClearBreaks() { breaks_.fill(LinkBreakEntry{}); }

int MonitorLink::VkdFindBreak(uint32_t address, BreakKind kind, FindMode mode) const {
  for (int i = kLinkBreakEntries - 1; i >= 0; --i) {
    const LinkBreakEntry& e = breaks_[static_cast<size_t>(i)];
    switch (mode) {
      case FindMode::AnyAtAddress:
        if (e.kind != BreakKind::Free && e.address == address) return i;
        break;
      case FindMode::FirstOfKind:
        if (e.kind == kind) return i;
        break;
      case FindMode::KindAtAddress:
        if (e.kind == kind && e.address == address) return i;
        break;
    }
  }
  return -1;
}

int MonitorLink::VkdAddBreak(uint32_t address, BreakKind kind) {
  const int i = VkdFindBreak(0, BreakKind::Free, FindMode::FirstOfKind);
  if (i >= 0) breaks_[static_cast<size_t>(i)] = LinkBreakEntry{kind, address, 0};
  return i;
}

uint32_t MonitorLink::VkdRemoveBreak(uint32_t address, BreakKind kind) {
  constexpr uint32_t kNotFound = 512;
  if (kind == BreakKind::Step) {
    for (int n = 0; n < stepBreakCount_; ++n) {
      const int i = VkdFindBreak(0, BreakKind::Step, FindMode::FirstOfKind);
      if (i >= 0) breaks_[static_cast<size_t>(i)] = LinkBreakEntry{};
    }
    return 0;
  }
  const int i = VkdFindBreak(address, kind, FindMode::KindAtAddress);
  if (i < 0) return kNotFound;
  breaks_[static_cast<size_t>(i)] = LinkBreakEntry{};
  return 0;
}

// The word at a break address: the one the link left there itself, or read
// with the line cache off.
uint32_t MonitorLink::codeWordAt(uint32_t address) {
  const auto left = wordsLeft_.find(address);
  if (left != wordsLeft_.end()) return left->second;
  cache_.enabled = false;
  const uint32_t word = VkdReadUnit(address, 4);
  cache_.enabled = true;
  return word;
}

void MonitorLink::writeCodeWord(uint32_t address, uint32_t word) {
  sendWriteUnit(address, word, 4);
  if (linkError_ == 0) wordsLeft_[address] = word;
}

uint32_t MonitorLink::VkdPatchWord(uint32_t address, uint32_t word) {
  const uint32_t old = codeWordAt(address);
  writeCodeWord(address, word);
  return old;
}

// Puts a code word back. The word there is the break word the link wrote:
// nothing needs reading first.
void MonitorLink::VkdRestoreWord(uint32_t address, uint32_t savedWord) { writeCodeWord(address, savedWord); }

void MonitorLink::forgetTargetState() {
  wordsLeft_.clear();
  gprOnMonitor_.reset();
  cp0OnMonitor_.reset();
}

uint32_t MonitorLink::savedWordFor(uint32_t address, uint32_t wordRead) {
  if (linkError_) return wordRead;
  if (!isBreakWord(wordRead)) {
    originalWords_[address] = wordRead;
    return wordRead;
  }
  // A break word still in memory from a run that was cut short: keep the code
  // word we saw there before.
  const auto known = originalWords_.find(address);
  return known != originalWords_.end() ? known->second : wordRead;
}

void MonitorLink::forgetOriginalWords(uint32_t start, uint32_t length) {
  if (length == 0) return;
  const uint64_t end = static_cast<uint64_t>(start) + length;
  // A word at address a overlaps [start, end) when a + 3 >= start and a < end.
  for (std::map<uint32_t, uint32_t>* words : {&originalWords_, &plantedWords_}) {
    auto it = words->lower_bound(start >= 3 ? start - 3 : 0);
    while (it != words->end() && it->first < end) it = words->erase(it);
  }
}

uint32_t MonitorLink::plantBreakWord(uint32_t address, uint32_t breakWord) {
  const uint32_t saved = savedWordFor(address, codeWordAt(address));
  // Noted before the write goes out: a write whose answer is lost may still have landed.
  if (linkError_ == 0) plantedWords_[address] = saved;
  writeCodeWord(address, breakWord);
  return saved;
}

void MonitorLink::liftPlantedWords() {
  for (auto it = plantedWords_.begin(); it != plantedWords_.end() && linkError_ == 0;) {
    const uint32_t word = codeWordAt(it->first);
    // Anything but a break word there is code written since (or a board started afresh): it stays.
    if (linkError_ == 0 && isBreakWord(word)) writeCodeWord(it->first, it->second);
    if (linkError_ == 0) it = plantedWords_.erase(it);
  }
}

void MonitorLink::VkdInsertBreaks() {
  for (int i = kLinkBreakEntries - 1; i >= 0; --i) {
    LinkBreakEntry& e = breaks_[static_cast<size_t>(i)];
    if (e.kind == BreakKind::User) {
      e.savedWord = plantBreakWord(e.address, kUserBreakWord);
    } else if (e.kind == BreakKind::Step) {
      if (VkdFindBreak(e.address, BreakKind::User, FindMode::KindAtAddress) >= 0) {
        e = LinkBreakEntry{};  // the user break word stops the step too
      } else {
        e.savedWord = plantBreakWord(e.address, kStepBreakWord);
      }
    }
  }
  const int g = VkdFindBreak(goTillAddress_, BreakKind::GoTill, FindMode::KindAtAddress);
  if (g < 0) return;
  LinkBreakEntry& goTill = breaks_[static_cast<size_t>(g)];
  if (VkdFindBreak(goTillAddress_, BreakKind::User, FindMode::KindAtAddress) >= 0 ||
      VkdFindBreak(goTillAddress_, BreakKind::Step, FindMode::KindAtAddress) >= 0) {
    goTill.savedWord = 0;
    return;
  }
  goTill.savedWord = plantBreakWord(goTillAddress_, kGoTillBreakWord);
  // The target leaves the go-till address without executing what is there.
  if (gpr_[kSlotPc] == goTillAddress_) gpr_[kSlotPc] += 4;
}

void MonitorLink::VkdRemoveBreaks() {
  for (int i = kLinkBreakEntries - 1; i >= 0; --i) {
    const LinkBreakEntry& e = breaks_[static_cast<size_t>(i)];
    const bool shared = VkdFindBreak(e.address, BreakKind::User, FindMode::KindAtAddress) >= 0 ||
                        VkdFindBreak(e.address, BreakKind::Step, FindMode::KindAtAddress) >= 0;
    if (e.kind == BreakKind::User || e.kind == BreakKind::Step || (e.kind == BreakKind::GoTill && !shared)) {
      VkdRestoreWord(e.address, e.savedWord);
      if (linkError_ == 0) plantedWords_.erase(e.address);
    }
  }
}

void MonitorLink::VkdSetStepBreaks() {
  stepInstruction_ = codeWordAt(gpr_[kSlotPc]);
  const StepTargets targets = DecodeStepTargets(gpr_[kSlotPc], stepInstruction_, gpr_, cp0_);
  stepBreakCount_ = targets.count;
  for (int i = 0; i < targets.count; ++i) VkdAddBreak(targets.address[static_cast<size_t>(i)], BreakKind::Step);
}

uint32_t MonitorLink::VkdRun(uint32_t mode) {
  VkdInsertBreaks();
  // Registers the monitor already holds are not sent again.
  if (gprOnMonitor_ != gpr_) VkdWriteGpr();
  if (!cp0OnMonitorMatches()) VkdWriteCp0();
  VkdSndCommand(MonitorCommand::PrepareRun);
  receiveAck(MonitorCommand::PrepareRun);
  VkdSndCommand(MonitorCommand::PrepareRun2);
  receiveAck(MonitorCommand::PrepareRun2);
  cache_.valid = false;
  forgetTargetState();
  VkdSndCommand(MonitorCommand::Go);
  pushOutput();  // the target starts now, not at the first poll
  linkState_ = mode;
  if (mode != kLinkStepping) return linkError_;
  const uint32_t start = clock_.tickMs();
  uint32_t status = linkState_;
  for (;;) {
    VkdPollStatus(status);
    if ((status & 0xFF) == 0 || linkError_ != 0) break;
    const uint32_t now = clock_.tickMs();
    if (now - start > kStepTimeoutMs) {
      linkError_ = LumErrCpuHung;
      log_.VkdLogError(LogTag::Begin, log_.currentOpName(), "VkdRun()", LumErrCpuHung);
      log_.VkdLogError(LogTag::Info, "B_TIME  ", "", start);
      log_.VkdLogError(LogTag::Info, "D_TIME  ", "", kStepTimeoutMs);
      log_.VkdLogError(LogTag::Info, "E_TIME  ", "", now);
      log_.VkdLogError(LogTag::End, "VkdRun()", "status  ", status);
      break;
    }
    clock_.wait(0);
  }
  return linkError_;
}

uint32_t MonitorLink::VkdPollStatus(uint32_t& status) {
  status = linkState_;
  if (linkError_ != 0 || !isRunState(linkState_)) return linkError_;
  // While the program is being ended a free run is left alone.
  if (stopRequestCode_ && *stopRequestCode_ == kEndingProgram && linkState_ == kLinkRunning) return linkError_;
  if (driver_.getCheck() <= 0) return linkError_;
  uint8_t stop = 0;
  const uint32_t before = clock_.tickMs();
  const int32_t rc = driver_.getChar(&stop, kStopByteTimeoutMs);
  const uint32_t after = clock_.tickMs();
  log_.VkdLogByte(LogDirection::Received, LogKind::Reply, stop, rc != 0);
  if (rc != 0) {
    linkError_ = static_cast<uint32_t>(rc);
    logFailure("VkdRcvAck()", 0, before, kStopByteTimeoutMs, after, "VkdRcvAck() ", "VkdError", linkError_);
    return linkError_;
  }
  if (stop < UnknownException) return linkError_;  // noise while the target runs
  VkdSndCommand(MonitorCommand::StopReply1);
  receiveAck(MonitorCommand::StopReply1);
  VkdSndCommand(MonitorCommand::StopReply2);
  receiveAck(MonitorCommand::StopReply2);
  if (linkError_ == 0) {
    VkdReadCp0();
    VkdReadGpr();
  }
  if (VkdFindBreak(gpr_[kSlotPc], BreakKind::Free, FindMode::AnyAtAddress) < 0 && !breakSent_) stop = ExceptionTrap;
  VkdRemoveBreaks();
  uint32_t next = kStopForcedBreak;
  switch (stop) {
    case UnknownException:
      next = kStopUnknownException;
      break;
    case ExceptionTrap:
      next = kStopExceptionTrap;
      break;
    case BreakAfterBreak:
      next = kStopBreakAfterBreak;
      break;
    default:
      next = linkState_ == kLinkRunning    ? kStopSoftwareBreak
             : linkState_ == kLinkStepping ? kStopStepEnd
                                           : kStopForcedBreak;
      break;
  }
  linkState_ = next;
  status = next;
  breakSent_ = false;
  return linkError_;
}

uint32_t MonitorLink::VkdSendBreak() {
  if (breakSent_) return linkError_;
  const int32_t rc = driver_.sendBreak();
  linkError_ = static_cast<uint32_t>(rc);
  linkState_ = kLinkBreakSent;
  breakSent_ = true;
  log_.VkdLogByte(LogDirection::Sent, LogKind::Command, kBreakLogByte, rc != 0);
  return linkError_;
}

}  // namespace melotax
