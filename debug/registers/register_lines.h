// The texts of the register, TLB and FPU displays, made from the register
// images; the commands print them, the register window shows them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/link_types.h"

namespace melotax {

// Where a line goes: the command task's console or a window line.
enum class LineSide { Task, Window };

// "NAME" or "NAME(alias)".
std::string RegisterLabel(int row);
// One register: label, value and bit fields.
std::string RegisterLine(int row, LineSide side);
// R without arguments: every general register, PC, LO and HI.
std::string GeneralRegistersText();
// CP0 without arguments: a line per CP0 row.
std::string Cp0RegistersText();

// One TLB entry; the window form has no line end.
std::string TlbLine(const TlbRecord& entry, LineSide side);

// The debugger's own copy of the FPU registers (the link does not carry them).
struct FpuImageRecord {
  std::array<std::uint64_t, 32> fpr{};  // low word in the low 32 bits
  std::uint32_t fcr31 = 0;
};
extern FpuImageRecord FpuImage;

// FR clear and the double-precision option on: even/odd pairs as doubles.
bool FpuPairMode();
// The FPU display shows doubles: FR set (64-bit registers), or pair mode.
bool FpuShowsDoubles();
// Line 0 is FCR31, line n the register n - 1 (the pair 2(n - 1) in pair mode).
std::string FpuLine(int line, LineSide side);
int FpuLineCount();  // without the window's title line
// The value of register n as the FPU display shows it.
double FpuValue(int reg);
void SetFpuValue(int reg, double value);

}  // namespace melotax
