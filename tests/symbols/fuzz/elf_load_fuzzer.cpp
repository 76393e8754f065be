// Feeds arbitrary bytes to the program loader as an ELF file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "symbols/readers/load_object.h"
#include "tests/symbols/fuzz/discarding_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kToolchains[] = {melotax::kToolchainNone, melotax::kToolchainC, melotax::kToolchainGnu,
                                        melotax::kToolchainCw, melotax::kToolchainD};
  melotax::SymbolDb db;
  // Take the file's own byte order so that the reader gets past the header.
  db.settings.targetLittleEndian = size <= 5 || data[5] != 2;
  melotax::fuzz::DiscardingTarget target;
  melotax::LoadContext ctx(db, target);
  ctx.toolchain = size > 7 ? kToolchains[data[7] % sizeof kToolchains] : melotax::kToolchainNone;
  melotax::LoadObjectBytes(ctx, "fuzz.elf", std::vector<uint8_t>(data, data + size), true);
  db.SortSymbolIndex();
  return 0;
}
