// A program model as version 1 DWARF: the .debug entries and the .line
// tables of its compilation units, and (for the toolchains that write them)
// the .debug_srcinfo and .debug_sfnames tables over one .line table.
#pragma once

#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

struct Dwarf1Sections {
  Bytes debug, line;
};
Dwarf1Sections WriteDwarf1(const Program& program);

struct SrcInfoSections {
  Bytes srcinfo, sfnames, line;
};
// One unit over the whole program; endWithDelta ends its pairs with an
// all-ones delta (-XD) instead of an all-ones name (-XG).
SrcInfoSections WriteSrcInfo(const Program& program, bool endWithDelta);

}  // namespace melotax::testing::formats
