// Named, typed fields that one table describes for both the command-line
// parser of field assignments and the field dialog: each field is bound to a
// variable, a callback or a text.
#pragma once

#include <cstdint>
#include <span>

namespace melotax {

class FieldWindow;

// The low 7 bits of a field's type.
enum class FieldKind : std::uint16_t {
  Masked8 = 1,  // 8-bit value, its don't-care mask in `second`
  Masked16 = 2,
  Masked32 = 3,
  Masked64 = 4,  // 64-bit value and mask (std::uint64_t both)
  Hex8 = 5,      // numbers in the current radix, shown in hex ("digits" in value)
  Hex16 = 6,
  Hex32 = 7,
  Hex64 = 8,  // low word in `variable`, high word in `second`
  Dec8 = 9,   // decimal numbers
  Dec16 = 10,
  Dec32 = 11,
  Double = 12,
  Flags8 = 13,  // NAME sets the mask bits, !NAME clears them
  Flags16 = 14,
  Flags32 = 15,
  Radio8 = 16,  // NAME stores the constant
  Radio16 = 17,
  Radio32 = 18,
  Combo8 = 19,  // the same choice as a combo-box item
  Combo16 = 20,
  Combo32 = 21,
  Word8 = 22,  // !NAME stores the constant; checked while it differs
  Word16 = 23,
  Word32 = 24,
  Group32 = 25,  // a number that also moves the group position on
  Callback = 101,
  CallbackReadFirst = 102,  // the dialog reads every field before a click
  CallbackOnChange = 103,   // clicks only on notification 1
  Text = 127,
};

// Bits of a field's type above the kind.
enum : std::uint16_t {
  FieldKindMask = 0x7F,
  FieldDisabled = 0x80,  // the control stays disabled
  FieldEnables = 0x100,  // checked: the following controls are enabled
  FieldEnablesInverted = 0x200,
  FieldEndsChain = 0x400,
  FieldEndsGroup = 0x800,      // a ',' in the command moves to the next group
  FieldValueFollows = 0x1000,  // the next field takes the value given after the name
  FieldSetsPrevious = 0x4000,  // once parsed, the field before is set too
  FieldSmallFont = 0x8000,
};

// Modes of a field callback: fill the control, react to a click, read back
// (in the dialog from the control, on the command line at the parse cursor,
// where the window is null).
enum class FieldMode : int { Fill = 0, Click = 1, Read = 2 };

// Callback results.
enum : int {
  FieldFailed = 0,
  FieldUpdateChain = 0x100,  // after a fill: update the enable chain
  FieldPassValue = 0x1000,   // after a command parse: the value belongs to the next field
};

using FieldCallback = int (*)(FieldWindow* window, std::uint16_t control, FieldMode mode, std::uint32_t value);

// The control id whose callback runs for an empty command line, and in the
// dialog only on OK.
inline constexpr std::uint16_t kFieldOnEmptyOrOk = 10;

struct FieldDescriptor {
  const char* name = nullptr;   // matched by the command parser; null for a positional field
  std::uint16_t control = 0;    // dialog control id
  const char* label = nullptr;  // put before the value, or a combo item's text
  std::uint16_t type = 0;       // kind and bits
  void* variable = nullptr;     // the variable (or the text of a Text field)
  FieldCallback callback = nullptr;
  std::uint32_t value = 0;  // mask, constant, digit count or callback argument
  void* second = nullptr;   // the mask variable, or the high word of Hex64

  FieldKind Kind() const { return static_cast<FieldKind>(type & FieldKindMask); }
};

using FieldTable = std::span<const FieldDescriptor>;

// Shapes of the kinds.
constexpr int KindNumber(FieldKind kind) { return static_cast<int>(kind); }
constexpr bool IsValueKind(FieldKind kind) {
  return (KindNumber(kind) >= 1 && KindNumber(kind) <= 12) || kind == FieldKind::Group32;
}
constexpr bool IsFlagKind(FieldKind kind) { return KindNumber(kind) >= 13 && KindNumber(kind) <= 15; }
constexpr bool IsRadioKind(FieldKind kind) { return KindNumber(kind) >= 16 && KindNumber(kind) <= 18; }
constexpr bool IsComboKind(FieldKind kind) { return KindNumber(kind) >= 19 && KindNumber(kind) <= 21; }
constexpr bool IsChoiceKind(FieldKind kind) { return IsRadioKind(kind) || IsComboKind(kind); }
constexpr bool IsWordKind(FieldKind kind) { return KindNumber(kind) >= 22 && KindNumber(kind) <= 24; }
constexpr bool IsCallbackKind(FieldKind kind) { return KindNumber(kind) >= 101 && KindNumber(kind) <= 103; }

// The width in bytes of the variable of a masked, number, flag, choice or
// word kind (the kinds come in 8-, 16- and 32-bit steps).
int FieldWidth(FieldKind kind);

// The integer variable of a field of up to 32 bits, at its width.
std::uint32_t LoadField(const FieldDescriptor& field);
// Also stores a 32-bit value into the 64-bit kinds (the high word 0) and
// the double.
void StoreField(const FieldDescriptor& field, std::uint32_t value);
// The mask variable of a masked kind of up to 32 bits; the store also takes
// the 64-bit mask (the high word all ones).
std::uint32_t LoadFieldMask(const FieldDescriptor& field);
void StoreFieldMask(const FieldDescriptor& field, std::uint32_t mask);

}  // namespace melotax
