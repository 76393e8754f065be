/*
 * Moves integers between a field's untyped variable pointers and 32-bit values. The kind alone
 * decides how many bytes are touched, so a descriptor whose kind does not fit its variable reads
 * or overwrites neighbouring memory. The 64-bit kinds and the double have their own cases in the
 * stores, while the loads treat them as 32 bits wide.
 */
#include "debug/fields/field_table.h"

#include <cstring>

namespace melotax {

int FieldWidth(FieldKind kind) {
  switch (kind) {
    case FieldKind::Masked8:
    case FieldKind::Hex8:
    case FieldKind::Dec8:
    case FieldKind::Flags8:
    case FieldKind::Radio8:
    case FieldKind::Combo8:
    case FieldKind::Word8:
      return 1;
    case FieldKind::Masked16:
    case FieldKind::Hex16:
    case FieldKind::Dec16:
    case FieldKind::Flags16:
    case FieldKind::Radio16:
    case FieldKind::Combo16:
    case FieldKind::Word16:
      return 2;
    default:
      // The 64-bit kinds and the double land here too, so their real size must be handled before
      // this function is asked.
      return 4;
  }
}

namespace {

std::uint32_t LoadWidth(const void* at, int width) {
  switch (width) {
    case 1:
      return *static_cast<const std::uint8_t*>(at);
    case 2:
      return *static_cast<const std::uint16_t*>(at);
    default:
      return *static_cast<const std::uint32_t*>(at);
  }
}

// Higher bits are dropped without an error: 0x1FF stored at width 1 becomes 0xFF.
void StoreWidth(void* at, int width, std::uint32_t value) {
  switch (width) {
    case 1:
      *static_cast<std::uint8_t*>(at) = static_cast<std::uint8_t>(value);
      break;
    case 2:
      *static_cast<std::uint16_t*>(at) = static_cast<std::uint16_t>(value);
      break;
    default:
      *static_cast<std::uint32_t*>(at) = value;
      break;
  }
}

}  // namespace

std::uint32_t LoadField(const FieldDescriptor& field) { return LoadWidth(field.variable, FieldWidth(field.Kind())); }

void StoreField(const FieldDescriptor& field, std::uint32_t value) {
  // The wide kinds are written whole; a 4-byte store would leave half of the old value in place.
  switch (field.Kind()) {
    case FieldKind::Masked64:
      *static_cast<std::uint64_t*>(field.variable) = value;
      break;
    case FieldKind::Hex64:
      *static_cast<std::uint32_t*>(field.variable) = value;
      *static_cast<std::uint32_t*>(field.second) = 0;
      break;
    case FieldKind::Double:
      *static_cast<double*>(field.variable) = value;
      break;
    default:
      StoreWidth(field.variable, FieldWidth(field.Kind()), value);
      break;
  }
}

std::uint32_t LoadFieldMask(const FieldDescriptor& field) { return LoadWidth(field.second, FieldWidth(field.Kind())); }

void StoreFieldMask(const FieldDescriptor& field, std::uint32_t mask) {
  if (field.Kind() == FieldKind::Masked64) {
    *static_cast<std::uint64_t*>(field.second) = 0xFFFFFFFF00000000ull | mask;
    return;
  }
  // The mask variable must have the same width as the value variable.
  StoreWidth(field.second, FieldWidth(field.Kind()), mask);
}

}  // namespace melotax
