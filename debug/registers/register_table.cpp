/*
 * Holds the fixed table that ties each displayed row to its names, its slot in the register images
 * and its bit fields, and finds rows by name. Rows contain no values: their accessors return
 * references into the shared images, so writing through a constant row changes the live image. The
 * general registers come first and the CP0 rows after them, an order that IsCp0Row and the users
 * of row numbers depend on. STATUS takes two rows on one slot because its fields are split over
 * two lines.
 */
#include "debug/registers/register_table.h"

#include <array>
#include <cctype>

#include "access/register_image.h"

namespace melotax {

// Zero means the 32-bit view with no optional columns or sections.
std::uint16_t RegViewOptions = 0;

namespace {

// clang-format off
constexpr BitField kStatusHighFields[] = {
    {"C", FieldForm::LowBits, 0xF0000000, {}},  {"FR", FieldForm::LowBits, 0x04000000, {}},
    {"BEV", FieldForm::LowBits, 0x00400000, {}}, {"TS", FieldForm::LowBits, 0x00200000, {}},
    {"SR", FieldForm::LowBits, 0x00100000, {}},  {"CH", FieldForm::LowBits, 0x00040000, {}},
    {"CE", FieldForm::LowBits, 0x00020000, {}},  {"DE", FieldForm::LowBits, 0x00010000, {}},
};
// clang-format on

constexpr BitField kStatusLowFields[] = {
    {"IM", FieldForm::LowBits, 0xFF00, {}}, {"KX", FieldForm::LowBits, 0x80, {}},
    {"SX", FieldForm::LowBits, 0x40, {}},   {"UX", FieldForm::LowBits, 0x20, {}},
    {"KSU", FieldForm::LowBits, 0x18, {}},  {"ERL", FieldForm::LowBits, 0x04, {}},
    {"EXL", FieldForm::LowBits, 0x02, {}},  {"IE", FieldForm::LowBits, 0x01, {}},
};

// clang-format off
constexpr const char* kExceptionNames[32] = {
    "Int",  "Mod",  "TLBL", "TLBS", "AdEL", "AdES", "IBE",  "DBE",  "Sys",  "Bp",   "RI",
    "CpU",  "Ov",   "Tr",   "VCEI", "FPE",  "----", "----", "----", "----", "----", "----",
    "----", "WAT",  "----", "----", "----", "----", "----", "----", "----", "VCED",
};
// clang-format on

// clang-format off
constexpr BitField kCauseFields[] = {
    {"BD", FieldForm::LowBits, 0x80000000, {}}, {"CE", FieldForm::LowBits, 0x20000000, {}},
    {"IP", FieldForm::LowBits, 0xFC00, {}},     {"SW", FieldForm::LowBits, 0x300, {}},
    {"EXC", FieldForm::LowValue, 0x7C, kExceptionNames},
};
// clang-format on

constexpr RegisterRow General(const char* name, const char* alias, int slot, bool wide = true) {
  // Slot 0 is R0, which is hardwired to zero on MIPS, so the editing functions refuse it by its
  // kind.
  return {name, alias, slot == 0 ? RegisterKind::ReadOnly : RegisterKind::Editable, wide, slot, {}};
}

constexpr RegisterRow Cp0(const char* name, const char* alias, int number, bool wide = false,
                          std::span<const BitField> fields = {}) {
  // CP0 slots follow the general ones, so register 12 gets slot kGprSlots + 12. The kind follows
  // from whether fields were given, which keeps the two from disagreeing.
  return {name,  alias, fields.empty() ? RegisterKind::Editable : RegisterKind::WithFields, wide, kGprSlots + number,
          fields};
}

// clang-format off
constexpr std::array<RegisterRow, kRegisterRowCount> kRows = {{
    General("R0", "", 0),       General("R1", "", 1),       General("R2", "v0", 2),
    General("R3", "v1", 3),     General("R4", "a0", 4),     General("R5", "a1", 5),
    General("R6", "a2", 6),     General("R7", "a3", 7),     General("R8", "t0", 8),
    General("R9", "t1", 9),     General("R10", "t2", 10),   General("R11", "t3", 11),
    General("R12", "t4", 12),   General("R13", "t5", 13),   General("R14", "t6", 14),
    General("R15", "t7", 15),   General("R16", "s0", 16),   General("R17", "s1", 17),
    General("R18", "s2", 18),   General("R19", "s3", 19),   General("R20", "s4", 20),
    General("R21", "s5", 21),   General("R22", "s6", 22),   General("R23", "s7", 23),
    General("R24", "t8", 24),   General("R25", "t9", 25),   General("R26", "k0", 26),
    General("R27", "k1", 27),   General("R28", "gp", 28),   General("R29", "sp", 29),
    General("R30", "fp", 30),   General("R31", "ra", 31),   General("PC", "", kSlotPc, false),
    General("HI", "", kSlotHi), General("LO", "", kSlotLo),
    Cp0("INDEX", "0", 0),
    Cp0("RANDOM", "1", 1),
    Cp0("ENTRYLO0", "2", 2, true),
    Cp0("ENTRYLO1", "3", 3, true),
    Cp0("CONTEX", "4", 4, true),
    Cp0("PAGEMASK", "5", 5),
    Cp0("WIRED", "6", 6),
    Cp0("BADVA", "8", 8, true),
    Cp0("COUNT", "9", 9),
    Cp0("ENTRYHI", "10", 10, true),
    Cp0("COMPARE", "11", 11),
    Cp0("STATUS", "12", 12, false, kStatusHighFields),
    Cp0("", "", 12, false, kStatusLowFields),
    Cp0("CAUSE", "13", 13, false, kCauseFields),
    Cp0("EPC", "14", 14, true),
    Cp0("PRID", "15", 15),
    Cp0("CONFIG", "16", 16),
    Cp0("LLADDR", "17", 17),
    Cp0("WATCHLO", "18", 18),
    Cp0("WATCHHI", "19", 19),
    Cp0("XCONTEXT", "20", 20, true),
    Cp0("PERR", "26", 26),
    Cp0("CACHEERR", "27", 27),
    Cp0("TAGLO", "28", 28),
    Cp0("TAGHI", "29", 29),
    Cp0("EEPC", "30", 30, true),
}};
// clang-format on

// The name at text, in any case, ends at a blank, ',', '=' or the end.
const char* MatchName(const char* name, const char* text) {
  // The empty name of the second STATUS row and empty aliases would otherwise match any text that
  // starts with a delimiter.
  if (*name == '\0') return nullptr;
  // A text shorter than the name fails at its terminating zero, so the comparison does not run
  // past the end.
  for (; *name != '\0'; ++name, ++text)
    if (std::toupper(static_cast<unsigned char>(*name)) != std::toupper(static_cast<unsigned char>(*text)))
      return nullptr;
  // The delimiter test keeps R1 from matching the start of "R10". For "PC=80" the result points at
  // the "=".
  const char next = *text;
  return next == '\0' || next == ' ' || next == '\t' || next == ',' || next == '=' ? text : nullptr;
}

}  // namespace

std::uint32_t& RegisterRow::Low() const {
  // One slot number covers two arrays: those below kGprSlots index the general image directly,
  // later ones index the CP0 image after kGprSlots is taken off.
  const auto i = static_cast<std::size_t>(slot < kGprSlots ? slot : slot - kGprSlots);
  return slot < kGprSlots ? RegisterImage.low[i] : RegisterImage.cp0Low[i];
}

std::uint32_t& RegisterRow::High() const {
  const auto i = static_cast<std::size_t>(slot < kGprSlots ? slot : slot - kGprSlots);
  return slot < kGprSlots ? RegisterImage.high[i] : RegisterImage.cp0High[i];
}

std::uint32_t RegisterRow::LinkNumber() const { return LumRegisterNumberOfSlot(slot); }

// Unlike the images, the held values form one array over all slots, so the slot is used without
// splitting it. The two STATUS rows therefore share one held value.
std::uint64_t& RegisterRow::Held() const { return RegisterImage64.values[static_cast<std::size_t>(slot)]; }

std::span<const RegisterRow, kRegisterRowCount> RegisterTable() { return kRows; }

// The index is not checked; callers must keep row between 0 and kRegisterRowCount - 1.
const RegisterRow& RegisterRowAt(int row) { return kRows[static_cast<std::size_t>(row)]; }

bool IsCp0Row(int row) { return row >= kGeneralRowCount; }

int FindRegisterRow(const char* text, const char** end) {
  // CP0 aliases are the register numbers, so "12" finds STATUS while "R12" or "t4" finds the
  // general register. The name is tried before the alias within a row.
  for (int row = kRegisterRowCount - 1; row >= 0; --row) {
    const RegisterRow& r = RegisterRowAt(row);
    const char* after = MatchName(r.name, text);
    if (after == nullptr) after = MatchName(r.alias, text);
    if (after == nullptr) continue;
    // end is written only on a match; after -1 it keeps its former value.
    if (end != nullptr) *end = after;
    return row;
  }
  return -1;
}

}  // namespace melotax
