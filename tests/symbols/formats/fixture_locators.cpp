/*
 * Walks the raw bytes of COFF, ECOFF, DWARF 1 and VDEBUG data to turn a symbol, entry or attribute
 * into a byte offset, where the Put functions can then write a new value. The walks read their
 * fields through GetU16 and GetU32, whose at() calls throw past the end of the data. A search by
 * name throws when nothing matches. The attribute searches return 0 instead, which can't be a real
 * result because a value lies behind its record's header.
 */
#include "tests/symbols/formats/fixture_locators.h"

#include <cstring>
#include <stdexcept>

#include "symbols/readers/dwarf1_codes.h"
#include "symbols/readers/vdebug_codes.h"

namespace melotax::testing::formats {

namespace {

// Ends at the end of the buffer as well as at a NUL, so an offset past the end gives an empty
// string.
std::string CString(const Bytes& b, size_t at) {
  std::string s;
  while (at < b.size() && b[at]) s += char(b[at++]);
  return s;
}

[[noreturn]] void NotFound(const std::string& what) { throw std::runtime_error("no " + what + " in the fixture"); }

// Indexed by the low four bits of an attribute's name. Dwarf1ValueAt handles the block and string
// forms before it reads this table, since their length is in the data.
constexpr uint8_t kDwarf1AttributeBytes[16] = {0, 4, 4, 0, 0, 2, 4, 8, 0};

}  // namespace

uint16_t GetU16(const Bytes& b, size_t at, bool little) {
  return little ? uint16_t(b.at(at) | b.at(at + 1) << 8) : uint16_t(b.at(at) << 8 | b.at(at + 1));
}

uint32_t GetU32(const Bytes& b, size_t at, bool little) {
  uint32_t v = 0;
  // Byte i goes to bit 8 * i in little endian and to 8 * (3 - i) in big endian: 12 34 56 78 reads
  // as 0x78563412 or 0x12345678.
  for (int i = 0; i < 4; ++i) v |= uint32_t(b.at(at + size_t(i))) << (little ? 8 * i : 8 * (3 - i));
  return v;
}

void PutU32(Bytes& b, size_t at, uint32_t v, bool little) {
  for (int i = 0; i < 4; ++i) b.at(at + size_t(i)) = uint8_t(v >> (little ? 8 * i : 8 * (3 - i)));
}

void PutU16(Bytes& b, size_t at, uint32_t v, bool little) {
  // Only the low 16 bits of v are stored: 0x12345 leaves 0x2345.
  for (int i = 0; i < 2; ++i) b.at(at + size_t(i)) = uint8_t(v >> (little ? 8 * i : 8 * (1 - i)));
}

size_t CoffSymbolAt(const Bytes& f, bool little, const std::string& name, unsigned storageClass) {
  uint32_t symbols = GetU32(f, 8, little), count = GetU32(f, 12, little);
  // The string table directly follows the 18-byte entries: with symbols at 0x400 and a count of 10
  // it starts at 0x4B4.
  uint32_t strings = symbols + 18 * count;
  // Byte 17 counts the entry's auxiliary entries; the step skips them so that their data isn't
  // taken for symbols.
  for (uint32_t i = 0; i < count; i += 1 + f.at(symbols + 18 * i + 17)) {
    size_t at = symbols + 18 * size_t(i);
    // Four zero bytes mean that the next four hold an offset into the string table. Otherwise the
    // name is inline, and one of eight characters has no NUL, hence strnlen.
    std::string n = GetU32(f, at, little) == 0 ? CString(f, strings + GetU32(f, at + 4, little))
                                               : std::string(reinterpret_cast<const char*>(&f[at]),
                                                             strnlen(reinterpret_cast<const char*>(&f[at]), 8));
    if (n == name && f[at + 16] == storageClass) return at;
  }
  NotFound("COFF symbol " + name);
}

uint32_t CoffSymbolIndex(const Bytes& f, bool little, size_t entryAt) {
  // Auxiliary entries count as well: an entry 54 bytes into the table has index 3.
  return uint32_t((entryAt - GetU32(f, 8, little)) / 18);
}

size_t EcoffHeaderAt(const Bytes& f, bool little) { return GetU32(f, 8, little); }

size_t EcoffFileAt(const Bytes& f, bool little, unsigned ifd) {
  // ifd isn't compared with the file count, so the caller must keep it in range.
  return GetU32(f, EcoffHeaderAt(f, little) + 76, little) + 72 * size_t(ifd);
}

size_t EcoffLocalAt(const Bytes& f, bool little, const std::string& name, unsigned st) {
  size_t h = EcoffHeaderAt(f, little);
  uint32_t symbols = GetU32(f, h + 36, little), strings = GetU32(f, h + 60, little), files = GetU32(f, h + 72, little);
  for (unsigned ifd = 0; ifd < files; ++ifd) {
    size_t fd = EcoffFileAt(f, little, ifd);
    // A file's string offsets and symbol numbers are relative; these bases move them into the
    // tables that all files share.
    uint32_t issBase = GetU32(f, fd + 8, little), isymBase = GetU32(f, fd + 16, little),
             csym = GetU32(f, fd + 20, little);
    for (uint32_t k = 0; k < csym; ++k) {
      size_t at = symbols + 12 * size_t(isymBase + k);
      uint32_t word = GetU32(f, at + 8, little);
      // The symbol type is the bit-field's first six bits, which are the lowest in little endian
      // and the highest in big endian: type 6 is 0x00000006 or 0x18000000.
      unsigned symbolType = little ? word & 0x3F : word >> 26;
      if (symbolType == st && CString(f, strings + issBase + GetU32(f, at, little)) == name) return at;
    }
  }
  NotFound("ECOFF symbol " + name);
}

size_t EcoffAuxAt(const Bytes& f, bool little, unsigned ifd, uint32_t index) {
  size_t h = EcoffHeaderAt(f, little);
  // The descriptor's field at 44 is the file's first auxiliary entry. With 10 there, index 2 lies
  // 4 * 12 = 48 bytes into the table.
  return GetU32(f, h + 52, little) + 4 * size_t(GetU32(f, EcoffFileAt(f, little, ifd) + 44, little) + index);
}

size_t Dwarf1EntryAt(const Bytes& d, bool little, uint16_t tag, const std::string& name) {
  for (size_t pos = 0; pos + 4 <= d.size();) {
    uint32_t length = GetU32(d, pos, little);
    // A length below 4 doesn't even cover its own field, and 0 would keep the loop in place.
    if (length < 4) break;
    // Entries under 8 bytes are null entries without a tag and are stepped over.
    if (length >= 8 && GetU16(d, pos + 4, little) == tag) {
      if (name.empty()) return pos;
      size_t at = Dwarf1ValueAt(d, little, pos, dwarf1::at::kName);
      if (at && CString(d, at) == name) return pos;
    }
    pos += length;
  }
  NotFound("DWARF 1 entry " + name);
}

size_t Dwarf1ValueAt(const Bytes& d, bool little, size_t entry, uint16_t attribute) {
  size_t end = entry + GetU32(d, entry, little);
  // Attributes start behind the four-byte length and the two-byte tag.
  for (size_t at = entry + 6; at + 2 <= end;) {
    uint16_t name = GetU16(d, at, little);
    at += 2;
    if (name == attribute) return at;
    uint8_t form = name & 15;
    if (form == dwarf1::form::kBlock2)
      at += 2 + GetU16(d, at, little);
    else if (form == dwarf1::form::kBlock4)
      at += 4 + GetU32(d, at, little);
    else if (form == dwarf1::form::kString)
      at += CString(d, at).size() + 1;
    else
      at += kDwarf1AttributeBytes[form];
  }
  return 0;
}

size_t VdebugRecordAt(const Bytes& r, const Bytes& strings, uint16_t kind, const std::string& name) {
  // VDEBUG is read as little endian throughout: the kind at 0, the record's length at 2,
  // attributes from 6.
  for (size_t pos = 0; pos + 6 <= r.size(); pos += GetU16(r, pos + 2, true)) {
    if (GetU16(r, pos, true) != kind) continue;
    if (name.empty()) return pos;
    size_t at = VdebugValueAt(r, pos, vdebug::kName);
    // The attribute holds an offset into the separate string section, unlike DWARF 1, where the
    // text is inline.
    if (at && CString(strings, GetU32(r, at, true)) == name) return pos;
  }
  NotFound("VDEBUG record " + name);
}

size_t VdebugValueAt(const Bytes& r, size_t record, uint16_t code) {
  size_t end = record + GetU16(r, record + 2, true);
  for (size_t at = record + 6; at + 2 <= end;) {
    uint16_t c = GetU16(r, at, true);
    at += 2;
    if (c == code) return at;
    at += vdebug::kAttributeBytes[c];
  }
  return 0;
}

}  // namespace melotax::testing::formats
