// The register, TLB and FPU edits through the field editor: the TLB entry's
// four named fields (the TLB command's assignments and its dialog), and the
// dialogs that edit one register, one TLB entry or one FPU register.
#pragma once

#include <array>
#include <cstdint>

#include "debug/fields/field_table.h"
#include "link/link_types.h"

namespace melotax {

// PageMask, EntryHi, EntryLo0 and EntryLo1 of one entry, each a named label
// (the value after the name goes to the field after it) and a hex value.
class TlbFieldSet {
 public:
  explicit TlbFieldSet(const TlbRecord& entry);
  TlbFieldSet(const TlbFieldSet&) = delete;
  TlbFieldSet& operator=(const TlbFieldSet&) = delete;

  FieldTable fields() const { return fields_; }
  // The edited words back into the entry.
  void StoreInto(TlbRecord& entry) const;

 private:
  std::array<std::uint32_t, 4> words_{};
  std::array<FieldDescriptor, 8> fields_{};
};

// The dialogs of the register window's lines. Each writes what OK gives to
// the link and reads it back; false when cancelled, read-only or refused.
inline constexpr std::uint16_t kRegisterDialog = 110;
inline constexpr std::uint16_t kRegisterDialogHelp = 88;
inline constexpr std::uint16_t kTlbDialog = 120;
inline constexpr std::uint16_t kTlbDialogHelp = 91;
inline constexpr std::uint16_t kRegisterValueControl = 135;
inline constexpr std::uint16_t kRegisterLabelControl = 136;

bool EditRegisterInDialog(int row);
bool EditTlbEntryInDialog(int entry);
// Line 0 is FCR31, line n the register the FPU display shows on line n.
bool EditFpuRegisterInDialog(int line);

}  // namespace melotax
