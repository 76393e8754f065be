// The debugger's copies of the target registers. RegisterImage is what the
// debugger shows and edits; RegisterImage64 holds the values last exchanged
// with the link, so that a run start writes back only what changed.
#pragma once

#include <array>
#include <cstdint>

#include "link/link_types.h"

namespace melotax {

struct RegisterImageRecord {
  static constexpr int kGeneralSlots = 40;  // R0-R31, PC, HI, LO (35 used)
  static constexpr int kCp0Count = 32;
  std::array<std::uint32_t, kGeneralSlots> low{};     // low words of R0-R31, PC, HI, LO
  std::array<std::uint32_t, kGeneralSlots> high{};    // their high words (the PC has none)
  std::array<std::uint32_t, kGeneralSlots> cp0Low{};  // CP0 registers by number
  std::array<std::uint32_t, kGeneralSlots> cp0High{};

  std::uint32_t& pc() { return low[kSlotPc]; }
  std::uint32_t& sp() { return low[kSlotSp]; }
};
extern RegisterImageRecord RegisterImage;

struct RegisterImage64Record {
  RegisterBlock values{};  // the link's register-number order
  bool valid = false;
};
extern RegisterImage64Record RegisterImage64;

inline constexpr int kCp0ConfigRegister = 16;
inline constexpr std::uint32_t kConfigBigEndianBit = 1u << 15;

// All registers from the link into both images.
void FetchTargetRegisters();
// The PC only.
void FetchTargetPc();
// Writes the registers whose image differs from what the link holds; with
// onlyCallRegisters, only the PC, r1 and r2 (the restart after a served
// system call). Returns the first failing link result, or 0.
std::uint32_t WriteChangedRegisters(bool onlyCallRegisters);

// One register by its link number, 64 bits, or one TLB entry (record.index
// selects it), through the open link. Returns 0, or the failing link result
// once it has been reported; without a link nothing moves and the result is 0.
std::uint32_t ReadTargetRegister(std::uint32_t linkNumber, std::uint64_t& value);
std::uint32_t WriteTargetRegister(std::uint32_t linkNumber, std::uint64_t value);
std::uint32_t ReadTargetTlbEntry(TlbRecord& record);
std::uint32_t WriteTargetTlbEntry(TlbRecord& record);

}  // namespace melotax
