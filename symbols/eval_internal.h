// Helpers shared by the evaluator's source files.
#pragma once

#include "evaluator.h"

namespace melotax::eval {

constexpr int kMaxNesting = 200;  // deeper input is refused rather than overflowing the stack

// Keeps the binding level of the operand slot while its contents change.
inline void Replace(ValueRecord& v, const ValueRecord& with) {
    uint32_t precedence = v.precedence;
    v = with;
    v.precedence = precedence;
}

}  // namespace melotax::eval
