// A program model as VDEBUG: records in .vdebug, their names in .vdbstrtab
// and line records in .vline (all little-endian).
#pragma once

#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

struct VdebugSections {
  Bytes records, strings, lines;
};
VdebugSections WriteVdebug(const Program& program);

}  // namespace melotax::testing::formats
