// The interpreter's fast loop. It runs the decoded words of the current
// fetch page one after the other, with the integer and memory instructions
// expanded in place, each followed by a dispatch jump of its own (so the
// host predicts each instruction's successor separately). It hands over to
// the careful loop of CpuCore::step() whenever something needs it: the
// instruction that fires the timer, another page, a word not decoded yet, a
// stop, or an instruction whose side effects reach past the registers and
// memory (interrupt state, Count/Compare, translations).
//
// Between instructions that touch only registers the PC lives in `d` (the
// slot's place in the page gives its address) and the counts in locals;
// they are written back before anything that reads them.
#include <algorithm>

#include "board/cpu/integer_ops.h"
#include "board/cpu/memory_ops.h"

namespace board {

uint64_t CpuCore::runPredecoded(uint64_t limit) {
    using namespace ops;
    // The instruction at which Count reaches Compare runs in step().
    limit = std::min(limit, timerAt - retired - 1);
    if (limit == 0 || interruptPending || !fetchable(pc)) return 0;
    const uint64_t timerMark = timerAt;
    const uint64_t retiredAtStart = retired;
    const uint64_t pageAddress = pc & ~uint64_t(kPageMask);
    const Decoded* const slots = fetchPage->slots.data();
    const Decoded* d = &slots[static_cast<uint32_t>(pc & kPageMask) >> 2];
    uint64_t done = 0;

#define BOARD_INLINE_LABEL(table, slot, touches, handler) &&table##_##slot,
    static void* const kLabels[] = {&&undecoded, &&call, BOARD_INLINE_OPS(BOARD_INLINE_LABEL)};
#undef BOARD_INLINE_LABEL

// Leaves with the PC and the counts written back. `d` has not started; in a
// delay slot the PC is already its address (the branch set it).
#define BOARD_LEAVE_BEFORE_D()                                                 \
    do {                                                                       \
        if (!delayPending) {                                                   \
            pc = pageAddress + (static_cast<uint64_t>(d - slots) << 2);       \
            npc = pc + 4;                                                      \
        }                                                                      \
        retired = retiredAtStart + done;                                       \
        return done;                                                           \
    } while (0)
// Leaves after an instruction that kept the PC up to date.
#define BOARD_LEAVE()                    \
    do {                                 \
        retired = retiredAtStart + done; \
        return done;                     \
    } while (0)
#define BOARD_DISPATCH()                                        \
    do {                                                        \
        if (done == limit) BOARD_LEAVE_BEFORE_D();              \
        ++done;                                                 \
        goto* kLabels[static_cast<unsigned>(d->inlineOp)];      \
    } while (0)
// The PC and delay-slot state of the instruction at d, as step() sets it.
#define BOARD_ENTER()                                                          \
    do {                                                                       \
        curPc = pageAddress + (static_cast<uint64_t>(d - slots) << 2);        \
        inDelaySlot = delayPending;                                            \
        if (delayPending) {                                                    \
            delayPending = false;                                              \
            pc = npc;                                                          \
        } else {                                                               \
            pc = curPc + 4;                                                    \
        }                                                                      \
        npc = pc + 4;                                                          \
    } while (0)
// Goes on at the PC: the next word, or a target in the same page.
#define BOARD_FOLLOW_PC()                                                      \
    do {                                                                       \
        if (pc == curPc + 4) {                                                 \
            ++d;                                                               \
        } else {                                                               \
            if (stopped || !fetchable(pc)) BOARD_LEAVE();                      \
            d = &slots[static_cast<uint32_t>(pc & kPageMask) >> 2];            \
        }                                                                      \
        BOARD_DISPATCH();                                                      \
    } while (0)
// After an instruction that touched registers only: the next word, or the
// branch target when it was a delay slot.
#define BOARD_NEXT_AFTER_REGISTERS()                                           \
    do {                                                                       \
        if (!delayPending) {                                                   \
            ++d;                                                               \
            BOARD_DISPATCH();                                                  \
        }                                                                      \
        delayPending = false;                                                  \
        pc = npc;                                                              \
        npc = pc + 4;                                                          \
        if (!fetchable(pc)) BOARD_LEAVE();                                     \
        d = &slots[static_cast<uint32_t>(pc & kPageMask) >> 2];                \
        BOARD_DISPATCH();                                                      \
    } while (0)

#define BOARD_CASE_Registers(handler) \
    handler(*this, *d);               \
    BOARD_NEXT_AFTER_REGISTERS();
#define BOARD_CASE_Context(handler) \
    BOARD_ENTER();                  \
    handler(*this, *d);             \
    BOARD_FOLLOW_PC();
#define BOARD_INLINE_CASE(table, slot, touches, handler) \
    table##_##slot : BOARD_CASE_##touches(handler)

    BOARD_DISPATCH();

undecoded:
    --done;
    BOARD_LEAVE_BEFORE_D();

call:
    BOARD_ENTER();
    retired = retiredAtStart + done;
    d->fn(*this, *d);
    if (stopped || interruptPending || timerAt != timerMark || !fetchable(pc)) BOARD_LEAVE();
    BOARD_FOLLOW_PC();

    BOARD_INLINE_OPS(BOARD_INLINE_CASE)

#undef BOARD_INLINE_CASE
#undef BOARD_CASE_Context
#undef BOARD_CASE_Registers
#undef BOARD_NEXT_AFTER_REGISTERS
#undef BOARD_FOLLOW_PC
#undef BOARD_ENTER
#undef BOARD_DISPATCH
#undef BOARD_LEAVE
#undef BOARD_LEAVE_BEFORE_D
}

}  // namespace board
