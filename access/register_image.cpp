/*
 * Moves register values between the link and the debugger's two images. A full fetch fills both
 * and marks the 64-bit one valid; the write-back compares them slot by slot and sends the
 * differences. Link results go through CheckLumResult, which reports failures. Without a link,
 * these functions change nothing and those with a result return 0.
 */
#include "access/register_image.h"

#include "access/target_link.h"

namespace melotax {

RegisterImageRecord RegisterImage;
RegisterImage64Record RegisterImage64;

namespace {

// Slots from kGprSlots on are CP0 registers: slot kGprSlots + 16 is cp0Low[16] and cp0High[16].
std::uint64_t ImageValue(int slot) {
  if (slot < kGprSlots) {
    const auto i = static_cast<std::size_t>(slot);
    return static_cast<std::uint64_t>(RegisterImage.high[i]) << 32 | RegisterImage.low[i];
  }
  const auto i = static_cast<std::size_t>(slot - kGprSlots);
  return static_cast<std::uint64_t>(RegisterImage.cp0High[i]) << 32 | RegisterImage.cp0Low[i];
}

void SetImageValue(int slot, std::uint64_t value) {
  const auto low = static_cast<std::uint32_t>(value);
  const auto high = static_cast<std::uint32_t>(value >> 32);
  if (slot < kGprSlots) {
    const auto i = static_cast<std::size_t>(slot);
    RegisterImage.low[i] = low;
    RegisterImage.high[i] = slot == kSlotPc ? 0 : high;
  } else {
    const auto i = static_cast<std::size_t>(slot - kGprSlots);
    RegisterImage.cp0Low[i] = low;
    RegisterImage.cp0High[i] = high;
  }
}

}  // namespace

void FetchTargetRegisters() {
  EmulatorLink* link = Emulator();
  if (!link) return;
  RegisterBlock block{};
  // A failed read leaves both images, and the valid mark, as they were.
  if (CheckLumResult(link->LumReadAllReg64(block)) != 0) return;
  RegisterImage64.values = block;
  RegisterImage64.valid = true;
  for (int slot = 0; slot < kRegisterSlots; ++slot) SetImageValue(slot, block[static_cast<std::size_t>(slot)]);
}

void FetchTargetPc() {
  if (!Emulator()) return;
  std::uint64_t pc = 0;
  if (ReadTargetRegister(LumRegisterNumberOfSlot(kSlotPc), pc) != 0) return;
  // Both images take the new PC, so it does not count as an edit. The valid mark stays, since the
  // other slots were not fetched.
  RegisterImage64.values[kSlotPc] = pc;
  SetImageValue(kSlotPc, pc);
}

std::uint32_t ReadTargetRegister(std::uint32_t linkNumber, std::uint64_t& value) {
  EmulatorLink* link = Emulator();
  return link ? CheckLumResult(link->LumGetReg64(linkNumber, value)) : 0;
}

std::uint32_t WriteTargetRegister(std::uint32_t linkNumber, std::uint64_t value) {
  EmulatorLink* link = Emulator();
  if (!link) return 0;
  return CheckLumResult(
      link->LumSetReg64(linkNumber, static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32)));
}

std::uint32_t ReadTargetTlbEntry(TlbRecord& record) {
  EmulatorLink* link = Emulator();
  return link ? CheckLumResult(link->LumGetData(record.index, std::span<TlbRecord>(&record, 1))) : 0;
}

std::uint32_t WriteTargetTlbEntry(TlbRecord& record) {
  EmulatorLink* link = Emulator();
  return link ? CheckLumResult(link->LumSetData(record.index, std::span<TlbRecord>(&record, 1))) : 0;
}

std::uint32_t WriteChangedRegisters(bool onlyCallRegisters) {
  // Before a first full fetch the held values are only zeros, so no comparison with them is
  // meaningful.
  if (!Emulator() || !RegisterImage64.valid) return 0;
  for (int slot = 0; slot < kRegisterSlots; ++slot) {
    if (onlyCallRegisters && slot != kSlotPc && slot != 1 && slot != 2) continue;
    const std::uint64_t value = ImageValue(slot);
    auto& held = RegisterImage64.values[static_cast<std::size_t>(slot)];
    if (value == held) continue;
    const std::uint32_t rc = WriteTargetRegister(LumRegisterNumberOfSlot(slot), value);
    if (rc != 0) return rc;
    // Updated after each success: when a later slot fails, the next call resumes with those still
    // different.
    held = value;
  }
  return 0;
}

}  // namespace melotax
