// The expression evaluator's way to target memory and the register image.
#pragma once

namespace melotax {

void InstallEvaluatorTarget();

}  // namespace melotax
