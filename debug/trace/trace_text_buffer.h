// The trace-history window's access to the trace: its lines are the trace
// printer's output, a group of lines per frame, read into a text buffer on
// the window side, and a table of line counts per frame that it fills as the
// user moves.
#pragma once

#include <array>
#include <cstdint>

namespace melotax {

inline constexpr std::size_t kTraceTextAreaSize = 4096;

// The record the history window hands to FillTextBuffer.
struct TextBufferRequest {
  std::int32_t index = 0;      // frame index relative to the base (-1: no more frames)
  std::int32_t lastFrame = 0;  // last frame of the trace
  std::int32_t baseFrame = 0;  // first frame
  std::int32_t entries = 0;    // the highest index of the line-count table in use
  std::uint16_t lines = 0;     // text lines the last call produced
  // For the trace printer: the display form, TraceSearchBackward while the
  // window reads backwards; HistoryTraceOff: the trace is switched off.
  std::uint16_t flags = 0;
  // Line counts per frame (null: print the current frame's header only).
  std::uint16_t* lineCounts = nullptr;
  // The lines, NUL-terminated one after the other, an empty string after the last.
  std::array<char, kTraceTextAreaSize> text{};
};

// Prints the frame at base + index into the text area. Its line count goes
// to the table entry of the frame printed (an earlier one when the frame
// asked for was not recorded and the window reads backwards), the frames
// passed on the way get 0, and the index moves to the frame printed; -1 at
// the end of the trace. Errors end the printing with what it produced.
void FillTextBuffer(TextBufferRequest& request);

// Sets the request up for a new reading: 1 (nothing to read) while the trace
// is off, while the target runs (status string 730 once, and the window is
// refreshed after the run) or without frames; else the frame count + 64.
std::int32_t PrepareTraceRead(TextBufferRequest& request);

}  // namespace melotax
