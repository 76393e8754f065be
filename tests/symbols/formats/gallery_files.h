// The gallery program as each format writer writes it.
#pragma once

#include "symbols/readers/load_context.h"
#include "tests/symbols/formats/program_model.h"

namespace melotax::testing::formats {

// The gallery program and the files each format writer makes of it.
enum class Format { Coff, Ecoff, Dwarf1, Vdebug };
Bytes GalleryFile(Format format, bool little);
// The toolchain a file of the format is loaded with (-XG for ECOFF).
uint8_t ToolchainFor(Format format);

}  // namespace melotax::testing::formats
