// Trace frames through the link. The link carries no trace operations, so a
// trace never holds frames: windows and the trace display see empty entries
// and bounds of 0.
#pragma once

#include <array>
#include <cstdint>

namespace melotax {

inline constexpr std::uint32_t kNoTraceFrame = 0x10000000;

struct TraceFrameRecord {
  std::uint32_t frame = kNoTraceFrame;
  std::uint16_t repeat = 0;  // identical frame numbers that follow
  std::array<std::uint8_t, 42> data{};
};

// Recorded frames from elsewhere than the link (test builds inject them).
class TraceFrameSource {
 public:
  // The oldest and newest frame numbers; false when nothing is recorded.
  virtual bool Bounds(std::uint32_t& first, std::uint32_t& last) = 0;
  // Frame `number` into record; false when it is not available.
  virtual bool Frame(std::uint32_t number, TraceFrameRecord& record) = 0;

 protected:
  ~TraceFrameSource() = default;
};
// Null (the default) reads the link, which has no frames.
void SetTraceFrameSource(TraceFrameSource* source);

void SetTraceRecording(bool on);
// Opens the trace at a frame (display mode from flag); 0 or a link result.
std::uint32_t OpenTraceWindow(std::uint32_t frame, int flag);
// The oldest frame number into first; returns the newest.
std::uint32_t GetTraceBounds(std::uint32_t& first);
// The frame offset entries after frame: 0 for a frame, kNoTraceFrame for
// none, -1 when the trace cannot be read.
std::int32_t ReadTraceFrame(std::uint32_t frame, std::int32_t offset, TraceFrameRecord& record);

}  // namespace melotax
