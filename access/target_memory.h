// The target memory layer: every read and write of target memory by the
// debugger goes through here. Addresses are tested against the memory map
// (reads outside it give all ones, writes there are skipped, both leaving
// MemoryErrorCode 3); block transfers are not tested, their callers test what
// they need. A running target is paused around writes and block reads, and
// its small reads are served from a 16-byte line.
#pragma once

#include <cstdint>
#include <optional>

#include "link/memory_map.h"

namespace melotax {

// The map of the configuration file.
extern MemoryMap TargetMemoryMap;

inline constexpr std::uint16_t kMemoryErrorOutsideMap = 3;
// Set by an access outside the map; the memory commands read and clear it.
extern std::uint16_t MemoryErrorCode;

// 2i + 1 for the range i holding the address (1 for an empty map); 0 and
// MemoryErrorCode 3 outside.
std::uint32_t InMemoryMap(std::uint32_t address);
// The range of the map that holds the address, none outside the map (no
// memory error is left). The address 0xFFFFFFFF asks for the first range,
// the whole 32-bit space while the map is empty.
inline constexpr std::uint32_t kFirstMapRange = 0xFFFFFFFF;
std::optional<MapRange> FindMemoryRange(std::uint32_t address);

std::uint32_t ReadTarget8(std::uint32_t address);
std::uint32_t ReadTarget16(std::uint32_t address);
std::uint32_t ReadTarget32(std::uint32_t address);
void WriteTarget8(std::uint32_t address, std::uint32_t value);
void WriteTarget16(std::uint32_t address, std::uint32_t value);
void WriteTarget32(std::uint32_t address, std::uint32_t value);
// The write, then a read-back; a different value sets the command error flag.
void WriteVerify8(std::uint32_t address, std::uint32_t value);
void WriteVerify16(std::uint32_t address, std::uint32_t value);
void WriteVerify32(std::uint32_t address, std::uint32_t value);

// Block transfers, whatever the memory map says.
void ReadTargetMemory(std::uint8_t* destination, std::uint32_t address, std::uint16_t length);
void WriteTargetMemory(const std::uint8_t* source, std::uint32_t address, std::uint16_t length);
// Copies length bytes through a small buffer; backwards from the last bytes
// for overlapping ranges with the destination above the source.
void MoveTargetMemory(std::uint32_t destination, std::uint32_t source, std::uint32_t length, bool backwards);

// The read cache of a running target.
void FillReadCache(std::uint32_t address);
void InvalidateReadCache();

// I/O ports (the map, the cache and the run state are not consulted).
std::uint32_t ReadIoPort8(std::uint32_t port);
std::uint32_t ReadIoPort16(std::uint32_t port);
std::uint32_t ReadIoPort32(std::uint32_t port);
int ReadIoPort64(std::uint32_t port, std::uint8_t* buffer);
void WriteIoPort8(std::uint32_t port, std::uint32_t value);
void WriteIoPort16(std::uint32_t port, std::uint32_t value);
void WriteIoPort32(std::uint32_t port, std::uint32_t value);
void WriteIoPort64(std::uint32_t port, const std::uint8_t* buffer);

// A value in the target's byte order (unchanged for a little-endian target).
std::uint32_t TargetSwap32(std::uint32_t value);
std::uint32_t TargetSwap16(std::uint32_t value);
// 1 below 1 MB.
int IsLowAddress(std::uint32_t address);

// The part of [start, start + length) inside the range that holds start:
// the full length when the last byte is mapped too, 0 when start is not
// mapped. MemoryErrorCode is cleared unless keepError.
std::uint32_t ClipToMemoryMap(std::uint32_t start, std::uint32_t length, bool keepError);
// The same for the range [start, last]; the length can be the whole 4 GB.
std::uint64_t ClipRangeToMemoryMap(std::uint32_t start, std::uint32_t last, bool keepError);

}  // namespace melotax
