// The built ELF files of the MIPS programs the tests load, by name; the build
// writes the table (tests/support/CMakeLists.txt).
#pragma once

#include <span>

namespace melotax::test {

struct MipsProgramFiles {
  const char* name;
  const char* bigEndian;
  const char* littleEndian;
};

std::span<const MipsProgramFiles> MipsProgramTable();

}  // namespace melotax::test
