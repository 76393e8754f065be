// A program model as a MIPS ECOFF executable: the COFF headers and sections,
// then the symbolic information (symbolic header, packed line numbers,
// procedure and file descriptors, local symbols with their auxiliary type
// information, strings and external symbols).
#pragma once

#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

struct EcoffOptions {
  // Procedure descriptors give their addresses as they are in memory, as
  // linkers write them; false: from the file's first procedure.
  bool absoluteProcedures = true;
};

Bytes WriteEcoff(const Program& program, const EcoffOptions& options = {});

}  // namespace melotax::testing::formats
