// Memory, fill and I/O operations.
#include <cstring>

#include "link/emulator_link.h"

namespace melotax {

namespace {

// Reads, writes and fills target memory and moves I/O units between the target and the caller's
// buffer. The memory operations first ask refuses(), then check the range before anything is sent,
// and then choose between a single value and a block from the kind and the length. Writes and
// fills also drop the range from the cache and from the remembered original words before sending.
// Both I/O operations run through the loop of moveIoUnits() and differ only in the access they
// pass to it.
constexpr int kReadBlankWidth = 15;
constexpr int kWriteBlankWidth = 16;
constexpr int kIoBlankWidth = 9;
constexpr uint16_t kBlockKind = 8;

// Kind 8 is left out because it travels as 4-byte units and is tested separately by the callers.
bool isValueKind(uint16_t kind) { return kind == 1 || kind == 2 || kind == 4; }

// Whether [address, address + length) ends at or below the top of the 32-bit
// space; a longer one would wrap round to address 0.
bool fitsAddressSpace(uint32_t address, uint64_t length) {
  // The sum is made in 64 bits: 0xFFFFFFF0 plus 0x10 gives exactly 0x100000000 and passes, where a
  // 32-bit sum would have wrapped to 0. A length of 0x11 is refused.
  return static_cast<uint64_t>(address) + length <= 0x100000000ull;
}

// Values travel in the caller's buffer in host order, with their own width.
uint32_t loadHostValue(const uint8_t* buffer, uint32_t width) {
  // Widths other than 1 and 2 read four bytes, so callers pass only 1, 2 or 4. The copies through
  // memcpy let the buffer have any alignment.
  uint32_t v = 0;
  if (width == 1)
    v = buffer[0];
  else if (width == 2) {
    uint16_t h;
    std::memcpy(&h, buffer, 2);
    v = h;
  } else {
    std::memcpy(&v, buffer, 4);
  }
  return v;
}

// Writes exactly `width` bytes, so the caller's neighbouring bytes stay as they are.
void storeHostValue(uint8_t* buffer, uint32_t value, uint32_t width) {
  if (width == 1)
    buffer[0] = static_cast<uint8_t>(value);
  else if (width == 2) {
    const auto h = static_cast<uint16_t>(value);
    std::memcpy(buffer, &h, 2);
  } else {
    std::memcpy(buffer, &value, 4);
  }
}

}  // namespace

// `length` goes both ways: the bytes wanted on entry, and 0 after a refused range or a failed
// transfer.
uint32_t EmulatorLink::LumReadMemory(const MemRequest& request, uint32_t& length, uint8_t* buffer) {
  static const char* kName = "LumReadMemory()";
  log_.VkdLogApi(LogTag::Begin, kName, "address", request.address);
  if (refuses(kName)) return monitor_.linkError();
  logArgument(kReadBlankWidth, "kind   ", request.kind);
  logArgument(kReadBlankWidth, "len    ", length);
  if (!fitsAddressSpace(request.address, length)) return refuseRange(kName, length);
  // Eight bytes of kind 8 are sent for as a block of 4-byte units. Otherwise the kind must equal
  // the length to count as one value: kind 2 with length 2 is a value, kind 2 with length 6 is a
  // block of 2-byte units.
  if (request.kind == kBlockKind && length == kBlockKind) {
    monitor_.VkdRcvBlock(request.address, buffer, length, 4);
  } else if (isValueKind(request.kind) && request.kind == length) {
    uint32_t value = 0;
    monitor_.VkdReadValue(request.address, value, request.kind);
    // The buffer is written only after a good read, so a failure leaves the caller's bytes alone
    // on this path.
    if (monitor_.linkError() == 0) storeHostValue(buffer, value, request.kind);
  } else {
    monitor_.VkdRcvBlock(request.address, buffer, length, request.kind);
  }
  if (monitor_.linkError() != 0) length = 0;
  return finish(kName, "vkderr");
}

uint32_t EmulatorLink::LumWriteMemory(const MemRequest& request, uint32_t& length, const uint8_t* buffer) {
  static const char* kName = "LumWriteMemory()";
  log_.VkdLogApi(LogTag::Begin, kName, "address", request.address);
  if (refuses(kName)) return monitor_.linkError();
  logArgument(kWriteBlankWidth, "kind   ", request.kind);
  logArgument(kWriteBlankWidth, "len    ", length);
  if (!fitsAddressSpace(request.address, length)) return refuseRange(kName, length);
  // Done before the transfer and whatever its outcome, because a write that fails part way may
  // already have changed the target.
  monitor_.invalidateCacheOverlapping(request.address, length);
  monitor_.forgetOriginalWords(request.address, length);
  if (request.kind == kBlockKind && length == kBlockKind) {
    monitor_.VkdSndBlock(request.address, buffer, length, 4);
  } else if (isValueKind(request.kind) && request.kind == length) {
    monitor_.VkdWriteValue(request.address, loadHostValue(buffer, request.kind), request.kind);
  } else {
    monitor_.VkdSndBlock(request.address, buffer, length, request.kind);
  }
  // An unaligned value is merged through the cache: the line it loaded holds the old bytes.
  monitor_.invalidateCacheOverlapping(request.address, length);
  if (monitor_.linkError() != 0) length = 0;
  return finish(kName, "vkderr ");
}

uint32_t EmulatorLink::LumFillMemory(const MemRequest& request, uint32_t length, uint32_t patternLength,
                                     const uint8_t* pattern) {
  static const char* kName = "LumFillMemory()";
  log_.VkdLogApi(LogTag::Begin, kName, "address", request.address);
  if (refuses(kName)) return monitor_.linkError();
  logArgument(kReadBlankWidth, "kind   ", request.kind);
  logArgument(kReadBlankWidth, "len    ", length);
  logArgument(kReadBlankWidth, "count  ", patternLength);
  // A pattern of exactly one unit takes the plain fill, so kind 2 with two bytes does and kind 2
  // with six bytes does not. The range check depends on this: at 0xFFFFFFF0 a length of 0x10
  // passes for the plain fill but is refused for the pattern form, which needs one byte of room
  // after its end.
  const bool single = patternLength == request.kind && (isValueKind(request.kind) || request.kind == kBlockKind);
  // The pattern form sends its data as one block, whose end must be expressible.
  if (!fitsAddressSpace(request.address, single ? length : uint64_t{length} + 1)) {
    // refuseRange() clears the length it is given; here that is a local copy, and the caller
    // learns of the refusal from the result alone.
    uint32_t refused = length;
    return refuseRange(kName, refused);
  }
  monitor_.invalidateCacheOverlapping(request.address, length);
  monitor_.forgetOriginalWords(request.address, length);
  if (single) {
    const uint32_t unit = request.kind == kBlockKind ? 4 : request.kind;
    monitor_.VkdFill(request.address, loadHostValue(pattern, unit), length, unit);
  } else {
    monitor_.VkdFillPattern(request.address, length, pattern, patternLength, request.kind);
  }
  return finish(kName, "vkderr");
}

// The code is returned without being stored in monitor_, so a refused range does not make the next
// operation refuse as well.
uint32_t EmulatorLink::refuseRange(const char* name, uint32_t& length) {
  length = 0;
  log_.VkdLogApi(LogTag::End, name, "vkderr", LumErrAddressRange);
  return LumErrAddressRange;
}

// Moves I/O units one by one, advancing the request's address in place; a
// 64-bit port is two 32-bit accesses, the lower address first.
template <typename Access>
uint32_t EmulatorLink::moveIoUnits(const char* name, MemRequest& request, uint32_t& length, Access access) {
  log_.VkdLogApi(LogTag::Begin, name, "address", request.address);
  if (refuses(name)) return monitor_.linkError();
  logArgument(kIoBlankWidth, "kind   ", request.kind);
  logArgument(kIoBlankWidth, "len    ", length);
  // Any unknown kind moves single bytes. This also keeps the step from being 0, which would leave
  // the loop below without progress.
  const uint32_t step = (isValueKind(request.kind) || request.kind == kBlockKind) ? request.kind : 1;
  const uint32_t unit = step == kBlockKind ? 4 : step;
  uint32_t moved = 0;
  // Only whole steps are moved: kind 4 with length 10 moves 8 bytes and reports 8.
  while (moved + step <= length && monitor_.linkError() == 0) {
    // For kind 8 this makes two accesses, at offsets 0 and 4; for the other kinds it runs once.
    for (uint32_t part = 0; part < step; part += unit) access(request.address + part, moved + part, unit);
    request.address += step;
    moved += step;
  }
  // After an error the length is 0 even when earlier units were moved.
  length = monitor_.linkError() != 0 ? 0 : moved;
  return finish(name, "vkderr");
}

uint32_t EmulatorLink::LumInIo(MemRequest& request, uint32_t& length, uint8_t* buffer) {
  return moveIoUnits("LumInIo()", request, length, [&](uint32_t address, uint32_t offset, uint32_t unit) {
    uint32_t v = 0;
    monitor_.VkdInIo(address, v, unit);
    storeHostValue(buffer + offset, v, unit);
  });
}

uint32_t EmulatorLink::LumOutIo(MemRequest& request, uint32_t& length, const uint8_t* buffer) {
  return moveIoUnits("LumOutIo()", request, length, [&](uint32_t address, uint32_t offset, uint32_t unit) {
    monitor_.VkdOutIo(address, loadHostValue(buffer + offset, unit), unit);
  });
}

}  // namespace melotax
