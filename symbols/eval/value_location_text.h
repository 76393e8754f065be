// The location of a formatted value as the inspect window's title shows it.
#pragma once

#include <string>

#include "symbols/eval/value_format.h"

namespace melotax {

// "(@%08lX)" for memory, "(R%u)" for a general register, "(FR%u)" for an
// FPU register (register numbers from 32).
std::string FormatVariableLocation(const ValueLocationNote& location);

}  // namespace melotax
