// Sweeps words that match every table row, and random words, through the disassembler and
// compares each text with GNU objdump's for the same word (see objdump_compare.cpp for the
// normalisation and the intended differences).
#include <map>
#include <random>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "isa/disassembler.h"
#include "isa/instruction_table.h"
#include "tests/isa/objdump_compare.h"
#include "tests/isa/test_support.h"

namespace melotax {
namespace {

constexpr std::uint32_t kBase = 0x80000000;

// The machine travels with the word because objdump has to be told which instruction set to decode
// it for.
struct Sample {
  std::uint32_t word;
  std::string machine;
};

// The fixed seed makes each call return the same words in the same order, so the reachability test
// below judges exactly the samples that the objdump comparison uses.
std::vector<Sample> BuildSamples() {
  std::mt19937 random(4300);
  std::vector<Sample> samples;
  auto add = [&](std::uint32_t word) {
    // Looked up afresh even for words built from a known row, since the lookup may settle on
    // another row for the same bits. A negative index means no row matches, and the word then goes
    // to the 4300 machine.
    const int row = FindInstructionRow(word);
    samples.push_back(
        {word, row < 0 ? "4300" : test::ObjdumpMachineFor(InstructionTable()[static_cast<std::size_t>(row)])});
  };
  for (const InstructionRow& row : InstructionTable()) {
    add(row.match);
    // Random bits go only where the mask is clear, so the fixed bits keep the row's pattern; a
    // mask of 0xFC000000 would leave the low 26 bits to chance.
    for (int i = 0; i < 24; ++i) add(row.match | (random() & ~row.mask));
  }
  for (int i = 0; i < 20000; ++i) add(random());
  return samples;
}

TEST(ObjdumpSweep, EveryRowAndRandomWordsMatchObjdump) {
  if (!test::HaveMipsBinutils()) GTEST_SKIP() << "mips-linux-gnu binutils not installed";
  const std::vector<Sample> samples = BuildSamples();
  // Grouping lets objdump run once per machine instead of once per word.
  std::map<std::string, std::vector<std::uint32_t>> byMachine;
  for (const Sample& s : samples) byMachine[s.machine].push_back(s.word);

  int failures = 0;
  int compared = 0;
  std::ostringstream report;
  for (const auto& [machine, words] : byMachine) {
    const std::vector<std::string> theirs = test::ObjdumpInstructions(words, machine, kBase);
    for (std::size_t i = 0; i < words.size(); ++i) {
      // Must be the address at which objdump sees the word, counted within its group, because
      // PC-relative branch targets are printed as absolute addresses.
      const std::uint32_t address = kBase + static_cast<std::uint32_t>(4 * i);
      const std::string ours = DisassembleToString(words[i], address);
      ++compared;
      if (test::AgreesWithObjdump(ours, theirs[i], words[i])) continue;
      // Every mismatch is counted, but only the first 60 are written out.
      if (++failures <= 60) {
        char line[160];
        std::snprintf(line, sizeof line, "%s %08X: ours \"%s\" objdump \"%s\"\n", machine.c_str(), words[i],
                      ours.c_str(), theirs[i].c_str());
        report << line;
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << compared << " words:\n" << report.str();
}

TEST(ObjdumpSweep, EveryRowButTheCodeFormsIsReachable) {
  // The BREAK and SYSCALL rows with a code exist for the assembler only.
  std::set<std::size_t> reached;
  for (const Sample& s : BuildSamples()) {
    const int row = FindInstructionRow(s.word);
    if (row >= 0) reached.insert(static_cast<std::size_t>(row));
  }
  // Filled in index order, so the expected names stand in table order.
  std::vector<std::string> unreached;
  for (std::size_t i = 0; i < InstructionTable().size(); ++i) {
    if (!reached.count(i)) unreached.push_back(InstructionTable()[i].mnemonic);
  }
  EXPECT_EQ(unreached, (std::vector<std::string>{"BREAK", "SYSCALL"}));
}

}  // namespace
}  // namespace melotax
