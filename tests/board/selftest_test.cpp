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

class SelfTest : public ::testing::TestWithParam<Program> {};

TEST_P(SelfTest, PassesAllItsChecks) {
  const Program& p = GetParam();
  const std::string path = std::string(SELFTEST_DIR) + "/selftest_" + p.name + (p.bigEndian ? "-eb" : "-el") + ".elf";
  const board::ElfImage image = board::ElfImage::fromFile(path);
  ASSERT_EQ(image.bigEndian(), p.bigEndian);

  board::PhysicalMemory memory;
  memory.addRegion(0, 8u << 20);
  board::Cpu cpu(memory, p.bigEndian);
  image.loadInto(memory);
  // Vectors count as installed once the program overwrote this marker.
  constexpr uint32_t kUnset = 0x0000000D | (0x3FFu << 16);  // a BREAK
  for (uint32_t vector : {0x000u, 0x080u, 0x180u}) memory.write32(vector, kUnset);
  cpu.setVectorInstalled([&](uint32_t v) { return memory.read32(v & 0x1FFFFFFF) != kUnset; });
  cpu.setPc(signExtend(image.entry()));

  const board::StopInfo stop = cpu.run(20'000'000);
  ASSERT_EQ(stop.kind, board::StopInfo::Kind::Break)
      << "stopped with kind " << int(stop.kind) << " code " << stop.code << " at 0x" << std::hex << stop.pc;
  EXPECT_EQ(stop.pc, signExtend(*image.symbol("kit_exit")));
  const uint32_t status = memory.read32(*image.symbol("kit_exit_status") & 0x1FFFFFFF);
  EXPECT_EQ(status, 0u) << "first failing check";
}

std::string programName(const ::testing::TestParamInfo<Program>& info) {
  return info.param.name + (info.param.bigEndian ? "_BigEndian" : "_LittleEndian");
}

INSTANTIATE_TEST_SUITE_P(Programs, SelfTest, ::testing::ValuesIn(programs()), programName);

}  // namespace
