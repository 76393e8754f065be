// A read position over one debug section (or part of it) that never reads
// past its end: a read beyond it ends the load with a format error.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "symbols/readers/load_result.h"
#include "symbols/readers/object_file.h"

namespace melotax {

class DwarfCursor {
 public:
  DwarfCursor(std::span<const uint8_t> data, bool little, LoadDetailArg what)
      : data_(data), little_(little), what_(what) {}

  size_t Pos() const { return pos_; }
  size_t Size() const { return data_.size(); }
  size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ >= data_.size(); }
  void Seek(size_t pos) {
    // A position equal to the size is allowed and means the end.
    if (pos > data_.size()) Fail(LoadDetail::PartOffset);
    pos_ = pos;
  }
  void Skip(size_t n) { Take(n); }

  uint8_t U8() { return *Take(1); }
  uint16_t U16() { return ReadU16(Take(2), little_); }
  uint32_t U32() { return ReadU32(Take(4), little_); }
  // LEB128 numbers keep their low 32 bits; longer encodings are read whole.
  uint32_t Uleb() {
    uint32_t value = 0;
    for (unsigned shift = 0;; shift += 7) {
      uint8_t b = U8();
      // Shifting a 32-bit value by 32 or more is undefined, so later bytes are consumed without
      // being used. An encoding that never ends is stopped by U8 at the end of the data.
      if (shift < 32) value |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) return value;
    }
  }
  int32_t Sleb() {
    uint32_t value = 0;
    unsigned shift = 0;
    uint8_t b;
    do {
      b = U8();
      if (shift < 32) value |= uint32_t(b & 0x7F) << shift;
      shift += 7;
    } while (b & 0x80);
    // Bit 6 of the last byte is the sign. The single byte 0x7F gives 127 with shift 7, and filling
    // the bits above makes it -1.
    if (shift < 32 && (b & 0x40)) value |= ~0u << shift;
    return int32_t(value);
  }
  std::string_view CString() {
    const char* begin = reinterpret_cast<const char*>(data_.data()) + pos_;
    size_t n = strnlen(begin, Remaining());
    // No zero byte before the end counts as a failure. The returned view points into the section
    // and excludes the terminator, which is skipped.
    if (n == Remaining()) Fail(LoadDetail::PartUnterminatedString);
    pos_ += n + 1;
    return {begin, n};
  }
  std::span<const uint8_t> Block(size_t n) { return {Take(n), n}; }

  [[noreturn]] void Fail(LoadDetail item) const {
    // The reported position counts from the start of this cursor's data, not of the whole section.
    FailFormat(LoadDetail::PastEnd, {item, what_, std::to_string(pos_)});
  }

 private:
  const uint8_t* Take(size_t n) {
    // Comparing with what remains, instead of adding n to the position, cannot overflow. It also
    // keeps pos_ within the data, which Remaining relies on.
    if (n > Remaining()) Fail(LoadDetail::PartField);
    const uint8_t* p = data_.data() + pos_;
    pos_ += n;
    return p;
  }

  std::span<const uint8_t> data_;
  bool little_;
  LoadDetailArg what_;
  size_t pos_ = 0;
};

}  // namespace melotax
