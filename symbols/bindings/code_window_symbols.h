// What the code windows ask of the loaded program's symbols directly, on the
// GUI side: the file or function around the PC (for their locks) and the
// file names of the modules.
#pragma once

#include <cstdint>
#include <string>

#include "symbols/database/code_ranges.h"

namespace melotax {

enum : int { FunctionAtPc = 0, SourceFileAtPc = 1 };
// SourceFileAtPc: the source file whose code holds the PC; any other kind:
// the function holding it. 1 found (its name also in MessageText), 0 none.
int GetCodeRangeAtPc(int kind, CodeRange& out);

// The file name of module index (1-based); empty for no such module.
std::string GetSourceFileNameByIndex(std::uint32_t index);

}  // namespace melotax
