// The grammar of the configuration file VKDVR4300X.CFG: one entry per line,
//   MAP start,end      a memory range (at most 20)
//   INIT_PC value      the PC at start-up and INIT
//   INIT_SP value      the stack pointer at start-up and INIT
//   BASE_PIO value     kept, not used
// keys in any case, ';' comment lines, blank lines, blanks, TABs and full-width
// blanks before a key, CR LF or LF line ends, and ^Z ending the file. Any other
// line (FLASH_MEM included) is malformed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/memory_map.h"

namespace melotax {

struct ConfigValues {
  MemoryMap map;
  std::optional<uint32_t> initPc;
  std::optional<uint32_t> initSp;
  std::optional<uint32_t> basePio;
};

// Evaluates one value text (never empty); false when it is not a number.
using ConfigNumberReader = std::function<bool(const std::string& text, uint32_t& value)>;

// The reader of the file when no other is given: a hexadecimal number with an
// optional 0x prefix.
bool ReadConfigHexNumber(const std::string& text, uint32_t& value);

// The longest line the file may hold, without its line end.
inline constexpr size_t kConfigLineLimit = 127;

// Reads the file's text into values (reset first). Each malformed line is
// handed to onMalformed with its number (from 1), cut at its line end and at
// kConfigLineLimit bytes, and the reading goes on with the next line.
// Returns the number of malformed lines.
using MalformedConfigLine = std::function<void(unsigned lineNumber, std::string_view line)>;
int ParseConfigText(std::string_view text, ConfigValues& values, const ConfigNumberReader& readNumber,
                    const MalformedConfigLine& onMalformed);

}  // namespace melotax
