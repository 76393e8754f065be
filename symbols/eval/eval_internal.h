// Helpers shared by the evaluator's source files.
#pragma once

#include "symbols/eval/evaluator.h"

namespace melotax::eval {

// Deeper input is refused: the command task runs on a small stack.
constexpr int kMaxNesting = 64;

// Keeps the binding level of the operand slot while its contents change.
inline void Replace(ValueRecord& v, const ValueRecord& with) {
  uint32_t precedence = v.precedence;
  v = with;
  v.precedence = precedence;
}

}  // namespace melotax::eval
