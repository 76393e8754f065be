/*
 * Turns a program model into an ELF file by adding its sections, then the caller's debug sections,
 * then one symbol list gathered from the plain symbols and each source file's functions, globals
 * and statics.
 */
#include "tests/symbols/formats/elf_program.h"

namespace melotax::testing::formats {

namespace {
constexpr uint32_t kProgBits = 1, kNoBits = 8;
constexpr uint32_t kWrite = 1, kAlloc = 2, kExec = 4;
constexpr uint8_t kLocal = 0, kGlobal = 1;
}  // namespace

Bytes WriteElf(const Program& p, const std::vector<ElfSection>& debugSections) {
  ElfWriter elf(p.little);
  for (const Section& s : p.sections) {
    // A section without contents, such as .bss, is marked kNoBits but still passes its size. Only
    // .text is executable; the others are writable.
    bool text = s.name == ".text", bss = s.contents.empty();
    elf.Add(
        {s.name, bss ? kNoBits : kProgBits, text ? kAlloc | kExec : kAlloc | kWrite, s.address, s.contents, s.size});
  }
  for (const ElfSection& s : debugSections) elf.Add(s);
  std::vector<ElfSymbol> symbols;
  for (const auto& [name, value] : p.plainSymbols) symbols.push_back({name, value, kGlobal});
  for (const SourceFile& f : p.files) {
    for (const Function& fn : f.functions) symbols.push_back({fn.name, fn.low, fn.global ? kGlobal : kLocal});
    for (const Variable& v : f.globals) symbols.push_back({v.name, uint32_t(v.value), kGlobal});
    for (const Variable& v : f.statics) symbols.push_back({v.name, uint32_t(v.value), kLocal});
  }
  elf.Symbols(symbols);
  return elf.Build();
}

}  // namespace melotax::testing::formats
