// Interpreter speed: runs a compute-bound MIPS program to its end and prints
// the instructions per second, for each byte order.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>

#include "bench/bench_timing.h"
#include "board/cpu/cpu.h"
#include "board/elf_image.h"

namespace {

struct Figures {
  uint64_t instructions;
  double seconds;
};

Figures runOnce(const board::ElfImage& image) {
  board::PhysicalMemory memory;
  memory.addRegion(0, 8u << 20);
  board::Cpu cpu(memory, image.bigEndian());
  image.loadInto(memory);
  cpu.setPc(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(image.entry()))));
  board::StopInfo stop;
  const double seconds = melotax::bench::Seconds([&] { stop = cpu.run(UINT64_MAX / 2); });
  if (stop.kind != board::StopInfo::Kind::Break) throw std::runtime_error("the workload did not end on its BREAK");
  return {cpu.retired(), seconds};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s compute-eb.elf compute-el.elf\n", argv[0]);
    return 2;
  }
  try {
    for (int i = 1; i < 3; ++i) {
      const board::ElfImage image = board::ElfImage::fromFile(argv[i]);
      Figures best{0, 1e9};
      for (int round = 0; round < 3; ++round) {
        const Figures f = runOnce(image);
        if (f.seconds < best.seconds) best = f;
      }
      std::printf("board cpu (%s): %llu instructions in %.3f s = %.1f million instructions per second\n",
                  image.bigEndian() ? "big-endian" : "little-endian",
                  static_cast<unsigned long long>(best.instructions), best.seconds,
                  best.instructions / best.seconds / 1e6);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
