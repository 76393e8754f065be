// The file being loaded: its bytes, reads checked against its size, fields in
// the target's byte order, and the load progress those reads advance.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "symbols/readers/load_context.h"
#include "symbols/readers/load_detail.h"

namespace melotax {

// Percentage of a load: bytes read for the string tables and the section
// contents against the file's size.
class LoadProgress {
 public:
  LoadProgress(int32_t total, LoadProgressSink* sink) : total_(total), sink_(sink) {}
  // Counts bytes read; returns false once the load is cancelled.
  bool Advance(uint32_t count);
  bool Cancelled() const { return cancelled_; }
  int32_t Done() const { return done_; }
  // The percentage for done bytes of total (an empty file counts as done).
  static int Percent(int32_t done, int32_t total);

 private:
  int32_t done_ = 0, total_;
  LoadProgressSink* sink_;
  bool cancelled_ = false;
};

class ObjectFile {
 public:
  ObjectFile(std::vector<uint8_t> bytes, bool littleEndian) : bytes_(std::move(bytes)), little_(littleEndian) {}
  // nullopt when the file cannot be opened or read.
  static std::optional<std::vector<uint8_t>> ReadWhole(const std::string& path);

  uint64_t Size() const { return bytes_.size(); }
  bool LittleEndian() const { return little_; }
  // The bytes at offset, or a format failure naming what was asked for.
  std::span<const uint8_t> View(uint64_t offset, uint64_t size, const LoadDetailArg& what) const;
  bool Contains(uint64_t offset, uint64_t size) const { return offset <= Size() && size <= Size() - offset; }

  // Fields in the target's byte order.
  uint16_t U16(const uint8_t* p) const;
  uint32_t U32(const uint8_t* p) const;

 private:
  std::vector<uint8_t> bytes_;
  bool little_;
};

// Writes the bytes of a section or segment to the target at the address, in
// pieces each counted in the progress; a cancel stops before the next piece.
// A piece the target memory refuses ends the load with a format error.
void WriteToTarget(LoadTarget& target, LoadProgress& progress, std::span<const uint8_t> bytes, uint32_t address,
                   uint32_t pieceBytes);

// Byte-order helpers shared with the debug readers.
inline uint16_t ReadU16(const uint8_t* p, bool little) {
  return little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]);
}
inline uint32_t ReadU32(const uint8_t* p, bool little) {
  return little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                : uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}

}  // namespace melotax
