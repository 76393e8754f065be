// Places the integer instructions in the opcode tables.
#include "board/cpu/integer_ops.h"

namespace board {

namespace {

void opReserved(CpuCore& c, const Decoded&) { c.raise(ExcCode::RI); }

}  // namespace

void addIntegerOps(OpcodeTables& t) {
    using namespace ops;
    t.primary.fill(&opReserved);
    t.special.fill(&opReserved);
    t.regimm.fill(&opReserved);
    BOARD_INTEGER_OPS(BOARD_PLACE_OP)
}

}  // namespace board
