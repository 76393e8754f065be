// The displayed registers: the general registers, PC, HI, LO and the CP0
// rows, each with its names, kind, place in the register images and the bit
// fields its line shows.
#pragma once

#include <cstdint>
#include <span>

namespace melotax {

enum class RegisterKind : std::uint16_t { Editable = 0, ReadOnly = 1, WithFields = 3 };

// Bits of the low or high word shown one digit each, or a value field of the
// low or high word shown with the name of its value.
enum class FieldForm : std::uint16_t { LowBits = 0, HighBits = 1, LowValue = 2, HighValue = 3 };

struct BitField {
  const char* name;
  FieldForm form;
  std::uint32_t mask;
  std::span<const char* const> valueNames;  // value fields only
};

struct RegisterRow {
  const char* name;   // empty for the low half of STATUS
  const char* alias;  // ABI name, CP0 number, or empty
  RegisterKind kind;
  bool wide;  // a 64-bit register
  int slot;   // the link's register slot (CP0 registers after the general ones)
  std::span<const BitField> fields;

  std::uint32_t& Low() const;
  std::uint32_t& High() const;  // the PC's unused high word for 32-bit slots
  std::uint32_t LinkNumber() const;
  // The value last exchanged with the link.
  std::uint64_t& Held() const;
};

inline constexpr int kRegisterRowCount = 61;
inline constexpr int kGeneralRowCount = 35;  // R0-R31, PC, HI, LO
inline constexpr int kRowPc = 32;
inline constexpr int kRowLo = 34;
inline constexpr int kCp0RowCount = kRegisterRowCount - kGeneralRowCount;

std::span<const RegisterRow, kRegisterRowCount> RegisterTable();
const RegisterRow& RegisterRowAt(int row);
bool IsCp0Row(int row);

// The row whose name or alias stands at text (any case, followed by a blank,
// ',', '=' or the end), searched from the last row; -1 when none. end
// receives the text behind the name.
int FindRegisterRow(const char* text, const char** end);

// View options of the register window; the 64-bit view also sets how the
// command task shows and writes 64-bit registers.
enum : std::uint16_t {
  RegViewDecimal = 1u << 0,
  RegViewMemoryAt = 1u << 1,
  RegViewSymbol = 1u << 2,
  RegViewCp0 = 1u << 8,
  RegViewFpu = 1u << 9,
  RegViewTlb = 1u << 10,
  RegViewFpuDouble = 1u << 11,
  RegView64 = 1u << 12,
};
extern std::uint16_t RegViewOptions;
inline bool View64() { return (RegViewOptions & RegView64) != 0; }

}  // namespace melotax
