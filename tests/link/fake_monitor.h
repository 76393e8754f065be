// A scripted ROM monitor for the link's tests: it answers the host's commands
// from a small memory and register model, records each command it served, and
// can be told to misbehave (drop probes, echo late, fall silent, stop the target).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "link/link_clock.h"
#include "link/monitor_commands.h"
#include "vozuzo/loopback.h"

namespace linktest {

// Time that passes only when the link or the loopback port waits.
class FakeClock final : public melotax::LinkClock, public vozuzo::LoopbackClock {
 public:
  uint32_t now = 100000;
  uint32_t tickMs() override { return now; }
  void wait(uint32_t ms) override { now += ms == 0 ? 1 : ms; }
  void advance(uint32_t ms) override { now += ms; }
  melotax::LogTime localTime() override {
    const uint32_t ms = now % 1000, s = now / 1000;
    return melotax::LogTime{2026, 12, 17, 9 + s / 3600 % 10, s / 60 % 60, s % 60, ms};
  }
};

struct StopReport {
  uint8_t byte = 0xFF;
  uint32_t pc = 0;
};

class FakeMonitor final : public vozuzo::LoopbackPeer {
 public:
  static constexpr uint8_t kAck = melotax::kMonitorAck;

  FakeMonitor();

  void onHostByte(uint8_t byte, std::deque<uint8_t>& replies) override;
  void onBreak(std::deque<uint8_t>& replies) override;

  // Target model.
  bool littleEndian = true;
  std::map<uint32_t, uint8_t> memory;  // absent bytes read as 0
  std::array<uint32_t, 35> gpr{};
  std::array<uint32_t, 32> cp0{};
  std::array<uint64_t, 32> fpr{};
  uint32_t fcr31 = 0;
  uint32_t fpuArea = 0x80002000;
  struct Tlb {
    uint32_t lo0 = 0, lo1 = 0, mask = 0, hi = 0;
  };
  std::array<Tlb, 32> tlb{};
  uint32_t monitorId = 0x43100000;
  uint32_t infoBlock = 0x80001000;
  uint32_t storedSum = 0x1234, computedSum = 0x1234;

  uint8_t read8(uint32_t a) const;
  void write8(uint32_t a, uint8_t v) { memory[a] = v; }
  uint32_t readUnit(uint32_t a, int unit) const;
  void writeUnit(uint32_t a, uint32_t v, int unit);
  void setVersionStrings(const std::vector<std::string>& strings);

  // Behaviour.
  int probesToIgnore = 0;      // the first n probes get no echo
  bool holdFirstEcho = false;  // the first echo comes only with the next probe's
  bool silent = false;         // nothing is answered at all
  std::vector<uint8_t> fillReplies{0};
  std::optional<StopReport> stopAtGo;      // the target stops at once after 'g'
  StopReport stopAtBreak{0xFF, 0};         // what a break signal reports (pc 0 = where it is)
  std::vector<uint8_t> noiseAtGo;          // bytes sent while the target runs
  std::function<void(FakeMonitor&)> onGo;  // looks at memory when the target starts
  // Changes a command's answer on its way to the host (a byte lost, added or
  // changed on the line); the command is named as `commands` records it.
  std::function<void(const std::string& command, std::vector<uint8_t>& answer)> alterAnswer;

  // Record.
  std::vector<std::string> commands;
  int probes = 0;
  int breaks = 0;
  size_t bytesFromHost = 0;
  bool running = false;

 private:
  size_t fieldBytes(uint8_t command) const;
  void execute(std::deque<uint8_t>& replies);
  uint32_t field(size_t at) const;
  void sendLong(std::deque<uint8_t>& replies, uint32_t v) const;
  void stop(const StopReport& report, std::deque<uint8_t>& replies);

  std::vector<uint8_t> pending_;  // command byte and fields received so far
  bool echoHeld_ = false;
};

}  // namespace linktest
