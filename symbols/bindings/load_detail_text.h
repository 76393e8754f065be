// The detail of a load failure as the user reads it, from the string table.
#pragma once

#include <string>

#include "symbols/readers/load_result.h"

namespace melotax {

// The detail in one language with its arguments in place; empty for none.
std::string LoadDetailText(const LoadResult& result, bool japanese);

}  // namespace melotax
