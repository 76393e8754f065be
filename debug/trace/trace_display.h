// The trace display: TD pages through the recorded trace frames in a dump
// form or an instruction form, and the frame printer that the history
// window's text buffer shares. The link carries no trace memory, so a real
// session has no frames and TD says so.
#pragma once

#include <cstdint>

namespace melotax {

// The frame shown next, the first frame of the page shown last, and the
// recorded range (kNoTraceFrame: no frame).
struct TraceCursorRecord {
  std::uint32_t next = 0;
  std::uint32_t pageFirst = 0;
  std::uint32_t first = 0;
  std::uint32_t last = 0;
  std::uint32_t count = 0;
};
extern TraceCursorRecord TraceCursor;

enum : std::uint16_t {
  TraceFormMask = 0x3,
  TraceFormInstructions = 0x2,  // clear: the dump form
  TraceSearchBackward = 0x10,   // an unavailable frame: look further back
  TracePrintHeader = 0x8000,    // PrintTraceFrame prints the header line
};
extern std::uint16_t TraceDisplayFlags;

// The trace-history settings the history window keeps.
enum : std::uint16_t {
  HistoryStopWhenFull = 0x1,
  HistoryTraceOff = 0x1000,  // the trace is switched off
};
extern std::uint16_t HistoryFlags;

enum : std::uint8_t { TraceStateRecording = 0, TraceStateStopped = 1, TraceStateFullReported = 2 };
extern std::uint8_t TraceRecordingState;

// 1 while TD pages are shown (a page-down at the end of the command pane
// then goes on with the next frame).
extern std::uint16_t TraceDisplayActive;

// 0 and 0 while the trace is off or cannot be opened; else the recorded bounds.
void GetTraceRange(std::uint32_t& first, std::uint32_t& last);
// 0 without frames ("\n No Trace Data" in the command task), 1 with frames
// ("\n Trace Data  = first to last" before the first page of TD).
int ShowTraceRange();
void StopTraceRecording();
void StartTraceRecording();

// The header (flag TracePrintHeader) or the frame at the cursor, which then
// moves on. 0 printed, 1 no frame (the page or the display ends).
int PrintTraceFrame(std::uint16_t flags);
// One page from the cursor: the header and up to pane height - 3 frames.
void ShowTracePage(std::uint16_t flags);
// The next frame after the last page, for a page-down in the command pane.
void ContinueTraceDisplay();

// TD (command code 0xC2).
void TraceDisplayCommand();

}  // namespace melotax
