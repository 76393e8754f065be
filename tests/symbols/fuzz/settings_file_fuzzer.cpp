// The settings file VKDVR4300X.DAT as start-up and every load read it: any
// bytes. What it restores is then used as the line editor uses it (the
// history recalled both ways, a line added) and written back, #define texts
// through the symbol subsystem.
#include <cstddef>
#include <cstdint>

#include "kernel/input/history_ring.h"
#include "kernel/services/settings_file.h"
#include "tests/symbols/fuzz/fuzz_scratch.h"

namespace {

constexpr int kRecallLimit = 200;

void RecallAll(int direction) {
  char line[256];
  for (int n = 0; n < kRecallLimit && melotax::RecallHistory("", line, sizeof line, direction) != 0; ++n) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  melotax::ClearHistory();
  melotax::fuzz::WriteScratchFile(melotax::kSettingsFileName, data, size);
  melotax::LoadDatFile();
  RecallAll(melotax::RecallOlder);
  RecallAll(melotax::RecallNewer);
  melotax::AddHistory("D 80010000");
  RecallAll(melotax::RecallOlder);
  melotax::SaveDatFile();
  melotax::LoadDatFile();
  return 0;
}
