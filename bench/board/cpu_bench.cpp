// Interpreter speed: runs a compute-bound MIPS program to its end and prints
// the instructions per second for each byte order, beside the instruction
// count of the kernel and the time the host takes to run the same kernel
// compiled for itself (the anchor, measured in the same run).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>

#include "bench/bench_timing.h"
#include "board/cpu/cpu.h"
#include "board/elf_image.h"

extern "C" int bench_compute_main(void);  // compute.c built for the host

namespace {

using melotax::bench::Seconds;
constexpr int kRounds = 7;

struct Figures {
  uint64_t instructions = 0;
  uint32_t result = 0;
  double seconds = 1e9;
};

Figures interpret(const board::ElfImage& image) {
  board::PhysicalMemory memory;
  memory.addRegion(0, 8u << 20);
  board::Cpu cpu(memory, image.bigEndian());
  image.loadInto(memory);
  cpu.setPc(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(image.entry()))));
  board::StopInfo stop;
  const double seconds = Seconds([&] { stop = cpu.run(UINT64_MAX / 2); });
  if (stop.kind != board::StopInfo::Kind::Break) throw std::runtime_error("the workload did not end on its BREAK");
  const auto status = image.symbol("kit_exit_status");
  if (!status) throw std::runtime_error("the workload has no kit_exit_status");
  return {cpu.retired(), memory.read32(*status & 0x1FFFFFFF), seconds};
}

double hostSeconds(uint32_t& result) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    best = std::min(best, Seconds([&] { result = static_cast<uint32_t>(bench_compute_main()); }));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s compute-eb.elf compute-el.elf\n", argv[0]);
    return 2;
  }
  try {
    uint32_t hostResult = 0;
    const double host = hostSeconds(hostResult);
    std::printf("board cpu: the compute kernel on the host itself: %.2f ms (result %08x)\n", host * 1e3, hostResult);
    for (int i = 1; i < 3; ++i) {
      const board::ElfImage image = board::ElfImage::fromFile(argv[i]);
      Figures best;
      for (int round = 0; round < kRounds; ++round) {
        const Figures f = interpret(image);
        if (f.seconds < best.seconds) best = f;
      }
      std::printf(
          "board cpu (%s): %llu instructions in %.3f s = %.1f million instructions per second, "
          "%.1f x the host's time%s\n",
          image.bigEndian() ? "big-endian" : "little-endian", static_cast<unsigned long long>(best.instructions),
          best.seconds, best.instructions / best.seconds / 1e6, best.seconds / host,
          best.result == hostResult ? "" : " (RESULT DIFFERS FROM THE HOST'S)");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
