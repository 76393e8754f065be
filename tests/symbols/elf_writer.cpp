/*
 * Assembles a 32-bit ELF image in memory from the sections and segments collected beforehand.
 * Symbols turns a symbol list into two more sections, so it has to run before Build. Build lays
 * out contents, names, section headers and program headers in that order, and fills in the file
 * header last, once the offsets are known.
 */
#include "tests/symbols/elf_writer.h"

namespace melotax::testing {

ElfWriter& ElfWriter::Symbols(const std::vector<ElfSymbol>& symbols) {
  ByteWriter table(little), names(little);
  names.U8(0);
  // Symbol 0 is the reserved null entry, 16 zero bytes.
  table.U32(0).U32(0).U32(0).U8(0).U8(0).U16(0);
  for (const ElfSymbol& s : symbols) {
    // The name offset is taken before the name is appended. Binding fills the high half of the
    // info byte, so 1 becomes 0x10.
    table.U32(uint32_t(names.Size())).U32(s.value).U32(0).U8(uint32_t(s.binding) << 4).U8(0).U16(1);
    names.Str(s.name);
  }
  Add({".symtab", 2, 0, 0, table.bytes});
  Add({".strtab", 3, 0, 0, names.bytes});
  return *this;
}

Bytes ElfWriter::Build() const {
  ByteWriter names(little);
  names.U8(0);
  std::vector<uint32_t> nameOffsets;
  for (const ElfSection& s : sections) {
    nameOffsets.push_back(uint32_t(names.Size()));
    names.Str(s.name);
  }
  uint32_t shstrName = uint32_t(names.Size());
  names.Str(".shstrtab");

  ByteWriter out(little);
  // Reserves the header's 52 bytes, so that out.Size() is already a file offset.
  out.bytes.assign(52, 0);
  std::vector<uint32_t> offsets;
  for (const ElfSection& s : sections) {
    offsets.push_back(uint32_t(out.Size()));
    out.Raw(s.contents);
  }
  uint32_t shstrOffset = uint32_t(out.Size());
  out.Raw(names.bytes);
  while (out.Size() % 4) out.U8(0);
  uint32_t shoff = uint32_t(out.Size());
  out.bytes.insert(out.bytes.end(), 40, 0);  // the null section
  for (size_t i = 0; i < sections.size(); ++i) {
    const ElfSection& s = sections[i];
    out.U32(nameOffsets[i]).U32(s.type).U32(s.flags).U32(s.address).U32(offsets[i]);
    // A nonzero size overrides the real length, which lets a header claim more or less than its
    // contents.
    out.U32(s.size ? s.size : uint32_t(s.contents.size())).U32(0).U32(0).U32(1).U32(0);
  }
  out.U32(shstrName).U32(3).U32(0).U32(0).U32(shstrOffset).U32(uint32_t(names.bytes.size()));
  out.U32(0).U32(0).U32(1).U32(0);

  uint32_t phoff = segments.empty() ? 0 : uint32_t(out.Size());
  for (const ElfSegment& p : segments)
    out.U32(1)
        .U32(p.offset)
        .U32(p.virtualAddress)
        .U32(p.physicalAddress)
        .U32(p.fileSize)
        .U32(p.memorySize)
        .U32(5)
        .U32(4);

  ByteWriter header(little);
  header.U8(0x7F).U8('E').U8('L').U8('F').U8(elfClass).U8(little ? 1 : 2).U8(1);
  header.bytes.resize(16, 0);
  header.U16(type).U16(machine).U32(1).U32(0).U32(phoff).U32(shoff).U32(0);
  // Two headers are added to the caller's sections, the null one and .shstrtab: 3 sections give 5
  // headers, with the names at index 4.
  header.U16(52)
      .U16(32)
      .U16(uint32_t(segments.size()))
      .U16(40)
      .U16(uint32_t(sections.size() + 2))
      .U16(uint32_t(sections.size() + 1));
  std::copy(header.bytes.begin(), header.bytes.end(), out.bytes.begin());
  return out.bytes;
}

}  // namespace melotax::testing
