// General, CP0, TLB and FPU register transfers.
#include "link/monitor_link.h"

namespace melotax {

namespace {

// CP0 registers in the order the monitor sends and takes them.
constexpr int kCp0ReadOrder[] = {0,  1,  2,  3,  4,  5,  6,  8,  9,  10, 11, 12, 13,
                                 14, 15, 16, 17, 18, 19, 20, 26, 27, 28, 29, 30};
// Registers 1, 8, 15 and 27 are read but not sent back. The values travel without register
// numbers, so both ends must keep the same order.
constexpr int kCp0WriteOrder[] = {0, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 26, 28, 29, 30};

constexpr int kCp0Wired = 5;
constexpr uint32_t kWiredResetMask = 0x20;
constexpr uint32_t kResetPc = 0xA0010000;
constexpr uint32_t kResetSp = 0xA007FFF0;
constexpr int kCp0Status = 12;
constexpr uint32_t kStatusFr = 1u << 26;
// FCR31 follows the eight 8-byte register slots of the save area: 8 * 8 = 64.
constexpr uint32_t kFcr31Offset = 64;

// FPU groups of eight registers: save and load commands, and the first register.
constexpr MonitorCommand saveCommand(int group) {
  return group < 2 ? MonitorCommand::FpuSaveEven : MonitorCommand::FpuSaveOdd;
}
constexpr MonitorCommand loadCommand(int group) {
  return group < 2 ? MonitorCommand::FpuLoadEven : MonitorCommand::FpuLoadOdd;
}
// Groups 0 and 1 hold the even registers from 0 and 16, groups 2 and 3 the odd ones from 1 and 17.
// Group 3, i = 2 gives 16 + 4 + 1 = 21.
constexpr int groupRegister(int group, int i) { return (group & 1) * 16 + 2 * i + (group >> 1); }

}  // namespace

// Changes only the host's copies; nothing is written to the monitor here. The reads come first
// because they would overwrite the reset PC and SP.
void MonitorLink::VkdResetRegisters() {
  gpr_.fill(0);
  cp0_.fill(0);
  VkdReadCp0();
  VkdReadGpr();
  cp0_[kCp0Wired] &= kWiredResetMask;
  gpr_[kSlotPc] = kResetPc;
  gpr_[kSlotSp] = kResetSp;
  fpu_ = FpuBlock{};
}

uint32_t MonitorLink::VkdReadGpr() {
  VkdSndCommand(MonitorCommand::ReadGpr);
  // The loop stops at a fault because VkdRcvLong stores 0 once an error is pending, which would
  // wipe the remaining slots.
  for (int i = 0; i < kGprSlots && linkError_ == 0; ++i) VkdRcvLong(gpr_[i]);
  receiveAck(MonitorCommand::ReadGpr);
  if (linkError_ == 0)
    gprOnMonitor_ = gpr_;
  else
    gprOnMonitor_.reset();
  // Cleared after the snapshot, so a non-zero slot 0 from the monitor makes the cache differ from
  // gprOnMonitor_.
  gpr_[0] = 0;
  return linkError_;
}

uint32_t MonitorLink::VkdWriteGpr() {
  VkdSndCommand(MonitorCommand::WriteGpr);
  for (uint32_t v : gpr_) VkdSndLong(v);
  receiveAck(MonitorCommand::WriteGpr);
  // After a fault the monitor may have taken only some of the values, so its registers count as
  // unknown.
  if (linkError_ == 0)
    gprOnMonitor_ = gpr_;
  else
    gprOnMonitor_.reset();
  return linkError_;
}

// Registers outside kCp0ReadOrder, such as 7 and 21 to 25, keep their previous value in cp0_.
uint32_t MonitorLink::VkdReadCp0() {
  VkdSndCommand(MonitorCommand::ReadCp0);
  for (int r : kCp0ReadOrder) {
    if (linkError_) break;
    VkdRcvLong(cp0_[r]);
  }
  receiveAck(MonitorCommand::ReadCp0);
  if (linkError_ == 0)
    cp0OnMonitor_ = cp0_;
  else
    cp0OnMonitor_.reset();
  return linkError_;
}

uint32_t MonitorLink::VkdWriteCp0() {
  VkdSndCommand(MonitorCommand::WriteCp0);
  for (int r : kCp0WriteOrder) VkdSndLong(cp0_[r]);
  receiveAck(MonitorCommand::WriteCp0);
  // The snapshot also takes in registers that were not sent; cp0OnMonitorMatches skips those when
  // it compares.
  if (linkError_ == 0)
    cp0OnMonitor_ = cp0_;
  else
    cp0OnMonitor_.reset();
  return linkError_;
}

// The monitor works TLB and FPU transfers through CP0 registers and memory of
// its own: afterwards neither its CP0 registers nor the mapping of memory are
// taken as known.
void MonitorLink::forgetMonitorSideEffects() {
  wordsLeft_.clear();
  cp0OnMonitor_.reset();
}

// Only the registers the CP0 write carries count.
bool MonitorLink::cp0OnMonitorMatches() const {
  // Unknown monitor contents count as a mismatch.
  if (!cp0OnMonitor_) return false;
  for (int r : kCp0WriteOrder)
    if ((*cp0OnMonitor_)[static_cast<size_t>(r)] != cp0_[static_cast<size_t>(r)]) return false;
  return true;
}

// The index goes out first and the four words come back as lo0, lo1, mask, hi. After a fault the
// words not received are stored as 0, so the record is valid only if the result is 0.
uint32_t MonitorLink::VkdReadTlb(TlbRecord& record) {
  forgetMonitorSideEffects();
  uint32_t lo0 = 0, lo1 = 0, mask = 0, hi = 0;
  VkdSndCommand(MonitorCommand::ReadTlb);
  VkdSndLong(record.index);
  VkdRcvLong(lo0);
  VkdRcvLong(lo1);
  VkdRcvLong(mask);
  VkdRcvLong(hi);
  receiveAck(MonitorCommand::ReadTlb);
  record.entryLo0 = lo0;
  record.entryLo1 = lo1;
  record.pageMask = mask;
  record.entryHi = hi;
  return linkError_;
}

// Here the index goes last, unlike in the read. Only the low 32 bits of entryLo0, entryLo1 and
// entryHi are sent.
uint32_t MonitorLink::VkdWriteTlb(const TlbRecord& record) {
  forgetMonitorSideEffects();
  VkdSndCommand(MonitorCommand::WriteTlb);
  VkdSndLong(static_cast<uint32_t>(record.entryLo0));
  VkdSndLong(static_cast<uint32_t>(record.entryLo1));
  VkdSndLong(record.pageMask);
  VkdSndLong(static_cast<uint32_t>(record.entryHi));
  VkdSndLong(record.index);
  return receiveAck(MonitorCommand::WriteTlb);
}

// The monitor saves one group at a time into its memory area, and the host reads it from there.
// The cached CP0 Status decides how many groups are moved, so cp0_ must be current before the
// call.
uint32_t MonitorLink::VkdReadFpu(FpuBlock& block) {
  forgetMonitorSideEffects();
  const bool allRegisters = (cp0_[kCp0Status] & kStatusFr) != 0;
  const int groups = allRegisters ? 4 : 2;
  uint32_t area = 0;
  VkdSndCommand(MonitorCommand::FpuArea);
  VkdRcvLong(area);
  for (int g = 0; g < groups && linkError_ == 0; ++g) {
    VkdSndCommand(saveCommand(g));
    VkdSndByte(static_cast<uint8_t>(g & 1));
    receiveAck(saveCommand(g));
    // Each group is saved into the same area: what the cache holds of it is stale.
    cache_.valid = false;
    for (int i = 0; i < 8; ++i) {
      uint32_t lo = 0, hi = 0;
      const uint32_t at = area + 8 * static_cast<uint32_t>(i);
      // The low word lies at the lower address only on a little-endian target. For i = 3 it is at
      // area + 24 there, and at area + 28 on a big-endian one.
      VkdReadValue(littleEndian_ ? at : at + 4, lo, 4);
      VkdReadValue(littleEndian_ ? at + 4 : at, hi, 4);
      block.fpr[groupRegister(g, i)] = (static_cast<uint64_t>(hi) << 32) | lo;
    }
  }
  if (!allRegisters) {
    // FR = 0: an odd register is the high half of the even one below it.
    for (int r = 0; r < 32; r += 2) {
      // With fpr[2] = 0x4000000000000001, the low half of fpr[3] becomes 0x40000000; its upper
      // half stays as the caller passed it.
      const uint64_t high = block.fpr[r] >> 32;
      block.fpr[r + 1] = (block.fpr[r + 1] & 0xFFFFFFFF00000000ull) | high;
    }
  }
  VkdReadValue(area + kFcr31Offset, block.fcr31, 4);
  fpu_ = block;
  return linkError_;
}

// Works on a copy, so the caller's block stays unchanged while fpu_ receives the merged registers.
uint32_t MonitorLink::VkdWriteFpu(const FpuBlock& source) {
  forgetMonitorSideEffects();
  const bool allRegisters = (cp0_[kCp0Status] & kStatusFr) != 0;
  const int groups = allRegisters ? 4 : 2;
  FpuBlock block = source;
  if (!allRegisters) {
    for (int r = 0; r < 32; r += 2) {
      // With FR = 0 the odd register's low half wins: whatever the even register held in its upper
      // 32 bits is replaced.
      const uint64_t oddLow = block.fpr[r + 1] & 0xFFFFFFFFu;
      block.fpr[r] = (oddLow << 32) | (block.fpr[r] & 0xFFFFFFFFu);
    }
  }
  uint32_t area = 0;
  VkdSndCommand(MonitorCommand::FpuArea);
  VkdRcvLong(area);
  // VkdWriteValue does not update the read cache, so a line touching these 68 bytes is dropped
  // before they are overwritten.
  invalidateCacheOverlapping(area, kFcr31Offset + 4);
  VkdWriteValue(area + kFcr31Offset, block.fcr31, 4);
  for (int g = 0; g < groups && linkError_ == 0; ++g) {
    for (int i = 0; i < 8; ++i) {
      const uint64_t v = block.fpr[groupRegister(g, i)];
      const uint32_t at = area + 8 * static_cast<uint32_t>(i);
      VkdWriteValue(littleEndian_ ? at : at + 4, static_cast<uint32_t>(v), 4);
      VkdWriteValue(littleEndian_ ? at + 4 : at, static_cast<uint32_t>(v >> 32), 4);
    }
    // All groups pass through the same area, so this load must be acknowledged before the next
    // group overwrites it.
    VkdSndCommand(loadCommand(g));
    VkdSndByte(static_cast<uint8_t>(g & 1));
    receiveAck(loadCommand(g));
  }
  fpu_ = block;
  return linkError_;
}

}  // namespace melotax
