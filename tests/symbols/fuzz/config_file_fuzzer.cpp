// The configuration file VKDVR4300X.CFG as INIT reads it: any bytes, its
// values through the command line's evaluator, every malformed line shown
// in a box. The memory map read must hold only ranges that start at or
// before their end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "access/target_environment.h"
#include "access/target_memory.h"
#include "kernel/task/headless_front_end.h"
#include "tests/symbols/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  melotax::HeadlessFrontEnd frontEnd;  // takes the boxes of this input
  frontEnd.Install();
  melotax::fuzz::WriteScratchFile(melotax::kConfigFileName, data, size);
  melotax::ReadConfigFile(1);
  for (int i = 0; i < melotax::TargetMemoryMap.count(); ++i) {
    const melotax::MapRange& range = melotax::TargetMemoryMap.range(i);
    if (range.start > range.end) std::abort();
    melotax::InMemoryMap(range.end);
  }
  melotax::ClipToMemoryMap(0x80010000, 0x10000, false);
  return 0;
}
