// A program model as a COFF executable: file header, optional header,
// sections, the line numbers of .text and the COFF symbol table with its
// auxiliary entries and string table.
#pragma once

#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

struct CoffOptions {
  uint16_t magic = 0;          // 0: the MIPS magic of the model's byte order
  bool optionalHeader = true;  // false: none (an object file, as other tools read it)
};

Bytes WriteCoff(const Program& program, const CoffOptions& options = {});

}  // namespace melotax::testing::formats
