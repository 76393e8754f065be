// Runs each self-checking MIPS program on the interpreter in both byte
// orders. A program passes when it ends on the start file's final BREAK with
// main()'s result 0 (otherwise the result is the failing check's number).
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "board/cpu/cpu.h"
#include "board/elf_image.h"

namespace {

struct Program {
  std::string name;
  bool bigEndian;
};

std::vector<Program> programs() {
  std::vector<Program> list;
  std::istringstream names(SELFTEST_NAMES);
  for (std::string name; std::getline(names, name, ',');)
    for (bool be : {true, false}) list.push_back({name, be});
  return list;
}

void PrintTo(const Program& p, std::ostream* os) { *os << p.name << (p.bigEndian ? " big-endian" : " little-endian"); }

uint64_t signExtend(uint32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(v))); }

// A board with the program loaded and started at its entry.
struct Machine {
  explicit Machine(const Program& p)
      : image(board::ElfImage::fromFile(std::string(SELFTEST_DIR) + "/selftest_" + p.name +
                                        (p.bigEndian ? "-eb" : "-el") + ".elf")),
        cpu(addRam(memory), p.bigEndian) {
    image.loadInto(memory);
    // Vectors count as installed once the program overwrote this marker.
    constexpr uint32_t kUnset = 0x0000000D | (0x3FFu << 16);  // a BREAK
    for (uint32_t vector : {0x000u, 0x080u, 0x180u}) memory.write32(vector, kUnset);
    cpu.setVectorInstalled([this](uint32_t v) { return memory.read32(v & 0x1FFFFFFF) != kUnset; });
    cpu.setPc(signExtend(image.entry()));
  }
  static board::PhysicalMemory& addRam(board::PhysicalMemory& m) {
    m.addRegion(0, 8u << 20);
    return m;
  }

  board::ElfImage image;
  board::PhysicalMemory memory;
  board::Cpu cpu;
};

// Everything a program can change, for comparing two runs.
std::vector<uint64_t> machineState(Machine& m) {
  std::vector<uint64_t> state{m.cpu.retired(), m.cpu.pc(), m.cpu.hi(), m.cpu.lo(), m.cpu.fcr31()};
  for (unsigned r = 0; r < 32; ++r) state.insert(state.end(), {m.cpu.gpr(r), m.cpu.fpr(r), m.cpu.cp0(r)});
  std::vector<uint8_t> ram(8u << 20);
  m.memory.readBlock(0, ram.data(), ram.size());
  uint64_t hash = 1469598103934665603ull;
  for (uint8_t b : ram) hash = (hash ^ b) * 1099511628211ull;
  state.push_back(hash);
  return state;
}

class SelfTest : public ::testing::TestWithParam<Program> {};

TEST_P(SelfTest, PassesAllItsChecks) {
  const Program& p = GetParam();
  Machine m(p);
  ASSERT_EQ(m.image.bigEndian(), p.bigEndian);
  const board::StopInfo stop = m.cpu.run(20'000'000);
  ASSERT_EQ(stop.kind, board::StopInfo::Kind::Break)
      << "stopped with kind " << int(stop.kind) << " code " << stop.code << " at 0x" << std::hex << stop.pc;
  EXPECT_EQ(stop.pc, signExtend(*m.image.symbol("kit_exit")));
  const uint32_t status = m.memory.read32(*m.image.symbol("kit_exit_status") & 0x1FFFFFFF);
  EXPECT_EQ(status, 0u) << "first failing check";
}

// Budgets of 1 to 13 instructions stop the interpreter at every kind of
// place (delay slots, page ends, exceptions); it must end where one run does.
TEST_P(SelfTest, EndsTheSameWhateverTheBudgets) {
  Machine whole(GetParam()), split(GetParam());
  ASSERT_EQ(whole.cpu.run(20'000'000).kind, board::StopInfo::Kind::Break);
  board::StopInfo stop;
  uint64_t budget = 0;
  do {
    budget = budget % 13 + 1;
    stop = split.cpu.run(budget);
  } while (stop.kind == board::StopInfo::Kind::Budget && split.cpu.retired() < 20'000'000);
  ASSERT_EQ(stop.kind, board::StopInfo::Kind::Break);
  EXPECT_EQ(machineState(split), machineState(whole));
}

std::string programName(const ::testing::TestParamInfo<Program>& info) {
  return info.param.name + (info.param.bigEndian ? "_BigEndian" : "_LittleEndian");
}

INSTANTIATE_TEST_SUITE_P(Programs, SelfTest, ::testing::ValuesIn(programs()), programName);

}  // namespace
