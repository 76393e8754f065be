/*
 * Unit reads and writes test the memory map and then take one of two paths. While TargetRunState
 * lacks the free-run bit they go to the link as one whole unit. Otherwise they are split into
 * bytes: reads come out of the single shared line that FillReadCache loads, and writes go out one
 * byte at a time between PauseRun and ResumeRun. Block transfers bypass the map and are bracketed
 * by the same two hooks. Writes to memory drop the shared line before they touch the target, so a
 * later read cannot be served from bytes older than the write.
 */
#include "access/target_memory.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "access/target_link.h"
#include "kernel/services/error_report.h"
#include "kernel/services/subsystem_hooks.h"
#include "kernel/task/handoff.h"
#include "kernel/task/startup_options.h"

namespace melotax {

MemoryMap TargetMemoryMap;
std::uint16_t MemoryErrorCode = 0;

namespace {

constexpr std::uint32_t kCacheEmpty = 0xFFFFFFFFu;
constexpr std::uint32_t kCacheLine = 16;
constexpr std::uint32_t kMoveChunk = 256;
constexpr std::uint16_t kRunStateFree = 1;

// base is the address of data[0], a multiple of 16. The empty mark 0xFFFFFFFF has its low four
// bits set, so it can never equal an aligned base and needs no separate valid flag.
struct ReadCacheLine {
  std::array<std::uint8_t, kCacheLine> data{};
  std::uint32_t base = kCacheEmpty;
};
ReadCacheLine readCache;

bool TargetRunsFreely() { return (TargetRunState & kRunStateFree) != 0; }

// Width 4 has its own case because shifting a 32-bit value by 32 is undefined; width 2 gives (1 <<
// 16) - 1 = 0xFFFF.
std::uint32_t AllOnes(int width) { return width == 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }

// Combines bytes of target memory (lowest address first) into a value.
std::uint32_t FromTargetBytes(const std::uint8_t* bytes, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
  // The loop builds a little-endian value, so a big-endian target needs the swap: bytes 12 34
  // combine to 0x3412 and become 0x1234.
  return width == 4 ? TargetSwap32(value) : width == 2 ? TargetSwap16(value) : value;
}

std::uint32_t ReadUnit(std::uint32_t address, int width) {
  if (InMemoryMap(address) == 0) return AllOnes(width);
  if (!TargetRunsFreely()) return ReadTargetValue(address, width);
  std::uint8_t bytes[4] = {};
  for (int i = 0; i < width; ++i) {
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    if (readCache.base != (at & ~(kCacheLine - 1))) FillReadCache(at);
    bytes[i] = readCache.data[at & (kCacheLine - 1)];
  }
  return FromTargetBytes(bytes, width);
}

void WriteUnit(std::uint32_t address, std::uint32_t value, int width) {
  if (!TargetRunsFreely()) {
    InvalidateReadCache();
    if (InMemoryMap(address) == 0) return;
    WriteTargetValue(address, value, width);
    return;
  }
  // A running target takes the bytes one by one, each inside a pause; a
  // byte outside the map is skipped without stopping the run for it.
  const std::uint32_t ordered = width == 4 ? TargetSwap32(value) : width == 2 ? TargetSwap16(value) : value;
  for (int i = 0; i < width; ++i) {
    InvalidateReadCache();
    const std::uint32_t at = address + static_cast<std::uint32_t>(i);
    if (InMemoryMap(at) == 0) continue;
    Hooks.PauseRun();
    // After the swap, byte i of the ordered value belongs at address + i. For a big-endian target
    // 0x12345678 becomes 0x78563412, so 12 goes out first and 78 last.
    WriteTargetValue(at, (ordered >> (8 * i)) & 0xFF, 1);
    Hooks.ResumeRun();
  }
}

void WriteVerify(std::uint32_t address, std::uint32_t value, int width) {
  WriteUnit(address, value, width);
  // The write has dropped the cached line, so the read-back asks the target again. The value is
  // masked because the read returns only width bytes: 0x1FF written as a byte compares as 0xFF.
  if (ReadUnit(address, width) != (value & AllOnes(width))) ErrorFlag = ErrFailed;
}

}  // namespace

std::uint32_t InMemoryMap(std::uint32_t address) {
  const std::uint32_t found = TargetMemoryMap.Find(address);
  // A hit does not clear the code, so an error from an earlier access survives later good ones
  // until someone resets it.
  if (found == 0) MemoryErrorCode = kMemoryErrorOutsideMap;
  return found;
}

std::optional<MapRange> FindMemoryRange(std::uint32_t address) {
  if (address == kFirstMapRange) return TargetMemoryMap.range(0);
  // Find is called directly, not through InMemoryMap, so that a miss leaves MemoryErrorCode alone.
  const std::uint32_t found = TargetMemoryMap.Find(address);
  if (found == 0) return std::nullopt;
  // Find answers 2i + 1, and the integer division recovers i: 5 gives range 2.
  return TargetMemoryMap.range(static_cast<int>(found / 2));
}

std::uint32_t ReadTarget8(std::uint32_t address) { return ReadUnit(address, 1); }
std::uint32_t ReadTarget16(std::uint32_t address) { return ReadUnit(address, 2); }
std::uint32_t ReadTarget32(std::uint32_t address) { return ReadUnit(address, 4); }
void WriteTarget8(std::uint32_t address, std::uint32_t value) { WriteUnit(address, value, 1); }
void WriteTarget16(std::uint32_t address, std::uint32_t value) { WriteUnit(address, value, 2); }
void WriteTarget32(std::uint32_t address, std::uint32_t value) { WriteUnit(address, value, 4); }
void WriteVerify8(std::uint32_t address, std::uint32_t value) { WriteVerify(address, value, 1); }
void WriteVerify16(std::uint32_t address, std::uint32_t value) { WriteVerify(address, value, 2); }
void WriteVerify32(std::uint32_t address, std::uint32_t value) { WriteVerify(address, value, 4); }

void ReadTargetMemory(std::uint8_t* destination, std::uint32_t address, std::uint16_t length) {
  // The fill comes first so that the early return below hands back 0xFF bytes instead of whatever
  // the buffer held.
  std::memset(destination, 0xFF, length);
  // GUI-side readers of a running target must not wait for it.
  if (TargetRunsFreely() && !InCmdTask) return;
  Hooks.PauseRun();
  ReadTargetBlock(destination, address, length);
  Hooks.ResumeRun();
}

void WriteTargetMemory(const std::uint8_t* source, std::uint32_t address, std::uint16_t length) {
  if (length == 0) return;
  InvalidateReadCache();
  Hooks.PauseRun();
  WriteTargetBlock(source, address, length);
  Hooks.ResumeRun();
}

// A backwards move expects the addresses of the last bytes. For 300 bytes from 0x1000 the source
// is 0x112B: the first chunk reads 256 bytes from 0x102C, the second the remaining 44 from 0x1000.
void MoveTargetMemory(std::uint32_t destination, std::uint32_t source, std::uint32_t length, bool backwards) {
  std::array<std::uint8_t, kMoveChunk> buffer{};
  std::uint32_t left = length;
  while (left > 0) {
    const std::uint32_t chunk = std::min(left, kMoveChunk);
    // Backwards, destination and source name the last bytes still to move.
    const std::uint32_t from = backwards ? source - chunk + 1 : source;
    const std::uint32_t to = backwards ? destination - chunk + 1 : destination;
    ReadTargetMemory(buffer.data(), from, static_cast<std::uint16_t>(chunk));
    WriteTargetMemory(buffer.data(), to, static_cast<std::uint16_t>(chunk));
    // Chunks written before an error stay written; the move is not undone.
    if (ErrorFlag != 0) return;
    source = backwards ? source - chunk : source + chunk;
    destination = backwards ? destination - chunk : destination + chunk;
    left -= chunk;
  }
}

void FillReadCache(std::uint32_t address) {
  // A GUI-side reader of a running target gets 0xFF bytes but no line: the
  // next command must not take them for target memory.
  const bool readable = !TargetRunsFreely() || InCmdTask;
  readCache.base = readable ? address & ~(kCacheLine - 1) : kCacheEmpty;
  ReadTargetMemory(readCache.data.data(), address & ~(kCacheLine - 1), kCacheLine);
}

void InvalidateReadCache() { readCache.base = kCacheEmpty; }

std::uint32_t ReadIoPort8(std::uint32_t port) {
  std::uint8_t bytes[4] = {};
  return EmuInIo(port, bytes, 1) == 0 ? bytes[0] : 0;
}

std::uint32_t ReadIoPort16(std::uint32_t port) {
  std::uint8_t bytes[4] = {};
  if (EmuInIo(port, bytes, 2) != 0) return 0;
  std::uint16_t value = 0;
  // Port values arrive in host order, so a plain copy suffices, without the target swap that
  // memory bytes need.
  std::memcpy(&value, bytes, 2);
  return value;
}

std::uint32_t ReadIoPort32(std::uint32_t port) {
  std::uint8_t bytes[4] = {};
  if (EmuInIo(port, bytes, 4) != 0) return 0;
  std::uint32_t value = 0;
  std::memcpy(&value, bytes, 4);
  return value;
}

namespace {

// The link moves a 64-bit port as two words, the lower address first; the
// buffer holds the 64-bit value in host order, whose high word lies at the
// lower address of a big-endian target.
void SwapPortWords(std::uint8_t* buffer) {
  if (TargetLittleEndian) return;
  // Exchanging the halves undoes itself, so one routine serves both the read and the write
  // direction.
  std::uint8_t low[4];
  std::memcpy(low, buffer, 4);
  std::memmove(buffer, buffer + 4, 4);
  std::memcpy(buffer + 4, low, 4);
}

}  // namespace

int ReadIoPort64(std::uint32_t port, std::uint8_t* buffer) {
  EmuInIo(port, buffer, 8);
  SwapPortWords(buffer);
  return 0;
}

void WriteIoPort8(std::uint32_t port, std::uint32_t value) {
  const auto byte = static_cast<std::uint8_t>(value);
  EmuOutIo(port, &byte, 1);
}

void WriteIoPort16(std::uint32_t port, std::uint32_t value) {
  // Narrowing before the copy picks the low half on any host: 0x12345678 sends 0x5678.
  const auto half = static_cast<std::uint16_t>(value);
  std::uint8_t bytes[2];
  std::memcpy(bytes, &half, 2);
  EmuOutIo(port, bytes, 2);
}

void WriteIoPort32(std::uint32_t port, std::uint32_t value) {
  std::uint8_t bytes[4];
  std::memcpy(bytes, &value, 4);
  EmuOutIo(port, bytes, 4);
}

void WriteIoPort64(std::uint32_t port, const std::uint8_t* buffer) {
  std::uint8_t words[8];
  // The words are exchanged in place, so a copy keeps the caller's buffer unchanged.
  std::memcpy(words, buffer, 8);
  SwapPortWords(words);
  EmuOutIo(port, words, 8);
}

std::uint32_t TargetSwap32(std::uint32_t value) {
  if (TargetLittleEndian) return value;
  return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

std::uint32_t TargetSwap16(std::uint32_t value) {
  // The upper half is dropped for either byte order: 0x12345678 gives 0x5678 here and 0x7856
  // below.
  if (TargetLittleEndian) return value & 0xFFFF;
  return ((value >> 8) & 0xFF) | ((value & 0xFF) << 8);
}

int IsLowAddress(std::uint32_t address) { return address < 0x100000 ? 1 : 0; }

namespace {

std::uint64_t ClipLength(std::uint32_t start, std::uint64_t length, bool keepError) {
  const std::uint16_t savedError = MemoryErrorCode;
  std::uint64_t result = 0;
  const std::uint32_t found = InMemoryMap(start);
  if (found != 0 && length != 0) {
    const MapRange& r =
        TargetMemoryMap.count() == 0 ? MapRange{0, 0xFFFFFFFFu} : TargetMemoryMap.range(static_cast<int>(found / 2));
    // r.end is the last address inside the range, hence the + 1. With an end of 0x1FFF, a start of
    // 0x1F00 and a length of 0x200 the result is 0x100. The sum is 64 bits wide because a range
    // covering the whole space has 0x100000000 bytes, which would wrap to 0.
    result = std::min<std::uint64_t>(length, static_cast<std::uint64_t>(r.end) - start + 1);
  }
  // With keepError a miss leaves the code InMemoryMap has just set, while a hit puts back the one
  // found on entry.
  if (!keepError)
    MemoryErrorCode = 0;
  else if (found != 0)
    MemoryErrorCode = savedError;
  return result;
}

}  // namespace

std::uint32_t ClipToMemoryMap(std::uint32_t start, std::uint32_t length, bool keepError) {
  // The cast loses nothing, as the result never exceeds the 32-bit length passed in.
  return static_cast<std::uint32_t>(ClipLength(start, length, keepError));
}

std::uint64_t ClipRangeToMemoryMap(std::uint32_t start, std::uint32_t last, bool keepError) {
  if (last < start) return 0;
  return ClipLength(start, static_cast<std::uint64_t>(last) - start + 1, keepError);
}

}  // namespace melotax
