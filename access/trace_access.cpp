/*
 * Bounds and frames come from the injected source when one is set; otherwise the link is told of
 * each unsupported operation by name and the caller gets bounds of 0 or kNoTraceFrame.
 */
#include "access/trace_access.h"

#include "access/target_link.h"

namespace melotax {

namespace {

std::uint32_t traceWindowBase = 0;
TraceFrameSource* frameSource = nullptr;

std::uint32_t Unsupported(const char* name) {
  EmulatorLink* link = Emulator();
  return link ? link->LumUnsupported(name) : 0;
}

}  // namespace

void SetTraceFrameSource(TraceFrameSource* source) { frameSource = source; }

void SetTraceRecording(bool) { CheckLumResult(Unsupported("LumTrace")); }

std::uint32_t OpenTraceWindow(std::uint32_t frame, int) {
  traceWindowBase = frame;
  return Unsupported("LumOpenTraceEx");
}

std::uint32_t GetTraceBounds(std::uint32_t& first) {
  first = 0;
  std::uint32_t last = 0;
  if (frameSource) return frameSource->Bounds(first, last) ? last : 0;
  OpenTraceWindow(0, 0);
  return 0;
}

std::int32_t ReadTraceFrame(std::uint32_t frame, std::int32_t offset, TraceFrameRecord& record) {
  if (frameSource) {
    record = TraceFrameRecord{};
    // A negative offset works through unsigned wrap-around: frame 10 with offset -3 gives 7.
    const std::uint32_t number = frame + static_cast<std::uint32_t>(offset);
    return frameSource->Frame(number, record) ? 0 : static_cast<std::int32_t>(kNoTraceFrame);
  }
  // The window spans 400 frames from its base: after opening at 1000, frame 1399 is inside and
  // 1400 reopens it there.
  if (frame < traceWindowBase || frame >= traceWindowBase + 400) OpenTraceWindow(frame, 0);
  Unsupported("LumReadTraceEx");
  record = TraceFrameRecord{};
  return static_cast<std::int32_t>(kNoTraceFrame);
}

}  // namespace melotax
