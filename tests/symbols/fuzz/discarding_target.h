// Target memory for the fuzzers: takes every write, reading each byte so that
// the sanitizers see a write of bytes the loader never had.
#pragma once

#include <cstdint>

#include "symbols/readers/load_context.h"

namespace melotax::fuzz {

class DiscardingTarget : public LoadTarget {
 public:
  bool WriteBlock(uint32_t, const uint8_t* data, uint32_t count) override {
    volatile uint8_t sink = 0;
    for (uint32_t i = 0; i < count; ++i) sink = sink ^ data[i];
    return true;
  }
  void SetPc(uint32_t) override {}
};

}  // namespace melotax::fuzz
