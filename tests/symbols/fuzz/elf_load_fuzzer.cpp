// Feeds arbitrary bytes to the program loader as an ELF file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "symbols/readers/load_object.h"

namespace {

class DiscardingTarget : public melotax::LoadTarget {
 public:
  bool WriteBlock(uint32_t, const uint8_t* data, uint32_t count) override {
    volatile uint8_t sink = 0;
    for (uint32_t i = 0; i < count; ++i) sink = sink ^ data[i];  // every written byte must be readable
    return true;
  }
  void SetPc(uint32_t) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const uint8_t kToolchains[] = {melotax::kToolchainNone, melotax::kToolchainC, melotax::kToolchainGnu,
                                        melotax::kToolchainCw, melotax::kToolchainD};
  melotax::SymbolDb db;
  // Take the file's own byte order so that the reader gets past the header.
  db.settings.targetLittleEndian = size <= 5 || data[5] != 2;
  DiscardingTarget target;
  melotax::LoadContext ctx(db, target);
  ctx.toolchain = size > 7 ? kToolchains[data[7] % sizeof kToolchains] : melotax::kToolchainNone;
  melotax::LoadObjectBytes(ctx, "fuzz.elf", std::vector<uint8_t>(data, data + size), true);
  db.SortSymbolIndex();
  return 0;
}
