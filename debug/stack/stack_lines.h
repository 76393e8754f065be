// The stack window's lines: the words from the stack pointer up, with their
// offsets and, by the window's options, their addresses and the symbols they
// point at. Runs on either side; prints nothing, never waits for the target.
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

// Display options of the list windows (saved with the window layout).
struct ListViewOptionsRecord {
  std::uint16_t backtrace = 0;  // kBacktraceSourceColumn, kBacktraceAddressColumn
  std::uint16_t stack = 0;      // kStackSymbolColumn, kStackAddressColumn
  std::uint16_t locals = 0;     // kLocalsOffsetColumn
};
extern ListViewOptionsRecord ListViewOptions;

enum : std::uint16_t {
  kBacktraceSourceColumn = 1u << 0,
  kBacktraceAddressColumn = 1u << 1,
  kStackSymbolColumn = 1u << 0,
  kStackAddressColumn = 1u << 1,
  kLocalsOffsetColumn = 1u << 0,
};

inline constexpr int kStackWindowLines = 128;

// Line n: " SP", "+%3x" of 4n (four blanks for n = 0), the word's address in
// brackets by option, " : " and the word at SP + 4n ("FFFFFFFF" while the
// target runs); by option, a blank and the symbol the word is or lies above.
std::string GetStackLine(int n);

}  // namespace melotax
