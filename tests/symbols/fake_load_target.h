// Target memory for the loader tests: remembers every write and the PC.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "symbols/readers/load_context.h"

namespace melotax::testing {

class FakeLoadTarget : public LoadTarget {
 public:
  bool WriteBlock(uint32_t address, const uint8_t* data, uint32_t count) override {
    ++writes;
    pieceSizes.push_back(count);
    if (refuseFrom && address >= refuseFrom) return false;
    for (uint32_t i = 0; i < count; ++i) memory[address + i] = data[i];
    return true;
  }
  void SetPc(uint32_t value) override {
    pc = value;
    pcSet = true;
  }

  std::map<uint32_t, uint8_t> memory;
  std::vector<uint32_t> pieceSizes;
  uint32_t writes = 0;
  uint32_t pc = 0;
  bool pcSet = false;
  uint32_t refuseFrom = 0;  // non-zero: writes at or above it fail
};

// Cancels after a number of percentages shown.
class CountingProgress : public LoadProgressSink {
 public:
  bool ShowPercent(int percent) override {
    shown.push_back(percent);
    return cancelAfter && int(shown.size()) >= cancelAfter;
  }
  std::vector<int> shown;
  int cancelAfter = 0;
};

}  // namespace melotax::testing
