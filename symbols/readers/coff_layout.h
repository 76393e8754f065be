// What the COFF and ECOFF symbol readers share: the file's header values and
// the line-number tables its sections name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"

namespace melotax::coff {

constexpr uint32_t kFileHeaderBytes = 20, kSectionHeaderBytes = 40, kSymbolBytes = 18, kLineEntryBytes = 6;
constexpr uint32_t kEcoffSymbolicHeaderBytes = 96;

struct FileHeader {
  uint16_t sectionCount = 0;
  uint32_t symbolOffset = 0, symbolCount = 0;
  uint16_t optionalHeaderBytes = 0;
};

// The bytes of one section's line numbers.
struct LineTable {
  uint32_t begin, end;
};

struct Layout {
  FileHeader header;
  uint32_t stringTableOffset = 0;
  std::vector<LineTable> lineTables;
};

}  // namespace melotax::coff
