// The instructions the interpreter loop expands in place: for each, the
// opcode table and slot it sits in, what it touches, and its handler (in
// integer_ops.h and memory_ops.h). Every other instruction is called
// through its handler pointer.
//
// What it touches: `Registers` when the handler reads and writes general
// registers, HI and LO only (no exception, no PC), so the loop may skip the
// PC and delay-slot bookkeeping around it; `Context` otherwise.
#pragma once

#include <cstdint>

// X(table, slot, touches, handler) for every integer instruction.
#define BOARD_INTEGER_OPS(X)                                                     \
    X(special, 0x00, Registers, opShift<Shift::Left>)                            \
    X(special, 0x02, Registers, opShift<Shift::Right>)                           \
    X(special, 0x03, Registers, opShift<Shift::Arith>)                           \
    X(special, 0x04, Registers, opShiftVar<Shift::Left>)                         \
    X(special, 0x06, Registers, opShiftVar<Shift::Right>)                        \
    X(special, 0x07, Registers, opShiftVar<Shift::Arith>)                        \
    X(special, 0x08, Context, opJr)                                              \
    X(special, 0x09, Context, opJalr)                                            \
    X(special, 0x0F, Registers, opNothing) /* SYNC */                            \
    X(special, 0x10, Registers, opMfhi)                                          \
    X(special, 0x11, Registers, opMthi)                                          \
    X(special, 0x12, Registers, opMflo)                                          \
    X(special, 0x13, Registers, opMtlo)                                          \
    X(special, 0x14, Context, opDShiftVar<Shift::Left>)                          \
    X(special, 0x16, Context, opDShiftVar<Shift::Right>)                         \
    X(special, 0x17, Context, opDShiftVar<Shift::Arith>)                         \
    X(special, 0x18, Registers, opMult)                                          \
    X(special, 0x19, Registers, opMultu)                                         \
    X(special, 0x1A, Registers, opDiv)                                           \
    X(special, 0x1B, Registers, opDivu)                                          \
    X(special, 0x1C, Context, opDmult)                                           \
    X(special, 0x1D, Context, opDmultu)                                          \
    X(special, 0x1E, Context, opDdiv)                                            \
    X(special, 0x1F, Context, opDdivu)                                           \
    X(special, 0x20, Context, (opOverflowing<false, false, false>)) /* ADD */    \
    X(special, 0x21, Registers, opRegister<addu>)                                \
    X(special, 0x22, Context, (opOverflowing<false, true, false>)) /* SUB */     \
    X(special, 0x23, Registers, opRegister<subu>)                                \
    X(special, 0x24, Registers, opRegister<bitAnd>)                              \
    X(special, 0x25, Registers, opRegister<bitOr>)                               \
    X(special, 0x26, Registers, opRegister<bitXor>)                              \
    X(special, 0x27, Registers, opRegister<bitNor>)                              \
    X(special, 0x2A, Registers, opRegister<slt>)                                 \
    X(special, 0x2B, Registers, opRegister<sltu>)                                \
    X(special, 0x2C, Context, (opOverflowing<true, false, false>)) /* DADD */    \
    X(special, 0x2D, Context, (opRegister<daddu, true>))                         \
    X(special, 0x2E, Context, (opOverflowing<true, true, false>)) /* DSUB */     \
    X(special, 0x2F, Context, (opRegister<dsubu, true>))                         \
    X(special, 0x30, Context, opTrap<ge>)                                        \
    X(special, 0x31, Context, opTrap<geu>)                                       \
    X(special, 0x32, Context, opTrap<lt>)                                        \
    X(special, 0x33, Context, opTrap<ltu>)                                       \
    X(special, 0x34, Context, opTrap<eq>)                                        \
    X(special, 0x36, Context, opTrap<ne>)                                        \
    X(special, 0x38, Context, (opDShift<Shift::Left, 0>))                        \
    X(special, 0x3A, Context, (opDShift<Shift::Right, 0>))                       \
    X(special, 0x3B, Context, (opDShift<Shift::Arith, 0>))                       \
    X(special, 0x3C, Context, (opDShift<Shift::Left, 32>))                       \
    X(special, 0x3E, Context, (opDShift<Shift::Right, 32>))                      \
    X(special, 0x3F, Context, (opDShift<Shift::Arith, 32>))                      \
    X(regimm, 0x00, Context, (opBranch<isBelowZero, false>)) /* BLTZ */          \
    X(regimm, 0x01, Context, (opBranch<isZeroOrMore, false>)) /* BGEZ */         \
    X(regimm, 0x02, Context, (opBranch<isBelowZero, true>)) /* BLTZL */          \
    X(regimm, 0x03, Context, (opBranch<isZeroOrMore, true>)) /* BGEZL */         \
    X(regimm, 0x08, Context, opTrapImmediate<ge>)                                \
    X(regimm, 0x09, Context, opTrapImmediate<geu>)                               \
    X(regimm, 0x0A, Context, opTrapImmediate<lt>)                                \
    X(regimm, 0x0B, Context, opTrapImmediate<ltu>)                               \
    X(regimm, 0x0C, Context, opTrapImmediate<eq>)                                \
    X(regimm, 0x0E, Context, opTrapImmediate<ne>)                                \
    X(regimm, 0x10, Context, (opBranch<isBelowZero, false, true>)) /* BLTZAL */  \
    X(regimm, 0x11, Context, (opBranch<isZeroOrMore, false, true>)) /* BGEZAL */ \
    X(regimm, 0x12, Context, (opBranch<isBelowZero, true, true>)) /* BLTZALL */  \
    X(regimm, 0x13, Context, (opBranch<isZeroOrMore, true, true>)) /* BGEZALL */ \
    X(primary, 0x02, Context, opJump<false>)                                     \
    X(primary, 0x03, Context, opJump<true>)                                      \
    X(primary, 0x04, Context, (opBranch<eq, false>))                             \
    X(primary, 0x05, Context, (opBranch<ne, false>))                             \
    X(primary, 0x06, Context, (opBranch<isZeroOrLess, false>))                   \
    X(primary, 0x07, Context, (opBranch<isAboveZero, false>))                    \
    X(primary, 0x08, Context, (opOverflowing<false, false, true>)) /* ADDI */    \
    X(primary, 0x09, Registers, opImmediate<addu>)                               \
    X(primary, 0x0A, Registers, opImmediate<slt>)                                \
    X(primary, 0x0B, Registers, opImmediate<sltu>)                               \
    X(primary, 0x0C, Registers, opImmediateUnsigned<bitAnd>)                     \
    X(primary, 0x0D, Registers, opImmediateUnsigned<bitOr>)                      \
    X(primary, 0x0E, Registers, opImmediateUnsigned<bitXor>)                     \
    X(primary, 0x0F, Registers, opLui)                                           \
    X(primary, 0x14, Context, (opBranch<eq, true>))                              \
    X(primary, 0x15, Context, (opBranch<ne, true>))                              \
    X(primary, 0x16, Context, (opBranch<isZeroOrLess, true>))                    \
    X(primary, 0x17, Context, (opBranch<isAboveZero, true>))                     \
    X(primary, 0x18, Context, (opOverflowing<true, false, true>)) /* DADDI */    \
    X(primary, 0x19, Context, (opImmediate<daddu, true>))

// X(table, slot, touches, handler) for every load and store.
#define BOARD_MEMORY_OPS(X)                                       \
    X(primary, 0x20, Context, (opLoad<1, true>)) /* LB */         \
    X(primary, 0x21, Context, (opLoad<2, true>)) /* LH */         \
    X(primary, 0x22, Context, opLoadLeft<4>) /* LWL */            \
    X(primary, 0x23, Context, (opLoad<4, true>)) /* LW */         \
    X(primary, 0x24, Context, (opLoad<1, false>)) /* LBU */       \
    X(primary, 0x25, Context, (opLoad<2, false>)) /* LHU */       \
    X(primary, 0x26, Context, opLoadRight<4>) /* LWR */           \
    X(primary, 0x27, Context, (opLoad<4, false, true>)) /* LWU */ \
    X(primary, 0x28, Context, opStore<1>) /* SB */                \
    X(primary, 0x29, Context, opStore<2>) /* SH */                \
    X(primary, 0x2A, Context, opStoreLeft<4>) /* SWL */           \
    X(primary, 0x2B, Context, opStore<4>) /* SW */                \
    X(primary, 0x2C, Context, opStoreLeft<8>) /* SDL */           \
    X(primary, 0x2D, Context, opStoreRight<8>) /* SDR */          \
    X(primary, 0x2E, Context, opStoreRight<4>) /* SWR */          \
    X(primary, 0x1A, Context, opLoadLeft<8>) /* LDL */            \
    X(primary, 0x1B, Context, opLoadRight<8>) /* LDR */           \
    X(primary, 0x30, Context, opLoadLinked<4>) /* LL */           \
    X(primary, 0x31, Context, opLwc1)                             \
    X(primary, 0x34, Context, opLoadLinked<8>) /* LLD */          \
    X(primary, 0x35, Context, opLdc1)                             \
    X(primary, 0x37, Context, (opLoad<8, false, true>)) /* LD */  \
    X(primary, 0x38, Context, opStoreConditional<4>) /* SC */     \
    X(primary, 0x39, Context, opSwc1)                             \
    X(primary, 0x3C, Context, opStoreConditional<8>) /* SCD */    \
    X(primary, 0x3D, Context, opSdc1)                             \
    X(primary, 0x3F, Context, (opStore<8, true>)) /* SD */

// Joins both lists for users that need every row; each list can also be expanded alone. X must
// take four arguments, which is why a handler with a comma in its template arguments is wrapped in
// parentheses: the preprocessor would otherwise split opLoad<1, true> in two. Row order matters,
// because it sets the numbering of InlineOp below: inserting or moving a row renumbers those after
// it, and code that depends on the numbers must be rebuilt. Handlers are plain text here and need
// to be declared only where an expansion uses them.
#define BOARD_INLINE_OPS(X) BOARD_INTEGER_OPS(X) BOARD_MEMORY_OPS(X)

namespace board {

// Pastes table and slot into one enumerator: the row for special, 0x00 becomes special_0x00 with
// value 2, after Undecoded (0) and Call (1), and special, 0x02 becomes special_0x02 with value 3.
// The slot's spelling is part of the name, so 0x0A and 0x0a would differ, while listing one slot
// twice in the same spelling fails to compile. BOARD_PLACE_OP builds the name the same way, which
// ties each table entry to its enumerator; change both together. Touches and handler are dropped,
// so neither has to be declared for the enum. A zero-initialised InlineOp is Undecoded.
#define BOARD_INLINE_OP_NAME(table, slot, touches, handler) table##_##slot,
// Undecoded: a slot not decoded yet; Call: through the handler pointer.
enum class InlineOp : uint16_t { Undecoded, Call, BOARD_INLINE_OPS(BOARD_INLINE_OP_NAME) };
#undef BOARD_INLINE_OP_NAME

}  // namespace board

// Puts a listed handler into its slot of OpcodeTables `t`.
#define BOARD_PLACE_OP(table, slot, touches, handler) t.table[slot] = {&handler, InlineOp::table##_##slot};
