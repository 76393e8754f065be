// Disassembly throughput of the table-driven disassembler beside GNU objdump's on the
// same words: one word per table row and random words, 200 000 in all.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "isa/disassembler.h"
#include "isa/instruction_table.h"

namespace {

using melotax::bench::BenchClock;
using melotax::bench::SecondsSince;

std::vector<std::uint32_t> BenchWords(std::size_t count) {
  // The fixed seed makes every run draw the same sequence, so figures from different runs with the
  // same table cover the same words.
  std::mt19937 random(5400);
  std::vector<std::uint32_t> words;
  words.reserve(count);
  const auto table = melotax::InstructionTable();
  while (words.size() < count) {
    // Three quarters real instructions of every row, one quarter random words.
    if (words.size() % 4 == 3) {
      words.push_back(random());
    } else {
      const auto& row = table[random() % table.size()];
      // The bits under the mask come from the row and the others are random: a mask of 0xFFFF0000
      // leaves the low 16 bits to chance.
      words.push_back(row.match | (random() & ~row.mask));
    }
  }
  return words;
}

double OurWordsPerSecond(const std::vector<std::uint32_t>& words, std::size_t& textBytes) {
  std::string text;
  // One string is reused for all words, so its storage is normally allocated once and stays out of
  // the measured cost.
  text.reserve(128);
  textBytes = 0;
  const auto start = BenchClock::now();
  int rounds = 0;
  // The clock is checked only after a full pass, so at least one pass is run and the count of
  // words is always a multiple of the list.
  do {
    for (std::size_t i = 0; i < words.size(); ++i) {
      text.clear();
      // Word i is placed at 0x80000000 + 4i, the addresses objdump is given below, so both work
      // from the same program counters.
      melotax::DisassembleInstruction(text, words[i], 0x80000000u + 4 * static_cast<std::uint32_t>(i));
      textBytes += text.size();
    }
    ++rounds;
  } while (SecondsSince(start) < 1.0);
  return static_cast<double>(words.size()) * rounds / SecondsSince(start);
}

double ObjdumpWordsPerSecond(const std::vector<std::uint32_t>& words) {
  const auto dir = std::filesystem::temp_directory_path();
  const auto bin = dir / "melotax-disasm-bench.bin";
  {
    // The enclosing block closes the stream, which flushes the file before objdump opens it.
    std::ofstream out(bin, std::ios::binary);
    for (const std::uint32_t w : words) {
      // The high byte goes first on any host, matching the -EB option.
      const char bytes[4] = {static_cast<char>(w >> 24), static_cast<char>(w >> 16), static_cast<char>(w >> 8),
                             static_cast<char>(w)};
      out.write(bytes, 4);
    }
  }
  const std::string command = "mips-linux-gnu-objdump -D -b binary -EB -m mips:5400 --adjust-vma=0x80000000 " +
                              bin.string() + " > /dev/null 2>&1";
  const auto start = BenchClock::now();
  const int status = std::system(command.c_str());
  const double seconds = SecondsSince(start);
  std::filesystem::remove(bin);
  // A command that fails, for instance because objdump is not installed, gives 0, which main
  // prints as not available.
  return status == 0 ? static_cast<double>(words.size()) / seconds : 0.0;
}

}  // namespace

int main() {
  const std::vector<std::uint32_t> words = BenchWords(200000);
  std::size_t textBytes = 0;
  const double ours = OurWordsPerSecond(words, textBytes);
  const double objdump = ObjdumpWordsPerSecond(words);
  std::printf("disassembly of %zu words (%zu table rows):\n", words.size(), melotax::InstructionTable().size());
  // The rate is turned into time per word: 4 million words per second would be 250 ns.
  std::printf("  melotax  %12.0f words/s  (%.0f ns/word)\n", ours, 1e9 / ours);
  if (objdump > 0) {
    std::printf("  objdump  %12.0f words/s  (%.0f ns/word, whole process incl. start-up and output)\n", objdump,
                1e9 / objdump);
    std::printf("  ratio    %12.1fx\n", ours / objdump);
  } else {
    std::printf("  objdump  not available\n");
  }
  return 0;
}
