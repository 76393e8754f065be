// What a function's prologue has done by the time execution reaches a given
// address: the stack frame it allocated (addiu sp,sp,-n) and the stack slots
// where it saved the return address and the registers a callee must keep.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace melotax {

// The instruction words a prologue is made of.
namespace prologue_words {
// addiu sp,sp,imm with a negative imm: a frame of -imm bytes.
bool IsFrameAllocation(std::uint32_t word);
std::uint32_t FrameAllocationSize(std::uint32_t word);
// sw rt,off(sp).
bool IsStackSave(std::uint32_t word);
unsigned SavedRegister(std::uint32_t word);
std::int32_t SaveOffset(std::uint32_t word);
// Any other instruction that writes sp.
bool WritesStackPointer(std::uint32_t word);
// A jump, a call, a return or "b": the code does not fall through.
bool IsUnconditionalTransfer(std::uint32_t word);
// Any branch or jump: past one (and its delay slot) the code is no longer
// the straight run of a prologue.
bool IsBranchOrJump(std::uint32_t word);
}  // namespace prologue_words

// Registers whose saved copy an unwinder restores: s0-s7, s8 (fp) and ra.
bool IsCalleeSavedRegister(unsigned reg);

inline constexpr unsigned kReturnAddressRegister = 31;
inline constexpr unsigned kStackPointerRegister = 29;

struct PrologueFacts {
  // The addiu that allocates the frame and its size; absent for a function
  // without a frame (or before the scan found one).
  std::optional<std::uint32_t> allocationAddress;
  std::uint32_t frameSize = 0;
  // For each register saved before the end address: the slot's offset from
  // the stack pointer after the allocation.
  std::array<std::optional<std::int32_t>, 32> saveOffset{};
  // The address of each of those saves.
  std::array<std::uint32_t, 32> saveAddress{};

  // Whether execution up to `pc` has run the allocation.
  bool FrameAllocatedAt(std::uint32_t pc) const { return allocationAddress && *allocationAddress < pc; }
};

using CodeWordReader = std::function<std::uint32_t(std::uint32_t address)>;

// The prologue words considered at most, from the function start.
inline constexpr std::uint32_t kPrologueWordLimit = 32;

// Scans from `start` (a function's first instruction, or the allocation
// itself when the caller knows where it is) up to but not including `end`:
// the first frame allocation on the fall-through path before any jump,
// call or return, then each callee-saved register's first store to the new
// frame, up to the first branch or jump and its delay slot. Words are read
// through `read`.
PrologueFacts ScanPrologue(std::uint32_t start, std::uint32_t end, const CodeWordReader& read);

}  // namespace melotax
