// Program-wide switches the symbol look-ups and type decoding depend on.
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

struct SymbolSettings {
  bool caseSensitive = true;    // OPTION case mode
  bool underscoreRule = false;  // ELF programs: names are C names as stored
  bool gccExtFlag = false;      // -XGX: module names keep their directory
  std::string defaultSourceExt = ".C";
  uint8_t debugFormat = 0;  // bit 0: DWARF (array sizes are element counts)
  bool targetLittleEndian = true;
  char programDrive = 0;        // drive letter of the loaded program, 0 = none
  bool symbolAreaFull = false;  // a load ran out of room
  uint32_t codeRangeStart = 0;  // the program's code range
  uint32_t codeRangeLength = 0;
};

}  // namespace melotax
