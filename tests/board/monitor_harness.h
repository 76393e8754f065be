// A board (8 MB of RAM at 0) and its monitor in-process, with a clock the
// test moves by hand, and the host's side of the common command sequences.
#pragma once

#include <vector>

#include <gtest/gtest.h>

#include "board/cpu/cpu.h"
#include "board/cpu/physical_memory.h"
#include "board/monitor/monitor.h"
#include "tests/board/monitor_wire.h"

namespace board {

class MonitorHarness {
 public:
  static constexpr uint32_t kRamSize = 8u << 20;

  explicit MonitorHarness(bool bigEndian, MonitorOptions options = {})
      : memory_(bigEndian),
        cpu_(memory_, bigEndian),
        monitor_(
            cpu_, memory_, [this] { return now_; }, options) {
    memory_.addRegion(0, kRamSize);
    monitor_.reset();
  }

  // Bytes to the monitor, one service call, and the answers.
  std::vector<uint8_t> exchange(const std::vector<uint8_t>& bytes) {
    monitor_.receive(bytes);
    monitor_.service();
    return monitor_.takeOutput();
  }

  void writeWords(uint32_t address, const std::vector<uint32_t>& words) {
    for (uint32_t word : words) {
      ASSERT_EQ(exchange(wire::command('E', {address, word})), std::vector<uint8_t>{wire::kAck});
      address += 4;
    }
  }

  std::vector<uint32_t> readGprs() {
    const std::vector<uint8_t> answer = exchange(wire::command('q'));
    EXPECT_EQ(answer.size(), 4 * wire::kGprFrame + 1);
    EXPECT_EQ(answer.back(), wire::kAck);
    return wire::le32s(answer, wire::kGprFrame);
  }

  void writeGprs(const std::vector<uint32_t>& values) {
    ASSERT_EQ(exchange(wire::command(0x60, values)), std::vector<uint8_t>{wire::kAck});
  }

  // The host's run start: registers written back, 'b', 0x03, then 'g'.
  void go(uint32_t pc) {
    std::vector<uint32_t> gprs = readGprs();
    gprs[wire::kPcSlot] = pc;
    writeGprs(gprs);
    ASSERT_EQ(exchange({'b', 0x03}), (std::vector<uint8_t>{wire::kAck, wire::kAck}));
    monitor_.receive(wire::command('g'));
    ASSERT_TRUE(monitor_.targetRunning());
  }

  // Services the running target until it reports something.
  std::vector<uint8_t> runUntilAnswer(int slices = 100) {
    for (int i = 0; i < slices; ++i) {
      monitor_.service();
      std::vector<uint8_t> answer = monitor_.takeOutput();
      if (!answer.empty()) return answer;
    }
    return {};
  }

  uint32_t cause() const { return uint32_t(cpu_.cp0(cp0::Cause)); }

  uint64_t now_ = 1000;
  PhysicalMemory memory_;
  Cpu cpu_;
  Monitor monitor_;
};

}  // namespace board
