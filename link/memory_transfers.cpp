// Memory and I/O transfers: head and tail splitting, 256-byte write chunks,
// unaligned values in target byte order, fills, and the 16-byte read cache.
#include <algorithm>

#include "link/lum_errors.h"
#include "link/monitor_link.h"

namespace melotax {

namespace {

constexpr uint32_t kWriteChunk = 256;
// The address after the last one: the monitor's block and fill commands take
// an exclusive end, which cannot say this.
constexpr uint64_t kAddressSpaceEnd = 0x100000000ull;
// The line the read cache cannot hold: its end would be kAddressSpaceEnd.
constexpr uint32_t kTopLine = 0xFFFFFFF0u;
constexpr uint32_t kBusBytesPerSecond = 11520;  // ISA, PCI and parallel: at least the fastest serial rate

uint32_t normalUnit(uint32_t unit) { return (unit == 2 || unit == 4) ? unit : 1; }

// The head (up to the first unit boundary) and tail (after the last one) of a block.
struct Split {
  uint32_t head, middle, tail;
};

Split splitBlock(uint32_t start, uint32_t length, uint32_t unit) {
  const uint32_t toBoundary = (unit - (start % unit)) % unit;
  const uint32_t head = std::min(length, toBoundary);
  const uint32_t tail = (length - head) % unit;
  Split s{head, length - head - tail, tail};
  // A block that ends at the top of the address space: its last unit goes
  // byte by byte, so that the block command's end stays expressible.
  if (s.middle > 0 && static_cast<uint64_t>(start) + s.head + s.middle == kAddressSpaceEnd) {
    s.middle -= unit;
    s.tail += unit;
  }
  return s;
}

void toBytes(uint32_t value, uint32_t unit, bool little, uint8_t* out) {
  for (uint32_t i = 0; i < unit; ++i) {
    const uint32_t shift = little ? 8 * i : 8 * (unit - 1 - i);
    out[i] = static_cast<uint8_t>(value >> shift);
  }
}

uint32_t fromBytes(const uint8_t* in, uint32_t unit, bool little) {
  uint32_t value = 0;
  for (uint32_t i = 0; i < unit; ++i) {
    const uint32_t shift = little ? 8 * i : 8 * (unit - 1 - i);
    value |= static_cast<uint32_t>(in[i]) << shift;
  }
  return value;
}

}  // namespace

uint32_t MonitorLink::blockReadTimeout(uint32_t length) const {
  // A long block at a low rate needs longer than the fixed time-out: allow twice
  // the line time (ten bits a byte) on top of it.
  const bool serial = options_.portKind >= kPortKindCom1 && options_.portKind <= kPortKindCom8;
  const uint64_t bytesPerSecond =
      serial && options_.portValue > 0 ? options_.portValue * 100ull / 10 : kBusBytesPerSecond;
  const uint64_t lineMs = static_cast<uint64_t>(length) * 1000 * 2 / bytesPerSecond;
  return static_cast<uint32_t>(std::min<uint64_t>(kBlockTimeoutMs + lineMs, 0xFFFFFFFFu));
}

uint32_t MonitorLink::VkdRcvBlock(uint32_t start, uint8_t* buffer, uint32_t length, uint32_t unit) {
  unit = normalUnit(unit);
  const Split s = splitBlock(start, length, unit);
  for (uint32_t i = 0; i < s.head; ++i) {
    uint32_t v = 0;
    VkdReadValue(start + i, v, 1);
    buffer[i] = static_cast<uint8_t>(v);
  }
  const uint32_t midStart = start + s.head;
  VkdSndCommand(MonitorCommand::BlockRead);
  VkdSndLong(midStart);
  VkdSndLong(midStart + s.middle);
  receiveBlock(buffer + s.head, s.middle, blockReadTimeout(s.middle));
  receiveAck(MonitorCommand::BlockRead);
  for (uint32_t i = 0; i < s.tail; ++i) {
    uint32_t v = 0;
    VkdReadValue(midStart + s.middle + i, v, 1);
    buffer[s.head + s.middle + i] = static_cast<uint8_t>(v);
  }
  return linkError_;
}

uint32_t MonitorLink::VkdSndBlock(uint32_t start, const uint8_t* buffer, uint32_t length, uint32_t unit) {
  wordsLeft_.clear();
  unit = normalUnit(unit);
  const Split s = splitBlock(start, length, unit);
  for (uint32_t i = 0; i < s.head; ++i) VkdWriteValue(start + i, buffer[i], 1);
  for (uint32_t done = 0; done < s.middle && linkError_ == 0; done += kWriteChunk) {
    const uint32_t chunk = std::min(kWriteChunk, s.middle - done);
    const uint32_t chunkStart = start + s.head + done;
    VkdSndCommand(MonitorCommand::BlockWrite);
    VkdSndLong(chunkStart);
    VkdSndLong(chunkStart + chunk);
    sendBlock(buffer + s.head + done, chunk);
    receiveAck(MonitorCommand::BlockWrite);
  }
  const uint32_t tailStart = s.head + s.middle;
  for (uint32_t i = 0; i < s.tail; ++i) VkdWriteValue(start + tailStart + i, buffer[tailStart + i], 1);
  return linkError_;
}

void MonitorLink::loadCacheLine(uint32_t address) {
  std::array<uint8_t, 16> line{};
  const uint32_t first = address & ~15u;
  VkdRcvBlock(first, line.data(), 16, 1);
  if (linkError_) return;
  cache_.first = first;
  cache_.last = first | 15u;
  cache_.data = line;
  cache_.valid = true;
}

uint32_t MonitorLink::VkdReadUnit(uint32_t address, uint32_t unit) {
  unit = normalUnit(unit);
  if (cache_.enabled && (address & ~15u) != kTopLine) {
    const uint32_t aligned = address & ~(unit - 1);
    if (!cache_.valid || aligned < cache_.first || aligned + (unit - 1) > cache_.last) loadCacheLine(address);
    if (!cache_.valid) return 0;
    return fromBytes(&cache_.data[aligned & 15u], unit, littleEndian_);
  }
  uint32_t value = 0;
  MonitorCommand command = MonitorCommand::Read32;
  switch (unit) {
    case 1: {
      uint8_t b = 0;
      command = MonitorCommand::Read8;
      VkdSndCommand(command);
      VkdSndLong(address);
      VkdRcvByte(b);
      value = b;
      break;
    }
    case 2: {
      uint16_t w = 0;
      command = MonitorCommand::Read16;
      VkdSndCommand(command);
      VkdSndLong(address & ~1u);
      VkdRcvWord(w);
      value = w;
      break;
    }
    default:
      VkdSndCommand(command);
      VkdSndLong(address & ~3u);
      VkdRcvLong(value);
      break;
  }
  receiveAck(command);
  return value;
}

uint32_t MonitorLink::VkdReadValue(uint32_t address, uint32_t& value, uint32_t unit) {
  unit = normalUnit(unit);
  const uint32_t lower = address & ~(unit - 1);
  if (lower == address) {
    value = VkdReadUnit(address, unit);
    return linkError_;
  }
  uint8_t bytes[8];
  toBytes(VkdReadUnit(lower, unit), unit, littleEndian_, bytes);
  toBytes(VkdReadUnit(lower + unit, unit), unit, littleEndian_, bytes + unit);
  value = fromBytes(bytes + (address - lower), unit, littleEndian_);
  return linkError_;
}

uint32_t MonitorLink::VkdWriteUnit(uint32_t address, uint32_t value, uint32_t unit) {
  wordsLeft_.clear();
  return sendWriteUnit(address, value, unit);
}

uint32_t MonitorLink::sendWriteUnit(uint32_t address, uint32_t value, uint32_t unit) {
  MonitorCommand command = MonitorCommand::Write32;
  switch (normalUnit(unit)) {
    case 1:
      command = MonitorCommand::Write8;
      VkdSndCommand(command);
      VkdSndLong(address);
      VkdSndByte(static_cast<uint8_t>(value));
      break;
    case 2:
      command = MonitorCommand::Write16;
      VkdSndCommand(command);
      VkdSndLong(address & ~1u);
      VkdSndWord(static_cast<uint16_t>(value));
      break;
    default:
      VkdSndCommand(command);
      VkdSndLong(address & ~3u);
      VkdSndLong(value);
      break;
  }
  return receiveAck(command);
}

uint32_t MonitorLink::VkdWriteValue(uint32_t address, uint32_t value, uint32_t unit) {
  unit = normalUnit(unit);
  const uint32_t lower = address & ~(unit - 1);
  if (lower == address) return VkdWriteUnit(address, value, unit);
  uint8_t bytes[8];
  toBytes(VkdReadUnit(lower, unit), unit, littleEndian_, bytes);
  toBytes(VkdReadUnit(lower + unit, unit), unit, littleEndian_, bytes + unit);
  toBytes(value, unit, littleEndian_, bytes + (address - lower));
  const uint32_t lowerUnit = fromBytes(bytes, unit, littleEndian_);
  const uint32_t higherUnit = fromBytes(bytes + unit, unit, littleEndian_);
  if (littleEndian_) {
    VkdWriteUnit(lower, lowerUnit, unit);
    VkdWriteUnit(lower + unit, higherUnit, unit);
  } else {
    VkdWriteUnit(lower + unit, higherUnit, unit);
    VkdWriteUnit(lower, lowerUnit, unit);
  }
  return linkError_;
}

uint32_t MonitorLink::VkdFill(uint32_t start, uint32_t pattern, uint32_t length, uint32_t unit) {
  wordsLeft_.clear();
  unit = normalUnit(unit);
  const MonitorCommand command = unit == 1   ? MonitorCommand::Fill8
                                 : unit == 2 ? MonitorCommand::Fill16
                                             : MonitorCommand::Fill32;
  const uint32_t first = start & ~(unit - 1);
  const uint32_t masked = unit == 1 ? (pattern & 0xFFu) : unit == 2 ? (pattern & 0xFFFFu) : pattern;
  uint32_t filled = length & ~(unit - 1);
  if (filled > 0 && static_cast<uint64_t>(first) + filled == kAddressSpaceEnd) {
    // The last unit of the address space is written on its own: the fill's end could not say where it ends.
    filled -= unit;
    VkdWriteUnit(first + filled, masked, unit);
    if (filled == 0) return linkError_;
  }
  VkdSndCommand(command);
  VkdSndLong(first);
  VkdSndLong(first + filled);
  VkdSndLong(masked);
  // The monitor sends non-zero bytes while it is busy and 0 when done. It has no
  // reason to report progress more often than once per 16 bytes filled: one that
  // keeps talking is out of step, and must not hold the debugger for ever.
  const uint32_t busyLimit = length / 16 + 16;
  uint8_t reply = 0xFF;
  for (uint32_t busy = 0; linkError_ == 0; ++busy) {
    VkdRcvAck(reply, AckTimeoutMs(command));
    if (reply == 0) break;
    if (busy == busyLimit) linkError_ = LumErrSequence;
  }
  return linkError_;
}

uint32_t MonitorLink::VkdFillPattern(uint32_t start, uint32_t length, const uint8_t* pattern, uint32_t patternLength,
                                     uint32_t unit) {
  if (patternLength == 0) return linkError_;
  wordsLeft_.clear();
  VkdSndCommand(MonitorCommand::BlockWrite);
  VkdSndLong(start);
  VkdSndLong(start + length);
  VkdSndByte(static_cast<uint8_t>(normalUnit(unit)));
  for (uint32_t sent = 0; sent < length && linkError_ == 0;) {
    const uint32_t n = std::min(patternLength, length - sent);
    sendBlock(pattern, n);
    sent += n;
  }
  return receiveAck(MonitorCommand::BlockWrite);
}

uint32_t MonitorLink::VkdInIo(uint32_t address, uint32_t& value, uint32_t unit) {
  const bool enabled = cache_.enabled;
  cache_.enabled = false;  // ports are never cached
  value = VkdReadUnit(address, unit);
  cache_.enabled = enabled;
  return linkError_;
}

uint32_t MonitorLink::VkdOutIo(uint32_t address, uint32_t value, uint32_t unit) {
  return VkdWriteUnit(address, value, unit);
}

void MonitorLink::invalidateCacheOverlapping(uint32_t start, uint32_t length) {
  if (!cache_.valid || length == 0) return;
  const uint64_t end = static_cast<uint64_t>(start) + length;  // exclusive
  if (start <= cache_.last && end > cache_.first) cache_.valid = false;
}

}  // namespace melotax
