// Feeds arbitrary bytes to the program loader as a file of one of the other
// debug formats; the build names the toolchain kind (FUZZ_TOOLCHAIN) that
// leads the loader to that format's reader: COFF, ECOFF, DWARF 1 or VDEBUG.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "symbols/readers/load_object.h"
#include "tests/symbols/fuzz/discarding_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  melotax::SymbolDb db;
  // Take the file's own byte order so that the reader gets past the header:
  // an ELF file's data-encoding byte, or the first byte of a MIPS COFF magic.
  bool elf = size >= 4 && data[1] == 'E' && data[2] == 'L' && data[3] == 'F';
  db.settings.targetLittleEndian = elf ? size <= 5 || data[5] != 2 : size == 0 || data[0] != 0x01;
  melotax::fuzz::DiscardingTarget target;
  melotax::LoadContext ctx(db, target);
  ctx.toolchain = FUZZ_TOOLCHAIN;
  melotax::LoadObjectBytes(ctx, "fuzz", std::vector<uint8_t>(data, data + size), true);
  db.SortSymbolIndex();
  return 0;
}
