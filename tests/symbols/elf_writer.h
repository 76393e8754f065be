// Builds small MIPS ELF32 executables with hand-made sections, for the
// loader's edge cases and malformed files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace melotax::testing {

using Bytes = std::vector<uint8_t>;

// Bytes of debug sections in one byte order.
class ByteWriter {
 public:
  explicit ByteWriter(bool little) : little_(little) {}
  ByteWriter& U8(uint32_t v) {
    bytes.push_back(uint8_t(v));
    return *this;
  }
  ByteWriter& U16(uint32_t v) { return Put(v, 2); }
  ByteWriter& U32(uint32_t v) { return Put(v, 4); }
  ByteWriter& Uleb(uint32_t v) {
    do {
      uint8_t b = v & 0x7F;
      v >>= 7;
      bytes.push_back(uint8_t(b | (v ? 0x80 : 0)));
    } while (v);
    return *this;
  }
  ByteWriter& Sleb(int32_t v) {
    for (bool more = true; more;) {
      uint8_t b = v & 0x7F;
      v >>= 7;
      more = !((v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40)));
      bytes.push_back(uint8_t(b | (more ? 0x80 : 0)));
    }
    return *this;
  }
  ByteWriter& Str(const std::string& s) {
    bytes.insert(bytes.end(), s.begin(), s.end());
    bytes.push_back(0);
    return *this;
  }
  // count bytes of 0: the fields a fixture leaves unused.
  ByteWriter& Zeros(size_t count) {
    bytes.insert(bytes.end(), count, 0);
    return *this;
  }
  ByteWriter& Raw(const Bytes& b) {
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  void PatchU32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (little_ ? 8 * i : 8 * (3 - i)));
  }
  size_t Size() const { return bytes.size(); }

  Bytes bytes;

 private:
  ByteWriter& Put(uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes.push_back(uint8_t(v >> (little_ ? 8 * i : 8 * (n - 1 - i))));
    return *this;
  }
  bool little_;
};

struct ElfSection {
  std::string name;
  uint32_t type = 1;  // PROGBITS
  uint32_t flags = 0;
  uint32_t address = 0;
  Bytes contents;
  uint32_t size = 0;  // 0: the contents' size
};

struct ElfSegment {
  uint32_t offset, virtualAddress, physicalAddress, fileSize, memorySize;
};

struct ElfSymbol {
  std::string name;
  uint32_t value;
  uint8_t binding;  // 0 local, 1 global, 2 weak
};

class ElfWriter {
 public:
  explicit ElfWriter(bool little) : little(little) {}
  ElfWriter& Add(ElfSection s) {
    sections.push_back(std::move(s));
    return *this;
  }
  // A .symtab with its .strtab.
  ElfWriter& Symbols(const std::vector<ElfSymbol>& symbols);
  Bytes Build() const;

  bool little;
  uint8_t elfClass = 1;
  uint16_t type = 2, machine = 8;
  std::vector<ElfSection> sections;
  std::vector<ElfSegment> segments;  // program headers, after the sections
};

}  // namespace melotax::testing
