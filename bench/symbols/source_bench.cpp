// Prints how fast the source reader reaches lines of a 60 000-line file:
// the first visit (reading from the start), visits through the recorded
// offsets of every 20th line, and the code pane's sequential paging.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "bench/bench_timing.h"
#include "symbols/source/source_reader.h"

namespace {

constexpr std::uint32_t kLines = 60000;

class BenchIndex final : public melotax::SourceIndex {
 public:
  std::uint32_t FindModule(std::string_view) override { return 1; }
  std::uint32_t HighestLine(std::uint32_t) override { return kLines; }
  // Returns 0 for a slot that has not been recorded yet, so the reader sees an unset offset rather
  // than an error.
  std::uint32_t OffsetSlot(std::uint32_t, std::uint32_t slot) override {
    auto it = slots.find(slot);
    return it == slots.end() ? 0 : it->second;
  }
  void SetOffsetSlot(std::uint32_t, std::uint32_t slot, std::uint32_t offset) override { slots[slot] = offset; }
  // Filled by the reader through SetOffsetSlot and kept between measurements; the random visits
  // rely on what the first visit left here.
  std::map<std::uint32_t, std::uint32_t> slots;
};

using melotax::bench::Seconds;

}  // namespace

int main() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "melotax-source-bench";
  fs::create_directories(dir);
  {
    // The inner block ends the stream's life, which flushes and closes the file before the reader
    // opens it.
    std::ofstream out(dir / "big.c", std::ios::binary);
    for (std::uint32_t i = 1; i <= kLines; ++i) out << "\tint value_" << i << " = " << i * 7 << ";\t/* line */\n";
  }
  melotax::SourceLocator locator;
  locator.settings.loadedProgramDir = dir.string() + "/";
  BenchIndex index;
  melotax::SourceReader reader(locator, index);

  const double first = Seconds([&] { reader.Line("big.c", kLines - 5); });
  std::printf("first visit of line %u: %.3f ms\n", kLines - 5, first * 1e3);

  // The fixed seed gives the same sequence of lines on every run, so figures can be compared.
  std::mt19937 random(1);
  constexpr int kVisits = 2000;
  const double visits = Seconds([&] {
    // The remainder is 0 to 59999, so adding 1 gives valid line numbers from 1 to 60000.
    for (int i = 0; i < kVisits; ++i) reader.Line("big.c", 1 + random() % kLines);
  });
  std::printf("random visits through recorded offsets: %.1f us each\n", visits / kVisits * 1e6);

  constexpr int kPages = 2000, kRows = 40;
  const double pages = Seconds([&] {
    for (int page = 0; page < kPages; ++page)
      for (int row = 0; row < kRows; ++row) reader.Line("big.c", 1 + (page * kRows + row) % kLines);
  });
  std::printf("sequential page of %d lines: %.1f us\n", kRows, pages / kPages * 1e6);
  // The reader lets go of the file before its directory is deleted.
  reader.Close();
  fs::remove_all(dir);
  return 0;
}
