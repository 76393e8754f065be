// A board with 8 MB of RAM at physical 0 and a CPU, for tests that place
// instruction words in memory directly.
#pragma once

#include <initializer_list>
#include <set>

#include <gtest/gtest.h>

#include "board/cpu/cpu.h"
#include "tests/board/mips_asm.h"

class CpuFixture {
 public:
  static constexpr uint32_t kCode = 0x80010000;

  explicit CpuFixture(bool bigEndian = true) : cpu(memory(), bigEndian) {
    setPc(kCode);
    cpu.setVectorInstalled([this](uint32_t v) { return installed.count(v) != 0; });
  }

  // A 32-bit address, sign-extended as the CPU holds it.
  void setPc(uint32_t vaddr) { cpu.setPc(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(vaddr)))); }

  // Writes words at a kseg0/kseg1 address.
  void put(uint32_t vaddr, std::initializer_list<uint32_t> words) {
    for (uint32_t w : words) {
      mem.write32(vaddr & 0x1FFFFFFF, w);
      vaddr += 4;
    }
  }
  void code(std::initializer_list<uint32_t> words) { put(kCode, words); }

  board::PhysicalMemory& memory() {
    if (mem.regions().empty()) mem.addRegion(0, 8u << 20);
    return mem;
  }

  board::PhysicalMemory mem;
  board::Cpu cpu;
  std::set<uint32_t> installed;
};
