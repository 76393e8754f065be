// Reading and writing the fields of type descriptors.
#include "symbols/database/type_table.h"

namespace melotax {

// Past the end every read gives 0 and clears ok_, so the wider readers need no bounds checks of
// their own.
uint8_t DescriptorCursor::Byte() {
  if (pos_ >= d_.size()) {
    ok_ = false;
    return 0;
  }
  return uint8_t(d_[pos_++]);
}
uint16_t DescriptorCursor::U16() {
  // The low byte gets its own statement because the operands of | have no fixed order of
  // evaluation.
  uint16_t lo = Byte();
  return uint16_t(lo | Byte() << 8);
}
uint32_t DescriptorCursor::U32() {
  uint32_t lo = U16();
  return lo | uint32_t(U16()) << 16;
}
uint32_t DescriptorCursor::SizeBytes() {
  // Sizes are stored in bits: a plain 32 means 4 bytes, while a marker byte announces a 16- or
  // 32-bit field.
  uint8_t b = Byte();
  if (b == desc::kSize16 || b == desc::kSize16b) return U16() / 8;
  if (b == desc::kSize32 || b == desc::kSize32b) return U32() / 8;
  return b / 8;
}
uint32_t DescriptorCursor::Count() {
  uint8_t b = Byte();
  if (b == desc::kSize16 || b == desc::kNumber16) return U16();
  if (b == desc::kNumber8) return Byte();
  return b;
}
uint32_t DescriptorCursor::Number() {
  switch (Peek()) {
    case desc::kNumber8:
      Byte();
      return Byte();
    case desc::kNumber16:
      Byte();
      return U16();
    case desc::kNumber32:
      Byte();
      return U32();
    case desc::kBitField: {
      Byte();
      // An optional 32-bit field ahead of the width is skipped; width 3 followed by 5 gives
      // 0x0305.
      if (Peek() == desc::kNumber32) {
        Byte();
        U32();
      }
      uint16_t width = Byte();
      return uint16_t(width << 8 | Byte());
    }
    default:
      return 0;
  }
}
bool DescriptorCursor::TypeRef(TypeIndex& type, uint8_t* tag) {
  uint8_t b = Peek();
  // A foreign tag leaves the cursor and ok_ untouched, so callers can probe for a reference that
  // may be absent.
  if (b != desc::kTypeRef && b != desc::kBaseRef && b != desc::kVirtualBaseRef) return false;
  Byte();
  if (tag) *tag = b;
  type = U32();
  return ok_;
}
bool DescriptorCursor::Name(std::string& name) {
  if (Peek() != desc::kName) return false;
  Byte();
  uint8_t n = Byte();
  if (pos_ + n > d_.size()) {
    ok_ = false;
    return false;
  }
  name.assign(d_.substr(pos_, n));
  pos_ += n;
  return true;
}

size_t EncodeSizeField(uint8_t* out, uint32_t bytes) {
  uint32_t bits = bytes * 8;
  // 31 bytes are 248 bits and fit one byte, 8191 are 65528 and fit two; 40 bytes become 320 bits,
  // written as marker, 0x40, 0x01.
  if (bytes < 32) {
    out[0] = uint8_t(bits);
    return 1;
  }
  if (bytes < 8192) {
    out[0] = desc::kSize16;
    out[1] = uint8_t(bits);
    out[2] = uint8_t(bits >> 8);
    return 3;
  }
  out[0] = desc::kSize32;
  for (int i = 0; i < 4; ++i) out[1 + i] = uint8_t(bits >> (8 * i));
  return 5;
}

size_t EncodeNumberField(uint8_t* out, uint32_t value) {
  size_t n = value < 256 ? 1 : value < 65536 ? 2 : 4;
  out[0] = n == 1 ? desc::kNumber8 : n == 2 ? desc::kNumber16 : desc::kNumber32;
  // Low byte first, as U16 and U32 read it: 300 becomes 0x2C, 0x01.
  for (size_t i = 0; i < n; ++i) out[1 + i] = uint8_t(value >> (8 * i));
  return 1 + n;
}

void AppendTypeRef(std::string& out, TypeIndex type, uint8_t tag) {
  out.push_back(char(tag));
  for (int i = 0; i < 4; ++i) out.push_back(char(type >> (8 * i)));
}

void AppendNameField(std::string& out, std::string_view name) {
  out.push_back(char(desc::kName));
  out.push_back(char(name.size()));
  out.append(name.substr(0, 255));
}

}  // namespace melotax
