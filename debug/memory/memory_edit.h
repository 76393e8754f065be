// The memory edit command E (EB, EW, ED, ES, EL) with its value lists, and
// the number conversion command H.
#pragma once

#include <array>
#include <cstdint>

namespace melotax {

// Where a bare E starts: after the last unit E showed or wrote.
extern std::uint32_t LastEditAddress;

inline constexpr int kMaxListValues = 16;
// Values of a list: integers, or for S and L the bits of the float.
using ValueList = std::array<std::uint64_t, kMaxListValues>;

// The E command (code 0xB0).
void EditMemoryCommand();
void EditMemory(std::uint32_t address);
// Parses the list at the cursor in units of the size letter (SizeSuffix):
// the number of values, with the command error flag set on a fault.
int ParseValueList(ValueList& values);
// Writes the list at the cursor from address with read-back; returns the
// address after the last unit written.
std::uint32_t WriteValueList(std::uint32_t address);
// Asks the GUI to refresh its data windows after memory was written, unless
// the statements come from a macro or a statement file.
void RefreshDataWindowsAfterWrite();

// The H command (code 0xA8).
void HexCalcCommand();
void PrintHexCalcLine(std::uint32_t value, const char* label);

}  // namespace melotax
