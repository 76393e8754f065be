#include "access/evaluator_target.h"

#include <algorithm>
#include <cstdint>

#include "access/register_image.h"
#include "access/target_link.h"
#include "access/target_memory.h"
#include "symbols/bindings/kernel_binding.h"

namespace melotax {

namespace {

constexpr std::uint32_t kMaxTransfer = 0xFFFF;
constexpr unsigned kImageRegisters = kGprSlots;  // R0-R31, PC, HI, LO

// An evaluation reads and writes a value at a time, tested against the
// memory map by its first address as every unit access is; longer transfers
// go in pieces.
bool ReadForEvaluator(std::uint32_t address, std::uint8_t* out, std::uint32_t count) {
  MemoryErrorCode = 0;
  if (InMemoryMap(address) == 0) return false;
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t piece = std::min(count - done, kMaxTransfer);
    ReadTargetMemory(out + done, address + done, static_cast<std::uint16_t>(piece));
    done += piece;
  }
  return !DeadLinkFlag;
}

bool WriteBlocks(std::uint32_t address, const std::uint8_t* data, std::uint32_t count) {
  for (std::uint32_t done = 0; done < count;) {
    const std::uint32_t piece = std::min(count - done, kMaxTransfer);
    WriteTargetMemory(data + done, address + done, static_cast<std::uint16_t>(piece));
    done += piece;
  }
  return !DeadLinkFlag;
}

bool WriteForEvaluator(std::uint32_t address, const std::uint8_t* data, std::uint32_t count) {
  MemoryErrorCode = 0;
  if (InMemoryMap(address) == 0) return false;
  return WriteBlocks(address, data, count);
}

}  // namespace

void InstallEvaluatorTarget() {
  EvalTargetHooks.readTarget = ReadForEvaluator;
  EvalTargetHooks.writeTarget = WriteForEvaluator;
  EvalTargetHooks.writeProgram = WriteBlocks;
  EvalTargetHooks.readRegister = [](unsigned n) { return n < kImageRegisters ? RegisterImage.low[n] : 0u; };
  EvalTargetHooks.writeRegister = [](unsigned n, std::uint32_t value) {
    if (n < kImageRegisters && n != 0) RegisterImage.low[n] = value;
  };
}

}  // namespace melotax
