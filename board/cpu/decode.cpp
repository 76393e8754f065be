// Turns an instruction word into its handler and operand fields.
#include "board/cpu/cpu_core.h"

namespace board {

namespace {

// Runs a single time, from tables(). The later calls overwrite the reserved handler only in slots
// they own, so moving addIntegerOps() down would wipe out what the others placed.
OpcodeTables buildTables() {
    OpcodeTables t;
    addIntegerOps(t);  // first: fills every slot with the reserved handler
    addMemoryOps(t);
    addSystemOps(t);
    addFpuOps(t);
    return t;
}

// The function-local static is built on the first call, and C++ makes that initialisation
// thread-safe. The tables are const from then on, so references to their entries stay valid
// between calls.
const OpcodeTables& tables() {
    static const OpcodeTables t = buildTables();
    return t;
}

// Picks the second-level table from the major opcode, then the slot from whichever field that
// table is keyed by. For 0x46020800, op is 0x11, rs is 16 and funct is 0, so the result is
// cop1s[0], the single-precision add that addFpuOps() placed.
const OpEntry& select(const OpcodeTables& t, uint32_t w) {
    const unsigned op = w >> 26, rs = (w >> 21) & 31, rt = (w >> 16) & 31, funct = w & 63;
    switch (op) {
    case 0x00: return t.special[funct];
    case 0x01: return t.regimm[rt];
    // Any rs with bit 4 set (16 to 31) goes by funct instead, so only the first 16 slots of cop0
    // are reachable here.
    case 0x10: return (rs & 0x10) ? t.cop0co[funct] : t.cop0[rs];
    case 0x11:
        // For coprocessor 1, rs doubles as the operand format: 16 is S, 17 is D, 20 is W and 21 is
        // L, each with its own table keyed by funct. The cop1 slots with those four numbers are
        // therefore not reached through the default case.
        switch (rs) {
        case 16: return t.cop1s[funct];
        case 17: return t.cop1d[funct];
        case 20: return t.cop1w[funct];
        case 21: return t.cop1l[funct];
        default: return t.cop1[rs];
        }
    default: return t.primary[op];
    }
}

}  // namespace

// Fills every field whether or not the instruction uses it, and leaves the meaning to the handler.
// The whole word is kept as well, because some handlers read bits that have no field of their own,
// such as the condition in opCompare().
Decoded decodeWord(uint32_t w) {
    Decoded d;
    d.word = w;
    d.rs = (w >> 21) & 31;
    d.rt = (w >> 16) & 31;
    d.rd = (w >> 11) & 31;
    d.sa = (w >> 6) & 31;
    const unsigned op = w >> 26;
    // The two jump opcodes keep their 26-bit index, which stays non-negative. Everything else gets
    // the low 16 bits sign-extended, so 0xFFFF becomes -1; a handler that wants them unsigned has
    // to mask them again.
    d.imm = (op == 0x02 || op == 0x03) ? static_cast<int32_t>(w & 0x03FFFFFF)
                                       : static_cast<int32_t>(static_cast<int16_t>(w & 0xFFFF));
    const OpEntry& entry = select(tables(), w);
    d.fn = entry.fn;
    d.inlineOp = entry.inlineOp;
    return d;
}

}  // namespace board
