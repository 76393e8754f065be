// A local variable of an active frame as an evaluator operand.
#pragma once

#include <cstdint>
#include <optional>

#include "symbols/database/scopes.h"
#include "symbols/eval/value_record.h"

namespace melotax {

// Where the variable of scope record `index` lies at the frame's PC: the
// piece of its location list in force there (exact everywhere, the entry
// included), else the location its record gives; while the frame is at its
// entry, a parameter location found by the scope look-up replaces that of a
// register variable, or of any variable when it came from the variable's own
// offset or when replaceAnyKind is set. None when the variable has no place
// at that PC.
std::optional<ValueRecord> FrameVariableOperand(const ScopeTable& scopes, uint32_t index, const ActiveFrame& frame,
                                                const std::optional<ParameterLocation>& parameter,
                                                bool replaceAnyKind = false);

}  // namespace melotax
