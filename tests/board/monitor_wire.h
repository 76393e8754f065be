// Building host commands and reading answers in the monitor's wire format,
// plus a few hand-assembled MIPS words for the run tests.
#pragma once

#include <cstdint>
#include <vector>

namespace board::wire {

// One command: its byte, then 32-bit fields (little-endian on the wire).
inline std::vector<uint8_t> command(uint8_t byte, const std::vector<uint32_t>& fields = {}) {
  std::vector<uint8_t> bytes{byte};
  for (uint32_t field : fields) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(field >> shift));
  }
  return bytes;
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline uint32_t le32(const std::vector<uint8_t>& bytes, size_t at) {
  return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
         uint32_t(bytes.at(at + 3)) << 24;
}

inline std::vector<uint32_t> le32s(const std::vector<uint8_t>& bytes, size_t count) {
  std::vector<uint32_t> values;
  for (size_t i = 0; i < count; ++i) values.push_back(le32(bytes, 4 * i));
  return values;
}

constexpr uint8_t kAck = 0x06;
constexpr unsigned kGprFrame = 35;  // R0..R31, PC, HI, LO
constexpr unsigned kPcSlot = 32;

// MIPS words.
namespace mips {
constexpr uint32_t kNop = 0x00000000;
constexpr uint32_t kBreak = 0x0000000D;
constexpr uint32_t kBranchSelf = 0x1000FFFF;       // b .
constexpr uint32_t kBranchBack1 = 0x1000FFFE;      // b .-4
constexpr uint32_t kBranchAhead = 0x10000002;      // b .+12
constexpr uint32_t kIncrementT0 = 0x25080001;      // addiu t0, t0, 1
constexpr uint32_t kLoadT0FromKuseg = 0x8C084000;  // lw t0, 0x4000(zero): a TLB refill
}  // namespace mips

}  // namespace board::wire
