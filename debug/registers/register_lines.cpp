/*
 * Turns the register images into display text and decides how the FPU registers are interpreted. A
 * register line is built from its table row: label, value, then one piece of text per bit field.
 * The FPU functions take their layout from the FR bit in the held Status image and from the view
 * options, so a change to either alters the number of lines and the meaning of each line. FpuValue
 * and SetFpuValue must follow the same layout, or an edited value would read back differently.
 */
#include "debug/registers/register_lines.h"

#include <cstdarg>
#include <cstdio>

#include "access/register_image.h"
#include "debug/memory/float_text.h"
#include "debug/registers/register_table.h"

namespace melotax {

FpuImageRecord FpuImage;

namespace {

constexpr std::uint32_t kStatusFr = 1u << 26;
constexpr int kStatusCp0 = 12;

// Text beyond 255 characters is cut off, not written past the buffer.
std::string Format(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

// Gives the shift that brings a field down to bit 0: 2 for the mask 0x7C. A zero mask gives 0
// instead of looping forever.
unsigned LowestBit(std::uint32_t mask) {
  unsigned shift = 0;
  while (mask != 0 && (mask & 1u) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

std::string FieldText(const BitField& field, const RegisterRow& row) {
  const bool high = field.form == FieldForm::HighBits || field.form == FieldForm::HighValue;
  const std::uint32_t word = high ? row.High() : row.Low();
  if (field.form == FieldForm::LowBits || field.form == FieldForm::HighBits) {
    std::string text = Format(" %s:", field.name);
    // Digits run from the highest mask bit to the lowest, and the loop ends when the bit is
    // shifted out to 0.
    for (std::uint32_t bit = 1u << 31; bit != 0; bit >>= 1)
      if (field.mask & bit) text += (word & bit) ? '1' : '0';
    return text;
  }
  if (field.mask == 0) return Format(" %s:%d(----)", field.name, 0);
  // For a CAUSE value of 0x20 and the mask 0x7C this gives 8, shown as " EXC:8(Sys)". A value
  // beyond the name list shows dashes instead.
  const std::uint32_t value = (word & field.mask) >> LowestBit(field.mask);
  const char* name = value < field.valueNames.size() ? field.valueNames[value] : "----";
  return Format(" %s:%u(%s)", field.name, value, name);
}

std::string ValueText(const RegisterRow& row) {
  // The nameless second STATUS row shows blanks as wide as a value and its two trailing spaces, so
  // its bit fields line up with those above.
  if (*row.name == '\0') return std::string(View64() ? 18 : 10, ' ');
  if (!View64()) return Format("%08X  ", row.Low());
  if (!row.wide) return Format("        %08X  ", row.Low());
  return Format("%08X%08X  ", row.High(), row.Low());
}

}  // namespace

std::string RegisterLabel(int row) {
  const RegisterRow& r = RegisterRowAt(row);
  return *r.alias == '\0' ? std::string(r.name) : Format("%s(%s)", r.name, r.alias);
}

std::string RegisterLine(int row, LineSide side) {
  const RegisterRow& r = RegisterRowAt(row);
  const std::string label = RegisterLabel(row);
  std::string text;
  if (side == LineSide::Window)
    text = Format(" %-16s", label.c_str());
  else if (IsCp0Row(row))
    text = Format("%-16s= ", label.c_str());
  else
    text = Format(" %-8s= ", label.c_str());
  text += ValueText(r);
  for (const BitField& field : r.fields) text += FieldText(field, r);
  return text;
}

std::string GeneralRegistersText() {
  const auto& low = RegisterImage.low;
  const auto& high = RegisterImage.high;
  std::string text;
  if (View64()) {
    // Rows 0 to 31 are R0 to R31 in order, so the register number serves as the row.
    for (int reg = 0; reg < 32; ++reg) {
      if (reg % 2 == 0) text += '\n';
      text += RegisterLine(reg, LineSide::Task);
    }
    text += Format("\n PC      = %08X", low[kSlotPc]);
    text +=
        Format("\n LO      = %08X%08X   HI      = %08X%08X", high[kSlotLo], low[kSlotLo], high[kSlotHi], low[kSlotHi]);
    return text;
  }
  text += "\n       R0 / R8  R1 / R9  R2 /R10  R3 /R11  R4 /R12  R5 /R13  R6 /R14  R7 /R15";
  text += "\n       R16/R24  R17/R25  R18/R26  R19/R27  R20/R28  R21/R29  R22/R30  R23/R31";
  for (int reg = 0; reg < 32; ++reg) {
    if (reg % 8 == 0) text += Format("\nR%2d-%2d:", reg, reg + 7);
    text += Format("%08X ", low[static_cast<std::size_t>(reg)]);
  }
  text += Format("\n    PC:%08X", low[kSlotPc]);
  text += Format("\n    LO:%08X       HI:%08X", low[kSlotLo], low[kSlotHi]);
  return text;
}

std::string Cp0RegistersText() {
  std::string text;
  for (int row = kGeneralRowCount; row < kRegisterRowCount; ++row) text += "\n" + RegisterLine(row, LineSide::Task);
  return text;
}

std::string TlbLine(const TlbRecord& entry, LineSide side) {
  const auto hi = static_cast<std::uint32_t>(entry.entryHi);
  const auto lo0 = static_cast<std::uint32_t>(entry.entryLo0);
  const auto lo1 = static_cast<std::uint32_t>(entry.entryLo1);
  std::string text = side == LineSide::Task ? Format("\n %2u", entry.index) : Format(" TLB%2u", entry.index);
  // The low six bits of an EntryLo word are flags; the frame number above them, followed by three
  // zero digits, reads as a physical address. 0x00012345 shifted by 6 is 0x48D and shows as
  // 00048D000.
  text += Format(" M:%08X HI:%08X(ASID:%02X) L0:%08X(%06X000) L1:%08X(%06X000)", entry.pageMask, hi, hi & 0xFF, lo0,
                 lo0 >> 6, lo1, lo1 >> 6);
  return text;
}

bool FpuPairMode() {
  const bool fr = (RegisterImage.cp0Low[kStatusCp0] & kStatusFr) != 0;
  // FR takes precedence: once it is set the registers are 64 bits wide and the pairing option has
  // no effect.
  return !fr && (RegViewOptions & RegViewFpuDouble) != 0;
}

int FpuLineCount() { return FpuPairMode() ? 17 : 33; }

bool FpuShowsDoubles() { return FpuPairMode() || (RegisterImage.cp0Low[kStatusCp0] & kStatusFr) != 0; }

double FpuValue(int reg) {
  const bool fr = (RegisterImage.cp0Low[kStatusCp0] & kStatusFr) != 0;
  const auto i = static_cast<std::size_t>(reg);
  if (fr) return DoubleFromBits(FpuImage.fpr[i]);
  if (FpuPairMode()) {
    // The even register holds the low word and the next one the high word, so reg must be at most
    // 30 here.
    const std::uint64_t low = FpuImage.fpr[i] & 0xFFFFFFFFu;
    const std::uint64_t high = FpuImage.fpr[i + 1] & 0xFFFFFFFFu;
    return DoubleFromBits(high << 32 | low);
  }
  return FloatToDouble(static_cast<std::uint32_t>(FpuImage.fpr[i]));
}

void SetFpuValue(int reg, double value) {
  const bool fr = (RegisterImage.cp0Low[kStatusCp0] & kStatusFr) != 0;
  const auto i = static_cast<std::size_t>(reg);
  if (fr) {
    FpuImage.fpr[i] = DoubleBits(value);
  } else if (FpuPairMode()) {
    // For 1.0, whose bits are 0x3FF0000000000000, register i gets 0 and register i + 1 gets
    // 0x3FF00000.
    const std::uint64_t bits = DoubleBits(value);
    FpuImage.fpr[i] = bits & 0xFFFFFFFFu;
    FpuImage.fpr[i + 1] = bits >> 32;
  } else {
    FpuImage.fpr[i] = DoubleToFloat(value);
  }
}

std::string FpuLine(int line, LineSide side) {
  if (line == 0) {
    const std::uint32_t f = FpuImage.fcr31;
    std::string text = side == LineSide::Task ? " FCR31 =" : " FCR31";
    text += Format(" %08X  FS:%u C:%u %c", f, (f >> 24) & 1, (f >> 23) & 1, (f & (1u << 17)) ? 'E' : '_');
    constexpr char kLetters[] = "VZOUI";
    // The three groups are the cause, enable and flag bits, each printed from its top bit down.
    // With only bit 12 set, the first group reads ____I and the others stay blank.
    for (int top : {16, 11, 6}) {
      for (int k = 0; k < 5; ++k) text += (f >> (top - k)) & 1 ? kLetters[k] : '_';
      text += ' ';
    }
    text += Format("RM=%u%u", (f >> 1) & 1, f & 1);
    return text;
  }
  const bool pairs = FpuPairMode();
  // Must number the registers as the FPU dialog does, or an edit would reach another register than
  // the one shown.
  const int reg = pairs ? 2 * (line - 1) : line - 1;
  const std::string value = FormatDouble(FpuValue(reg), FpuShowsDoubles() ? 15 : 6);
  return Format(side == LineSide::Task ? " F%-2d= %s" : " F%-2d %s", reg, value.c_str());
}

}  // namespace melotax
