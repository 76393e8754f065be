// Addresses and masked words as the breakpoint list, the saved list and the
// break window write them.
#pragma once

#include <cstdint>
#include <string>

namespace melotax {

enum class SymbolicMode {
  Column = 0,       // exact symbol or "file:line", in exactly 15 columns
  Text = 1,         // symbol, ".file:line", ".symbol+lines", "symbol+0xoff" or "0xaddr"
  WithAddress = 2,  // as Text, followed by " (addr)"
};

std::string FormatSymbolicAddress(std::uint32_t address, SymbolicMode mode);

// value under a don't-care mask (bit 1 = defined): eight hex digits, or per
// nibble a digit or 'X', or per bit '1', '0' or 'X'.
std::string FormatMaskedWord(std::uint32_t value, std::uint32_t mask);

// The stored name without its highlight bytes (0xFF, 0xFE) and, unless the
// symbols keep it, without a leading '_'.
std::string DisplaySymbolName(const std::string& stored);

}  // namespace melotax
