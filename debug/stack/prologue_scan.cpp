#include "debug/stack/prologue_scan.h"

namespace melotax {

namespace prologue_words {

namespace {
constexpr std::uint32_t kAddiuSpSp = 0x27BD0000;
constexpr std::uint32_t kSwFromSp = 0xAFA00000;
constexpr std::uint32_t kSwFromSpMask = 0xFFE00000;
constexpr unsigned kOpcodeShift = 26;
enum : unsigned { kSpecial = 0, kRegImm = 1, kJ = 2, kJal = 3, kBeq = 4, kBgtz = 7, kBeql = 20, kBgtzl = 23 };
enum : unsigned { kJr = 8, kJalr = 9 };
enum : unsigned { kAddi = 8, kLui = 15, kLb = 32, kLwu = 39 };
constexpr unsigned kCop1 = 17;
constexpr unsigned kCopBranch = 8;  // rs field of BC1F/BC1T
}  // namespace

bool IsFrameAllocation(std::uint32_t word) { return (word & 0xFFFF0000u) == kAddiuSpSp && (word & 0x8000u) != 0; }

std::uint32_t FrameAllocationSize(std::uint32_t word) { return 0x10000u - (word & 0xFFFFu); }

bool IsStackSave(std::uint32_t word) { return (word & kSwFromSpMask) == kSwFromSp; }

unsigned SavedRegister(std::uint32_t word) { return (word >> 16) & 31u; }

std::int32_t SaveOffset(std::uint32_t word) { return static_cast<std::int16_t>(word & 0xFFFFu); }

bool WritesStackPointer(std::uint32_t word) {
  const unsigned opcode = word >> kOpcodeShift;
  if (opcode == kSpecial) return ((word >> 11) & 31u) == kStackPointerRegister;
  const bool immediate = opcode >= kAddi && opcode <= kLui;
  const bool load = opcode >= kLb && opcode <= kLwu;
  return (immediate || load) && ((word >> 16) & 31u) == kStackPointerRegister;
}

bool IsUnconditionalTransfer(std::uint32_t word) {
  const unsigned opcode = word >> kOpcodeShift;
  if (opcode == kSpecial) {
    const unsigned function = word & 63u;
    return function == kJr || function == kJalr;
  }
  if (opcode == kJ || opcode == kJal) return true;
  return opcode == kBeq && ((word >> 16) & 0x3FFu) == 0;  // b: beq zero,zero
}

bool IsBranchOrJump(std::uint32_t word) {
  const unsigned opcode = word >> kOpcodeShift;
  if (opcode == kSpecial) {
    const unsigned function = word & 63u;
    return function == kJr || function == kJalr;
  }
  if (opcode == kRegImm) return ((word >> 16) & 0x0Cu) == 0;  // BLTZ, BGEZ and their likely and link forms
  if (opcode >= kJ && opcode <= kBgtz) return true;
  if (opcode >= kBeql && opcode <= kBgtzl) return true;
  return opcode == kCop1 && ((word >> 21) & 31u) == kCopBranch;
}

}  // namespace prologue_words

bool IsCalleeSavedRegister(unsigned reg) { return (reg >= 16 && reg <= 23) || reg == 30 || reg == 31; }

PrologueFacts ScanPrologue(std::uint32_t start, std::uint32_t end, const CodeWordReader& read) {
  using namespace prologue_words;
  PrologueFacts facts;
  std::uint32_t address = start;
  std::uint32_t words = 0;
  // The allocation comes first; other work may be scheduled before it, and an
  // early exit may branch away before it (the fall-through path is followed).
  for (; words < kPrologueWordLimit && address < end; ++words, address += 4) {
    const std::uint32_t word = read(address);
    if (IsFrameAllocation(word)) {
      facts.allocationAddress = address;
      facts.frameSize = FrameAllocationSize(word);
      break;
    }
    // Code that sets the stack pointer (a start file's "la sp") allocates no frame.
    if (IsUnconditionalTransfer(word) || WritesStackPointer(word)) return facts;
  }
  if (!facts.allocationAddress) return facts;
  // Then the saves, up to the first transfer of control and its delay slot.
  bool delaySlot = false;
  for (address += 4, ++words; words < kPrologueWordLimit && address < end; ++words, address += 4) {
    const std::uint32_t word = read(address);
    if (IsStackSave(word)) {
      const unsigned reg = SavedRegister(word);
      const std::int32_t offset = SaveOffset(word);
      if (IsCalleeSavedRegister(reg) && !facts.saveOffset[reg] && offset >= 0 &&
          static_cast<std::uint32_t>(offset) < facts.frameSize) {
        facts.saveOffset[reg] = offset;
        facts.saveAddress[reg] = address;
      }
    }
    if (delaySlot) break;
    delaySlot = IsBranchOrJump(word);
  }
  return facts;
}

}  // namespace melotax
