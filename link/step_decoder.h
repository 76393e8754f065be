// The successors of one MIPS instruction, for planting single-step breaks.
#pragma once

#include <array>
#include <cstdint>

#include "link/link_types.h"

namespace melotax {

struct StepTargets {
  std::array<uint32_t, 2> address{};
  int count = 0;
};

// `gpr` holds R0 to R31, PC, HI, LO; `cp0` the CP0 registers by number.
StepTargets DecodeStepTargets(uint32_t pc, uint32_t instruction, const std::array<uint32_t, kGprSlots>& gpr,
                              const std::array<uint32_t, kCp0Slots>& cp0);

}  // namespace melotax
