// Register, FPU and TLB operations over the link's register copy.
#include "link/emulator_link.h"

namespace melotax {

namespace {

// CP0 registers the whole-block operations move.
bool isMovedCp0(int r) { return r <= 6 || (r >= 8 && r <= 20) || (r >= 26 && r <= 30); }

}  // namespace

// Halving the number makes 64 and 65 both reach slot 32, the PC. Slots from 35 on are CP0
// registers, so number 94 gives slot 47 and CP0 register 12. Numbers from 134 up have no slot and
// give null, which callers must test. The pointer leads into the link's own copy, so reading or
// writing through it exchanges nothing with the target.
uint32_t* EmulatorLink::registerSlot(uint32_t registerNumber) {
  const uint32_t slot = registerNumber / 2;
  if (slot < static_cast<uint32_t>(kGprSlots)) return &monitor_.gpr()[slot];
  if (slot < static_cast<uint32_t>(kRegisterSlots)) return &monitor_.cp0()[slot - kGprSlots];
  return nullptr;
}

// Fills the block from the register copy without a refusal check or logging of its own. Values are
// widened with zeros, not sign-extended: 0x80000000 stays 0x0000000080000000. CP0 registers 7, 21
// to 25 and 31 are not moved, and their places in the block keep what the caller had there.
uint32_t EmulatorLink::readAllRegisters(RegisterBlock& block) {
  for (int i = 0; i < kGprSlots; ++i) block[static_cast<size_t>(i)] = monitor_.gpr()[static_cast<size_t>(i)];
  for (int r = 0; r < kCp0Slots; ++r) {
    if (isMovedCp0(r)) block[static_cast<size_t>(kGprSlots + r)] = monitor_.cp0()[static_cast<size_t>(r)];
  }
  return 0;
}

// The upper half of each slot is dropped. The CP0 registers that are not moved keep their value in
// the link's copy, whatever the block holds for them.
void EmulatorLink::writeAllRegisters(const RegisterBlock& block) {
  for (int i = 0; i < kGprSlots; ++i)
    monitor_.gpr()[static_cast<size_t>(i)] = static_cast<uint32_t>(block[static_cast<size_t>(i)]);
  for (int r = 0; r < kCp0Slots; ++r) {
    if (isMovedCp0(r))
      monitor_.cp0()[static_cast<size_t>(r)] = static_cast<uint32_t>(block[static_cast<size_t>(kGprSlots + r)]);
  }
}

// A refused call returns before the copy, so the caller's block is then unchanged.
uint32_t EmulatorLink::LumReadAllReg(RegisterBlock& block) {
  log_.VkdLogApi(LogTag::Begin, "LumReadAllReg()", "vkderr", monitor_.linkError());
  if (refuses("LumReadAllReg()")) return monitor_.linkError();
  readAllRegisters(block);
  return finish("LumReadAllReg()", "vkderr");
}

uint32_t EmulatorLink::LumWriteAllReg(const RegisterBlock& block) {
  log_.VkdLogApi(LogTag::Begin, "LumWriteAllReg()", "vkderr", monitor_.linkError());
  if (refuses("LumWriteAllReg()")) return monitor_.linkError();
  writeAllRegisters(block);
  return finish("LumWriteAllReg()", "vkderr");
}

uint32_t EmulatorLink::LumGetReg(uint32_t registerNumber, uint32_t& value) {
  log_.VkdLogApi(LogTag::Begin, "LumGetReg()", "regn  ", registerNumber);
  if (refuses("LumGetReg()")) return monitor_.linkError();
  const uint32_t* slot = registerSlot(registerNumber);
  // A number without a slot reads as 0 and raises no error.
  value = slot ? *slot : 0;
  log_.VkdLogApi(LogTag::Info, "LumGetReg()", "regv  ", value);
  return finish("LumGetReg()", "vkderr");
}

uint32_t EmulatorLink::LumSetReg(uint32_t registerNumber, uint32_t value) {
  log_.VkdLogApi(LogTag::Begin, "LumSetReg()", "regn  ", registerNumber);
  if (refuses("LumSetReg()")) return monitor_.linkError();
  log_.VkdLogApi(LogTag::Info, "LumSetReg()", "regv  ", value);
  if (uint32_t* slot = registerSlot(registerNumber)) *slot = value;
  // Called after the copy holds the new value, and with the register number as the caller gave it,
  // not with the slot.
  monitor_.VkdRegisterChanged(registerNumber);
  return finish("LumSetReg()", "vkderr");
}

// The refusal check lies in LumReadAllReg(), so its log entries appear nested between the two
// written here. The other 64-bit forms wrap their 32-bit partners in the same way.
uint32_t EmulatorLink::LumReadAllReg64(RegisterBlock& block) {
  log_.VkdLogApi(LogTag::Begin, "LumReadAllReg64()", "vkderr", monitor_.linkError());
  const uint32_t rc = LumReadAllReg(block);
  log_.VkdLogApi(LogTag::End, "LumReadAllReg64()", "vkderr", rc);
  return rc;
}

uint32_t EmulatorLink::LumWriteAllReg64(const RegisterBlock& block) {
  log_.VkdLogApi(LogTag::Begin, "LumWriteAllReg64()", "vkderr", monitor_.linkError());
  const uint32_t rc = LumWriteAllReg(block);
  log_.VkdLogApi(LogTag::End, "LumWriteAllReg64()", "vkderr", rc);
  return rc;
}

uint32_t EmulatorLink::LumGetReg64(uint32_t registerNumber, uint64_t& value) {
  log_.VkdLogApi(LogTag::Begin, "LumGetReg64()", "regn  ", registerNumber);
  uint32_t low = 0;
  const uint32_t rc = LumGetReg(registerNumber, low);
  // A non-zero result leaves the caller's value untouched; otherwise the upper 32 bits become 0.
  if (rc == 0) value = low;
  log_.VkdLogApi(LogTag::End, "LumGetReg64()", "vkderr", rc);
  return rc;
}

// The link's registers are 32 bits wide, so only the low word reaches LumSetReg().
uint32_t EmulatorLink::LumSetReg64(uint32_t registerNumber, uint32_t low, uint32_t /*high: not carried*/) {
  log_.VkdLogApi(LogTag::Begin, "LumSetReg64()", "regn  ", registerNumber);
  const uint32_t rc = LumSetReg(registerNumber, low);
  log_.VkdLogApi(LogTag::End, "LumSetReg64()", "vkderr", rc);
  return rc;
}

uint32_t EmulatorLink::LumReadAllFPUReg(FpuBlock& block) {
  log_.VkdLogApi(LogTag::Begin, "LumReadAllFPUReg()", "vkderr", monitor_.linkError());
  if (refuses("LumReadAllFPUReg()")) return monitor_.linkError();
  // The read goes into a local block that starts from the monitor's current one. The caller's
  // block is replaced only when the whole read succeeds, so it never ends up half filled.
  FpuBlock read = monitor_.fpuBlock();
  if (monitor_.VkdReadFpu(read) == 0) block = read;
  return finish("LumReadAllFPUReg()", "vkderr");
}

uint32_t EmulatorLink::LumWriteAllFPUReg(const FpuBlock& block) {
  log_.VkdLogApi(LogTag::Begin, "LumWriteAllFPUReg()", "vkderr", monitor_.linkError());
  if (refuses("LumWriteAllFPUReg()")) return monitor_.linkError();
  // The result is not tested here, because finish() reports a failure through the link error.
  monitor_.VkdWriteFpu(block);
  return finish("LumWriteAllFPUReg()", "vkderr");
}

// Reads consecutive entries, numbering the records itself: `first` 4 with three records reads
// entries 4, 5 and 6. The loop stops at the first error and leaves the later records untouched. An
// empty span exchanges nothing.
uint32_t EmulatorLink::LumGetData(uint16_t first, std::span<TlbRecord> records) {
  log_.VkdLogApi(LogTag::Begin, "LumGetData()", "vkderr", monitor_.linkError());
  if (refuses("LumGetData()")) return monitor_.linkError();
  for (size_t i = 0; i < records.size() && monitor_.linkError() == 0; ++i) {
    records[i].index = static_cast<uint16_t>(first + i);
    monitor_.VkdReadTlb(records[i]);
  }
  return finish("LumGetData()", "vkderr");
}

// Any index already in the records is overwritten, which is why the span is not const. Entries
// written before an error are not undone.
uint32_t EmulatorLink::LumSetData(uint16_t first, std::span<TlbRecord> records) {
  log_.VkdLogApi(LogTag::Begin, "LumSetData()", "vkderr", monitor_.linkError());
  if (refuses("LumSetData()")) return monitor_.linkError();
  for (size_t i = 0; i < records.size() && monitor_.linkError() == 0; ++i) {
    records[i].index = static_cast<uint16_t>(first + i);
    monitor_.VkdWriteTlb(records[i]);
  }
  return finish("LumSetData()", "vkderr");
}

}  // namespace melotax
