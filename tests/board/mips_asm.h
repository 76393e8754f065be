// Encoders for the MIPS instructions the interpreter tests place in memory.
#pragma once

#include <cstdint>

namespace mips {

// Builds MIPS instruction words from register numbers, immediates and fixed opcode bits, as
// constant expressions. The enumerators count up from zero = 0, so t0 is 8 and ra is 31, and they
// go straight into the register fields. Two helpers, r() and i(), place the fields for most of the
// integer encoders, which take their operands in assembler order and reorder them for the helper.
// Register numbers are not masked: a value above 31 would spill into the next field.
enum Reg : uint32_t {
  zero,
  at,
  v0,
  v1,
  a0,
  a1,
  a2,
  a3,
  t0,
  t1,
  t2,
  t3,
  t4,
  t5,
  t6,
  t7,
  s0,
  s1,
  s2,
  s3,
  s4,
  s5,
  s6,
  s7,
  t8,
  t9,
  k0,
  k1,
  gp,
  sp,
  fp,
  ra
};

// Leaves the major opcode zero; `funct` selects the operation. addu(t1, t0, zero) gives
// 0x01004821.
constexpr uint32_t r(uint32_t funct, uint32_t rd, uint32_t rs, uint32_t rt, uint32_t sa = 0) {
  return rs << 21 | rt << 16 | rd << 11 | sa << 6 | funct;
}
// The mask keeps a negative immediate out of the register fields: -1 becomes 0xFFFF. lw(t1, 0x20,
// t0) gives 0x8D090020.
constexpr uint32_t i(uint32_t op, uint32_t rt, uint32_t rs, int32_t imm) {
  return op << 26 | rs << 21 | rt << 16 | (static_cast<uint32_t>(imm) & 0xFFFF);
}

constexpr uint32_t nop() { return 0; }
constexpr uint32_t addu(uint32_t rd, uint32_t rs, uint32_t rt) { return r(0x21, rd, rs, rt); }
constexpr uint32_t add(uint32_t rd, uint32_t rs, uint32_t rt) { return r(0x20, rd, rs, rt); }
constexpr uint32_t addiu(uint32_t rt, uint32_t rs, int32_t imm) { return i(0x09, rt, rs, imm); }
constexpr uint32_t ori(uint32_t rt, uint32_t rs, int32_t imm) { return i(0x0D, rt, rs, imm); }
constexpr uint32_t lui(uint32_t rt, int32_t imm) { return i(0x0F, rt, 0, imm); }
constexpr uint32_t lw(uint32_t rt, int32_t off, uint32_t base) { return i(0x23, rt, base, off); }
constexpr uint32_t sw(uint32_t rt, int32_t off, uint32_t base) { return i(0x2B, rt, base, off); }
// Which offsets make an unaligned load depends on byte order: big-endian pairs LWL at A with LWR
// at A + 3, little-endian swaps the two.
constexpr uint32_t lwl(uint32_t rt, int32_t off, uint32_t base) { return i(0x22, rt, base, off); }
constexpr uint32_t lwr(uint32_t rt, int32_t off, uint32_t base) { return i(0x26, rt, base, off); }
constexpr uint32_t swl(uint32_t rt, int32_t off, uint32_t base) { return i(0x2A, rt, base, off); }
constexpr uint32_t swr(uint32_t rt, int32_t off, uint32_t base) { return i(0x2E, rt, base, off); }
constexpr uint32_t ldl(uint32_t rt, int32_t off, uint32_t base) { return i(0x1A, rt, base, off); }
constexpr uint32_t ldr(uint32_t rt, int32_t off, uint32_t base) { return i(0x1B, rt, base, off); }
// Branch distances count words from the delay slot, so -1 branches to itself and 0 goes to the
// delay slot.
constexpr uint32_t beq(uint32_t rs, uint32_t rt, int32_t words) { return i(0x04, rt, rs, words); }
constexpr uint32_t bne(uint32_t rs, uint32_t rt, int32_t words) { return i(0x05, rt, rs, words); }
// The likely forms skip the delay slot when the branch is not taken.
constexpr uint32_t beql(uint32_t rs, uint32_t rt, int32_t words) { return i(0x14, rt, rs, words); }
constexpr uint32_t bnel(uint32_t rs, uint32_t rt, int32_t words) { return i(0x15, rt, rs, words); }
constexpr uint32_t jr(uint32_t rs) { return r(0x08, 0, rs, 0); }
// The code starts at bit 6: brk(3) is 0xCD.
constexpr uint32_t brk(uint32_t code = 0) { return code << 6 | 0x0D; }
constexpr uint32_t syscall() { return 0x0C; }
// In the coprocessor moves the rs field gives the direction, and rt is the general register both
// ways.
constexpr uint32_t mfc0(uint32_t rt, uint32_t rd) { return 0x10u << 26 | 0u << 21 | rt << 16 | rd << 11; }
constexpr uint32_t mtc0(uint32_t rt, uint32_t rd) { return 0x10u << 26 | 4u << 21 | rt << 16 | rd << 11; }
constexpr uint32_t eret() { return 0x42000018; }
constexpr uint32_t tlbp() { return 0x42000008; }
constexpr uint32_t tlbr() { return 0x42000001; }
constexpr uint32_t tlbwi() { return 0x42000002; }
constexpr uint32_t mtc1(uint32_t rt, uint32_t fs) { return 0x11u << 26 | 4u << 21 | rt << 16 | fs << 11; }
constexpr uint32_t mfc1(uint32_t rt, uint32_t fs) { return 0x11u << 26 | 0u << 21 | rt << 16 | fs << 11; }
constexpr uint32_t ctc1(uint32_t rt, uint32_t fs) { return 0x11u << 26 | 6u << 21 | rt << 16 | fs << 11; }
constexpr uint32_t cfc1(uint32_t rt, uint32_t fs) { return 0x11u << 26 | 2u << 21 | rt << 16 | fs << 11; }
// FPU operation: fmt 16 = S, 17 = D, 20 = W, 21 = L.
constexpr uint32_t fop(uint32_t fmt, uint32_t funct, uint32_t fd, uint32_t fs, uint32_t ft = 0) {
  // The destination fd sits in bits 6 to 10, where integer shifts keep their amount.
  return 0x11u << 26 | fmt << 21 | ft << 16 | fs << 11 | fd << 6 | funct;
}
// The 8 in the rs field marks a coprocessor branch; the rt field holds the condition value to
// branch on.
constexpr uint32_t bc1t(int32_t words) { return i(0x11, 1, 8, words); }
constexpr uint32_t bc1f(int32_t words) { return i(0x11, 0, 8, words); }

}  // namespace mips
